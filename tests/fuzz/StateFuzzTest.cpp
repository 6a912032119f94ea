// Feeds thousands of damaged state blobs and preset files to the plug-in, the
// way a broken project file or a hostile download would. The inputs are
// deterministic (fixed seeds), so any failure can be replayed. Each input must
// leave the plug-in working: no crash or hang, every parameter finite and in
// range, and the state still saves and restores. Run under AddressSanitizer
// and UndefinedBehaviorSanitizer by scripts/test-sanitizers.sh.

#include "helpers/PluginStateHelpers.h"

#include "state/ParameterIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

namespace
{
using namespace larchmere;
using namespace larchmere::test;

constexpr int kMutatedBlobs = 4000;
constexpr int kRandomBlobs = 1000;
constexpr int kMutatedPresetFiles = 500;
constexpr int kMaxMutationsPerInput = 4;
constexpr int kMaxRandomBlobBytes = 2048;
constexpr int kChecksEvery = 50;

using Bytes = std::vector<char>;

const char* const kTokens[] = { "<",
                                ">",
                                "/>",
                                "\"",
                                "'",
                                "&",
                                "&amp;",
                                "&#0;",
                                "&#x110000;",
                                "<!--",
                                "-->",
                                "<![CDATA[",
                                "<!DOCTYPE a>",
                                "<?xml",
                                "nan",
                                "inf",
                                "-inf",
                                "1e999",
                                "-1e308",
                                "abc",
                                "\xff\xfe",
                                "\xc3",
                                "\0",
                                "PARAM",
                                "Parameters",
                                "id=",
                                "value=",
                                "stateVersion=\"1\"",
                                "stateVersion=\"-2147483649\"",
                                "locked=\",,,\"",
                                "preset=\"Dub Echo\"",
                                "delayMix",
                                "masterBypass",
                                "<PARAM id=\"delayOn\" value=\"nan\"/>",
                                "<a><a><a><a>" };

Bytes toBytes (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const char*> (block.getData());
    return Bytes (data, data + block.getSize());
}

void mutate (Bytes& bytes, juce::Random& random)
{
    const auto size = int (bytes.size());
    const auto at = size > 0 ? random.nextInt (size) : 0;
    switch (random.nextInt (7))
    {
    case 0: // flip a bit
        if (size > 0)
            bytes[size_t (at)] = char (bytes[size_t (at)] ^ (1 << random.nextInt (8)));
        break;
    case 1: // replace a byte
        if (size > 0)
            bytes[size_t (at)] = char (random.nextInt (256));
        break;
    case 2: // insert a token that means something to the parser
    {
        const juce::String token (kTokens[random.nextInt (int (std::size (kTokens)))]);
        const auto* raw = token.toRawUTF8();
        bytes.insert (bytes.begin() + at, raw, raw + token.getNumBytesAsUTF8());
        break;
    }
    case 3: // delete a range
        if (size > 0)
            bytes.erase (bytes.begin() + at, bytes.begin() + juce::jmin (size, at + 1 + random.nextInt (64)));
        break;
    case 4: // duplicate a range
        if (size > 0)
        {
            const Bytes copy (bytes.begin() + at, bytes.begin() + juce::jmin (size, at + 1 + random.nextInt (256)));
            bytes.insert (bytes.begin() + random.nextInt (size), copy.begin(), copy.end());
        }
        break;
    case 5: // truncate
        bytes.resize (size_t (random.nextInt (size + 1)));
        break;
    default: // rewrite the length field
        if (size >= 8)
        {
            const int lengths[] = { 0,
                                    -1,
                                    std::numeric_limits<int>::min(),
                                    std::numeric_limits<int>::max(),
                                    size - 8 + random.nextInt (32) - 16,
                                    random.nextInt() };
            const auto length =
                juce::ByteOrder::swapIfBigEndian (juce::uint32 (lengths[random.nextInt (int (std::size (lengths)))]));
            std::memcpy (bytes.data() + 4, &length, 4);
        }
        break;
    }
}

class StateFuzzTest : public ::testing::Test
{
protected:
    void SetUp() override { processor.presetManager.setPresetsRoot (presets.root); }

    void feed (const Bytes& bytes)
    {
        if (parseStateBlob (bytes.data(), int (bytes.size())) != nullptr)
            ++parsed;
        processor.setStateInformation (bytes.data(), int (bytes.size()));
        ++inputs;
        if (inputs % kChecksEvery == 0)
            checkStillWorking();
    }

    // Every parameter finite and in range, the coupling runs, and the
    // plug-in saves a state that a fresh instance restores.
    void checkStillWorking()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        for (auto* p : processor.presetManager.getRangedParameters())
        {
            const auto value = p->getValue();
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f)
                << p->getParameterID() << " after input " << inputs;
        }
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        ASSERT_NE (parseStateBlob (saved.getData(), int (saved.getSize())), nullptr) << "after input " << inputs;
        (void)processor.presetManager.getCurrentPreset().isModified();
        (void)processor.getCurrentProgram();
    }

    std::vector<Bytes> seedBlobs()
    {
        std::vector<Bytes> seeds;
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        seeds.push_back (toBytes (block));

        processor.presetManager.applyFactory (4);
        setPlainValue (processor, ParameterIds::delayFeedback, 81.0f);
        processor.presetManager.getCurrentPreset().setLocked (ParameterIds::delayMix, true);
        processor.getStateInformation (block);
        seeds.push_back (toBytes (block));

        seeds.push_back (toBytes (blobFromText ("<parameters locked=\"delayMix,,x\" presetModified=\"1\">"
                                                "<PARAM id=\"delayNote\" value=\"3\"/><PARAM id=\"delayDuck\" "
                                                "value=\"50\"/><PARAM id=\"reverbDuck\" value=\"20\"/></parameters>")));
        return seeds;
    }

    ScratchPresetsRoot presets;
    LarchmereEffectsAudioProcessor processor;
    int inputs = 0;
    int parsed = 0;
};

TEST_F (StateFuzzTest, MutatedAndRandomBlobsLeaveAWorkingPlugin)
{
    const auto seeds = seedBlobs();
    juce::Random random (0x1a2c4e);

    for (int i = 0; i < kMutatedBlobs; ++i)
    {
        auto bytes = seeds[size_t (i) % seeds.size()];
        for (int m = 1 + random.nextInt (kMaxMutationsPerInput); --m >= 0;)
            mutate (bytes, random);
        // Most inputs keep a length field that fits, so that the damage
        // reaches the XML reader and the restore instead of the header check.
        if (i % 4 != 0 && bytes.size() > 8)
        {
            const auto length = juce::ByteOrder::swapIfBigEndian (juce::uint32 (bytes.size() - 8));
            std::memcpy (bytes.data() + 4, &length, 4);
        }
        feed (bytes);
    }

    for (int i = 0; i < kRandomBlobs; ++i)
    {
        Bytes bytes (size_t (random.nextInt (kMaxRandomBlobBytes)));
        for (auto& b : bytes)
            b = char (random.nextInt (256));
        // Half of them pass the magic check and reach the parser.
        if (i % 2 == 0 && bytes.size() >= 8)
            std::memcpy (bytes.data(), "VC2!", 4);
        feed (bytes);
    }
    checkStillWorking();
    std::cout << "[ figures  ] " << inputs << " blobs, " << parsed << " of them well-formed XML\n";

    // Still restores a good state exactly.
    processor.setStateInformation (seeds[1].data(), int (seeds[1].size()));
    EXPECT_EQ (processor.presetManager.getCurrentPreset().getSnapshot().name, "Dub Echo");
    EXPECT_TRUE (processor.presetManager.getCurrentPreset().isModified());
    EXPECT_NEAR (plainValue (processor, ParameterIds::delayFeedback), 81.0f, 1.0e-3f);
}

// Bytes that are not UTF-8 inside a comment, CDATA section or declaration
// that never ends: the scan must stay inside the text (the sanitizer build
// reports any read past it).
TEST_F (StateFuzzTest, InvalidUtf8InAnUnfinishedSectionIsReadOnlyWithinTheText)
{
    for (const char* opening : { "<?xml version=\"", "<!-- ", "<![CDATA[", "<a><!--" })
    {
        for (const int invalidBytes : { 1, 2, 3, 40 })
        {
            const std::string text = opening + std::string (size_t (invalidBytes), '\xff');
            Bytes bytes (8 + text.size());
            std::memcpy (bytes.data(), "VC2!", 4);
            const auto length = juce::ByteOrder::swapIfBigEndian (juce::uint32 (text.size()));
            std::memcpy (bytes.data() + 4, &length, 4);
            std::memcpy (bytes.data() + 8, text.data(), text.size());

            EXPECT_EQ (parseStateBlob (bytes.data(), int (bytes.size())), nullptr) << opening << " " << invalidBytes;
            feed (bytes);
        }
    }
    checkStillWorking();
}

TEST_F (StateFuzzTest, MutatedPresetFilesLoadOrAreRefusedCleanly)
{
    ASSERT_EQ (processor.presetManager.savePreset ("Seed"), "");
    const auto seedFile =
        processor.presetManager.getPresetsFolder ("Larchmere Tape Delay").getChildFile ("Seed.larchmere-preset");
    juce::MemoryBlock seedBlock;
    ASSERT_TRUE (seedFile.loadFileAsData (seedBlock));
    const auto seed = toBytes (seedBlock);
    const auto fuzzed = seedFile.getSiblingFile ("Fuzzed.larchmere-preset");
    juce::Random random (0x5eed);

    for (int i = 0; i < kMutatedPresetFiles; ++i)
    {
        auto bytes = seed;
        for (int m = 1 + random.nextInt (kMaxMutationsPerInput); --m >= 0;)
            mutate (bytes, random);
        // Some claim to come from a sibling product, which takes another path.
        if (i % 3 == 0)
        {
            const auto text = juce::String::fromUTF8 (bytes.data(), int (bytes.size()));
            const auto sibling = text.replace ("Larchmere Tape Delay", "Larchmere Reverb");
            bytes.assign (sibling.toRawUTF8(), sibling.toRawUTF8() + sibling.getNumBytesAsUTF8());
        }
        ASSERT_TRUE (fuzzed.replaceWithData (bytes.data(), bytes.size()));
        (void)processor.presetManager.loadPresetFile (fuzzed);
        ++inputs;
        if (inputs % kChecksEvery == 0)
            checkStillWorking();
    }
    checkStillWorking();
}
} // namespace
