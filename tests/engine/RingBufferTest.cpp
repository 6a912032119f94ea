// The ring buffer: after forgetting, and after rewinding, every read (whole
// samples, interpolated reads at any fraction, the newest-first copy) must
// come out exactly as from storage that had been zeroed at that moment, and
// go on doing so while the writer overwrites the old contents and after it
// has gone round.

#include "engine/shared/RingBuffer.h"
#include "engine/shared/CatmullRom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larchmere
{
namespace
{
// What the ring buffer replaces: a plain circular buffer that is zeroed.
struct ZeroedLine
{
    explicit ZeroedLine (int length) : samples ((size_t)length, 0.0f) {}

    void push (float x)
    {
        samples[(size_t)writePosition] = x;
        writePosition = (writePosition + 1) % int (samples.size());
    }

    void clear() { std::fill (samples.begin(), samples.end(), 0.0f); }

    float sampleAt (int age) const
    {
        const auto length = int (samples.size());
        return samples[(size_t)((writePosition - age + length) % length)];
    }

    float read (int offset, double delay) const
    {
        return catmullRomRead (samples.data(), int (samples.size()), writePosition + offset, delay);
    }

    std::vector<float> samples;
    int writePosition = 0;
};

float noiseSample (unsigned& state)
{
    state = state * 1664525u + 1013904223u;
    return static_cast<float> (state >> 8) / static_cast<float> (1u << 24) - 0.5f;
}

// Every way to look at the contents, compared bit for bit.
void expectSameContents (const RingBuffer& ring, const ZeroedLine& reference, const std::string& where)
{
    const auto length = ring.getLength();
    for (int age = 1; age <= length; ++age)
        ASSERT_EQ (ring.sampleAt (age), reference.sampleAt (age)) << where << ", age " << age;

    std::vector<float> newest ((size_t)length, 1.0f);
    ring.copyNewest (newest.data(), length);
    for (int age = 1; age <= length; ++age)
        ASSERT_EQ (newest[(size_t)(length - age)], reference.sampleAt (age)) << where << ", copy, age " << age;

    if (length < 4)
        return;
    // Whole and fractional delays across the whole readable range, for a
    // read at the writer and for one a few samples past it.
    for (const int offset : { 0, 3 })
        for (double behind = 2.0; behind <= length - 2; behind += 0.125)
            ASSERT_EQ (ring.read (offset, behind + offset), reference.read (offset, behind + offset))
                << where << ", offset " << offset << ", delay " << behind + offset;
}

struct ForgetCase
{
    const char* name;
    int length;
    int pushesBefore; // fills (and wraps) the storage before forgetting
    bool rewind;      // forget and move the writer back to the start
};

class RingBufferForget : public ::testing::TestWithParam<ForgetCase>
{
};

TEST_P (RingBufferForget, ReadsAsZeroedStorageUntilOverwrittenAndAfter)
{
    const auto& param = GetParam();
    RingBuffer ring;
    ring.prepare (param.length);
    ZeroedLine reference (param.length);
    unsigned state = 2024u;

    for (int i = 0; i < param.pushesBefore; ++i)
    {
        const auto x = noiseSample (state);
        ring.push (x);
        reference.push (x);
    }
    expectSameContents (ring, reference, "before forgetting");

    if (param.rewind)
    {
        ring.rewind();
        reference.writePosition = 0;
    }
    else
    {
        ring.reset();
    }
    reference.clear();

    // Sample by sample through the boundary, once round and beyond.
    for (int i = 0; i <= 2 * param.length + 5; ++i)
    {
        expectSameContents (ring, reference, std::to_string (i) + " pushes after forgetting");
        const auto x = noiseSample (state);
        ring.push (x);
        reference.push (x);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases,
                          RingBufferForget,
                          ::testing::Values (ForgetCase { "freshStorage", 37, 0, false },
                                             ForgetCase { "writerMidway", 37, 20, false },
                                             ForgetCase { "writerJustPastTheStart", 37, 37 + 2, false },
                                             ForgetCase { "writerAtTheEnd", 37, 3 * 37 - 1, false },
                                             ForgetCase { "rewoundMidway", 37, 20, true },
                                             ForgetCase { "rewoundAfterWrapping", 37, 37 + 30, true },
                                             ForgetCase { "shortestInterpolatedLine", 4, 9, false },
                                             ForgetCase { "singleSample", 1, 3, false },
                                             ForgetCase { "threeSamples", 3, 5, true }),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

// Forgetting twice before the writer has gone round: the second boundary
// counts, and nothing of the first period comes back.
TEST (RingBufferTest, ASecondForgetBeforeTheWriterHasGoneRoundStartsAgain)
{
    constexpr int length = 29;
    RingBuffer ring;
    ring.prepare (length);
    ZeroedLine reference (length);
    unsigned state = 7u;
    auto pushBoth = [&] (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto x = noiseSample (state);
            ring.push (x);
            reference.push (x);
        }
    };

    pushBoth (2 * length + 3);
    ring.reset();
    reference.clear();
    pushBoth (11);
    ring.reset();
    reference.clear();
    for (int i = 0; i <= length + 4; ++i)
    {
        expectSameContents (ring, reference, std::to_string (i) + " pushes after the second forget");
        pushBoth (1);
    }
}
// Pushing a block is pushing its samples one by one: through the end of the
// storage, in blocks longer than the storage and across the boundary that
// forgetting leaves.
TEST (RingBufferTest, PushingABlockIsPushingItsSamplesInTurn)
{
    constexpr int length = 23;
    for (const int blockSize : { 1, 5, 22, 23, 24, 60 })
    {
        RingBuffer ring;
        ring.prepare (length);
        ZeroedLine reference (length);
        unsigned state = 31u;
        std::vector<float> block ((size_t)blockSize);
        for (int round = 0; round < 8; ++round)
        {
            if (round == 3)
            {
                ring.reset();
                reference.clear();
            }
            for (auto& x : block)
            {
                x = noiseSample (state);
                reference.push (x);
            }
            ring.push (block.data(), blockSize);
            expectSameContents (ring,
                                reference,
                                "blocks of " + std::to_string (blockSize) + ", round " + std::to_string (round));
        }
    }
}
} // namespace
} // namespace larchmere
