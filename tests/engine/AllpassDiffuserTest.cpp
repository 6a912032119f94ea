// The allpass diffuser a block at a time: the engine's sub-blocks must come
// out exactly as sample by sample, whether a block stops short of the end of
// the storage, runs over it or is longer than the whole delay, and just
// after a reset, while the forgotten delay still reads as silence.

#include "engine/echo/AllpassDiffuser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace larchmere
{
namespace
{
float noiseSample (unsigned& state)
{
    state = state * 1664525u + 1013904223u;
    return static_cast<float> (state >> 8) / static_cast<float> (1u << 24) - 0.5f;
}

struct BlockCase
{
    int length;
    int blockSize;
};

class AllpassDiffuserBlocks : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P (AllpassDiffuserBlocks, ABlockAtATimeIsExactlySampleBySample)
{
    const auto [length, blockSize] = GetParam();
    AllpassDiffuser bySample, byBlock;
    bySample.prepare (length);
    byBlock.prepare (length);

    const int total = 5 * length + 3 * blockSize + 11;
    const int resetAt = 2 * length + blockSize / 2 + 1;
    std::vector<float> signal ((size_t)total);
    unsigned state = 99u;
    for (auto& x : signal)
        x = noiseSample (state);

    auto blocks = signal;
    for (int start = 0; start < total;)
    {
        const auto end = std::min ({ start + blockSize, total, start < resetAt ? resetAt : total });
        byBlock.processBlock (blocks.data() + start, end - start);
        start = end;
        if (start == resetAt)
            byBlock.reset();
    }
    for (int i = 0; i < total; ++i)
    {
        if (i == resetAt)
            bySample.reset();
        ASSERT_EQ (blocks[(size_t)i], bySample.processSample (signal[(size_t)i])) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Cases,
                          AllpassDiffuserBlocks,
                          ::testing::Values (BlockCase { 350, 32 },
                                             BlockCase { 351, 7 },
                                             BlockCase { 64, 32 },
                                             BlockCase { 37, 1 },
                                             BlockCase { 5, 32 },
                                             BlockCase { 1, 4 }),
                          [] (const auto& caseInfo) {
                              return "length" + std::to_string (caseInfo.param.length) + "Blocks" +
                                     std::to_string (caseInfo.param.blockSize);
                          });
} // namespace
} // namespace larchmere
