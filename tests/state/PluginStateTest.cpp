// The saved plug-in state: what a host stores, what comes back, how states of
// older versions are converted, and what damaged or hostile blobs do.

#include "helpers/PluginStateHelpers.h"

#include "state/ParameterIds.h"
#include "state/PresetAttributes.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace larchmere;
using namespace larchmere::test;
namespace id = larchmere::ParameterIds;

// Plain values come back through a normalised float; 1e-3 of a unit is far
// below every parameter's step (0.1 at the finest) and far above float error.
constexpr float kPlainTolerance = 1.0e-3f;

juce::String stateText (const juce::String& rootAttributes, const juce::String& params)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Parameters " + rootAttributes + ">" + params + "</Parameters>";
}

juce::String param (const char* parameterId, const juce::String& value)
{
    return juce::String ("<PARAM id=\"") + parameterId + "\" value=\"" + value + "\"/>";
}

class PluginStateTest : public ::testing::Test
{
protected:
    void SetUp() override { processor.presetManager.setPresetsRoot (presets.root); }

    ScratchPresetsRoot presets;
    LarchmereEffectsAudioProcessor processor;
};

TEST_F (PluginStateTest, DefaultInstanceSavesVersionPresetAndEveryParameter)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    ASSERT_EQ (size_t (length) + 9, block.getSize());
    EXPECT_EQ (bytes[8 + length], 0);
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), size_t (length));
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = stateXmlOf (processor);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");
    EXPECT_EQ (xml->getStringAttribute ("stateVersion"), "13");
    EXPECT_EQ (xml->getStringAttribute ("preset"), "Default");
    EXPECT_EQ (xml->getStringAttribute ("presetModified"), "0");
    EXPECT_TRUE (xml->hasAttribute ("locked"));
    EXPECT_EQ (xml->getStringAttribute ("locked"), "");
    EXPECT_EQ (xml->getNumChildElements(), 17);
    for (auto* p : processor.presetManager.getRangedParameters())
        EXPECT_NE (xml->getChildByAttribute ("id", p->getParameterID()), nullptr) << p->getParameterID();
}

// A host saves a project with a modified "Dub Echo", MIX locked and the
// plug-in bypassed, and opens it in a new instance.
TEST_F (PluginStateTest, RoundTripRestoresValuesPresetModifiedFlagAndLocks)
{
    processor.presetManager.applyFactory (4);
    setPlainValue (processor, id::delayFeedback, 81.0f);
    setPlainValue (processor, id::delayLowCut, 400.0f);
    setPlainValue (processor, id::delayMode, 2.0f);
    setPlainValue (processor, id::masterBypass, 1.0f);
    processor.presetManager.getCurrentPreset().setLocked (id::delayMix, true);
    processor.presetManager.getCurrentPreset().setLocked (id::delayTone, true);

    juce::MemoryBlock block;
    processor.getStateInformation (block);

    LarchmereEffectsAudioProcessor restored;
    restored.presetManager.setPresetsRoot (presets.root);
    restored.setStateInformation (block.getData(), int (block.getSize()));

    for (auto* p : processor.presetManager.getRangedParameters())
        EXPECT_NEAR (plainValue (restored, p->getParameterID()),
                     plainValue (processor, p->getParameterID()),
                     kPlainTolerance)
            << p->getParameterID();

    const auto& manager = restored.presetManager;
    EXPECT_EQ (manager.getCurrentPreset().getSnapshot().name, "Dub Echo");
    EXPECT_EQ (manager.getCurrentPreset().getSnapshot().factoryIndex, 4);
    EXPECT_TRUE (manager.getCurrentPreset().isModified());
    EXPECT_EQ (restored.getCurrentProgram(), 0);
    EXPECT_EQ (manager.getCurrentPreset().getSnapshot().lockedIds, juce::StringArray ({ id::delayMix, id::delayTone }));

    // Saving the restored instance gives the same document again.
    EXPECT_TRUE (stateXmlOf (restored)->isEquivalentTo (stateXmlOf (processor).get(), false));
}

struct MigrationCase
{
    const char* versionAttribute; // empty: no "stateVersion" at all
    const char* parameterId;
    const char* stored;
    float expected;
};

class StateMigrationTest : public PluginStateTest, public ::testing::WithParamInterface<MigrationCase>
{
};

TEST_P (StateMigrationTest, OlderStatesAreConvertedNewerOnesAreNot)
{
    const auto& c = GetParam();
    const auto attributes = juce::String (c.versionAttribute).isEmpty()
                                ? juce::String()
                                : juce::String ("stateVersion=\"") + c.versionAttribute + "\"";
    restoreFromText (processor, stateText (attributes, param (c.parameterId, c.stored)));
    EXPECT_NEAR (plainValue (processor, c.parameterId), c.expected, kPlainTolerance);
}

// delayNote indices 3 and 4 traded places after version 1; delayDuck turned
// from 0..100 % into -40..0 dB after version 11.
INSTANTIATE_TEST_SUITE_P (Versions,
                          StateMigrationTest,
                          ::testing::Values (MigrationCase { "1", id::delayNote, "3", 4.0f },
                                             MigrationCase { "1", id::delayNote, "4", 3.0f },
                                             MigrationCase { "1", id::delayNote, "2.7", 4.0f },
                                             MigrationCase { "1", id::delayNote, "3.5", 3.0f },
                                             MigrationCase { "1", id::delayNote, "5", 5.0f },
                                             MigrationCase { "11", id::delayNote, "3", 3.0f },
                                             MigrationCase { "11", id::delayDuck, "50", -20.0f },
                                             MigrationCase { "11", id::delayDuck, "150", -40.0f },
                                             MigrationCase { "11", id::delayDuck, "-10", 0.0f },
                                             MigrationCase { "12", id::delayDuck, "-20", -20.0f },
                                             MigrationCase { "14", id::delayNote, "3", 3.0f },
                                             MigrationCase { "14", id::delayDuck, "-20", -20.0f },
                                             MigrationCase { "", id::delayNote, "3", 4.0f },
                                             MigrationCase { "", id::delayDuck, "50", -20.0f },
                                             // A nonsense version must neither overflow nor loop
                                             // for billions of steps: it counts as the oldest.
                                             MigrationCase { "-2147483648", id::delayDuck, "50", -20.0f },
                                             MigrationCase { "99999999999999", id::delayDuck, "-20", -20.0f }));

TEST_F (PluginStateTest, MissingOrDamagedValuesTakeTheDefaultNotThePreviousValue)
{
    struct Case
    {
        const char* parameterId;
        const char* paramXml; // empty: no PARAM at all
        float before;
        float expected;
    };
    const Case cases[] = {
        { id::delayWidth, "", 30.0f, 100.0f },
        { id::delayFeedback, "<PARAM id=\"delayFeedback\"/>", 80.0f, 25.0f },
        { id::delayFeedback, "<PARAM id=\"delayFeedback\" value=\"inf\"/>", 80.0f, 25.0f },
        { id::delayFeedback, "<PARAM id=\"delayFeedback\" value=\"-inf\"/>", 80.0f, 25.0f },
        { id::delayFeedback, "<PARAM id=\"delayFeedback\" value=\"nan\"/>", 80.0f, 25.0f },
        { id::delayFeedback, "<PARAM id=\"delayFeedback\" value=\"1e999\"/>", 80.0f, 25.0f },
        // Exponents longer than the framework's number reader can count.
        { id::delayFeedback, "<PARAM id=\"delayFeedback\" value=\"1e2147483648\"/>", 80.0f, 25.0f },
        { id::delayFeedback, "<PARAM id=\"delayFeedback\" value=\"5e-99999999999\"/>", 80.0f, 0.0f },
        // Text without a number reads as 0, then clamps into the range.
        { id::delayFeedback, "<PARAM id=\"delayFeedback\" value=\"abc\"/>", 80.0f, 0.0f },
        { id::delayLowCut, "<PARAM id=\"delayLowCut\" value=\"abc\"/>", 400.0f, 20.0f },
        // Out of range: clamped; beyond the float range: clamped, not infinite.
        { id::delayFeedback, "<PARAM id=\"delayFeedback\" value=\"250\"/>", 10.0f, 100.0f },
        { id::outputGain, "<PARAM id=\"outputGain\" value=\"-1e300\"/>", 3.0f, -12.0f },
        // The tag does not matter, the ID does (case-sensitively).
        { id::delayMix, "<Whatever id=\"delayMix\" value=\"60\"/>", 10.0f, 60.0f },
        { id::delayMix, "<PARAM id=\"DELAYMIX\" value=\"60\"/>", 10.0f, 30.0f },
        // A second PARAM for the same ID cannot smuggle in a bad value.
        { id::delayMix, "<PARAM id=\"delayMix\" value=\"60\"/><PARAM id=\"delayMix\" value=\"nan\"/>", 10.0f, 60.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.paramXml).toStdString());
        setPlainValue (processor, c.parameterId, c.before);
        restoreFromText (processor, stateText ("stateVersion=\"13\"", c.paramXml));
        const auto value = plainValue (processor, c.parameterId);
        EXPECT_TRUE (std::isfinite (parameter (processor, c.parameterId).getValue()));
        EXPECT_NEAR (value, c.expected, kPlainTolerance);
    }
}

TEST_F (PluginStateTest, ForeignParametersAreKeptAndSavedAgain)
{
    restoreFromText (processor, stateText ("stateVersion=\"13\"", param ("reverbDuck", "-12.5")));
    const auto xml = stateXmlOf (processor);
    const auto* foreign = xml->getChildByAttribute ("id", "reverbDuck");
    ASSERT_NE (foreign, nullptr);
    EXPECT_EQ (foreign->getStringAttribute ("value"), "-12.5");
}

TEST_F (PluginStateTest, RootTagIsComparedIgnoringCaseAndSavedInItsOwnSpelling)
{
    restoreFromText (processor, "<parameters stateVersion=\"13\">" + param (id::delayFeedback, "61") + "</parameters>");
    EXPECT_NEAR (plainValue (processor, id::delayFeedback), 61.0f, kPlainTolerance);
    EXPECT_EQ (stateXmlOf (processor)->getTagName(), "Parameters");
}

TEST_F (PluginStateTest, ForeignRootLeavesValuesButRestoresPresetAndLocks)
{
    setPlainValue (processor, id::delayFeedback, 61.0f);
    restoreFromText (processor,
                     "<Preset preset=\"Lo-Fi Echo\" presetModified=\"yes\" locked=\"delayMix\">" +
                         param (id::delayFeedback, "5") + "</Preset>");

    EXPECT_NEAR (plainValue (processor, id::delayFeedback), 61.0f, kPlainTolerance);
    EXPECT_EQ (processor.presetManager.getCurrentPreset().getSnapshot().name, "Lo-Fi Echo");
    EXPECT_EQ (processor.presetManager.getCurrentPreset().getSnapshot().factoryIndex, 5);
    EXPECT_TRUE (processor.presetManager.getCurrentPreset().isModified());
    EXPECT_TRUE (processor.presetManager.getCurrentPreset().isLocked (id::delayMix));
}

TEST_F (PluginStateTest, LockedAttributeReplacesTheLocks)
{
    struct Case
    {
        const char* attributes;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { "locked=\"delayMix\"", { "delayMix" } },
        { "", {} },
        { "locked=\"\"", {} },
        { "locked=\"delayMix,delayTone,delayMix\"", { "delayMix", "delayTone" } },
        { "locked=\"delayMix,,delayTone\"", { "delayMix", "", "delayTone" } },
        { "locked=\" delayMix\"", { " delayMix" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        processor.presetManager.getCurrentPreset().setLocked (id::outputGain, true);
        restoreFromText (processor, stateText (c.attributes, ""));
        EXPECT_EQ (processor.presetManager.getCurrentPreset().getSnapshot().lockedIds, c.expected);
    }
}

TEST_F (PluginStateTest, PresetNameAndModifiedFlagAreRestored)
{
    struct Case
    {
        const char* attributes;
        const char* expectedName;
        int expectedIndex;
        bool expectedModified;
    };
    const Case cases[] = {
        { "preset=\"Lo-Fi Echo\" presetModified=\"0\"", "Lo-Fi Echo", 5, false },
        { "preset=\"Lo-Fi Echo\" presetModified=\"1\"", "Lo-Fi Echo", 5, true },
        { "preset=\"Lo-Fi Echo\" presetModified=\" true\"", "Lo-Fi Echo", 5, true },
        { "preset=\"lo-fi echo\"", "lo-fi echo", -1, false },
        { "preset=\"&#201;cho &#x1F600;\"",
          "\xc3\x89"
          "cho \xf0\x9f\x98\x80",
          -1,
          false },
        { "", "", -1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        restoreFromText (processor, stateText (c.attributes, ""));
        const auto& manager = processor.presetManager;
        EXPECT_EQ (manager.getCurrentPreset().getSnapshot().name, c.expectedName);
        EXPECT_EQ (manager.getCurrentPreset().getSnapshot().factoryIndex, c.expectedIndex);
        EXPECT_EQ (manager.getCurrentPreset().getSnapshot().file, "");
        EXPECT_EQ (manager.getCurrentPreset().isModified(), c.expectedModified);
    }
}

// Overlong forms, a surrogate and Latin-1 bytes in the attributes: each byte
// that is not part of well-formed UTF-8 reaches the preset name and the locks
// as one U+FFFD, and the state saved next holds the same text.
TEST_F (PluginStateTest, AttributeBytesThatAreNotUtf8ArriveAsReplacementCharacters)
{
    const std::string replacement = "\xef\xbf\xbd";
    const std::string text = "<Parameters preset=\"Voil\xe0 \xc0\xaf\" locked=\"delayMix,\xed\xa0\x80,\xe0\x80\xaf"
                             "delayTone\"/>";
    juce::MemoryBlock blob;
    {
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (0x21324356);
        out.writeInt (int (text.size()));
        out.write (text.data(), text.size());
        out.writeByte (0);
    }
    processor.setStateInformation (blob.getData(), int (blob.getSize()));

    const auto gated = [] (const std::string& bytes)
    { return juce::String::fromUTF8 (bytes.data(), int (bytes.size())); };
    const auto name = gated ("Voil" + replacement + " " + replacement + replacement);
    EXPECT_EQ (processor.presetManager.getCurrentPreset().getSnapshot().name, name);
    const juce::StringArray locks { "delayMix",
                                    gated (replacement + replacement + replacement),
                                    gated (replacement + replacement + replacement + "delayTone") };
    EXPECT_EQ (processor.presetManager.getCurrentPreset().getSnapshot().lockedIds, locks);

    const auto saved = stateXmlOf (processor);
    EXPECT_EQ (saved->getStringAttribute ("preset"), name);
    EXPECT_EQ (saved->getStringAttribute ("locked"), locks.joinIntoString (","));
}

TEST_F (PluginStateTest, LengthFieldLargerThanTheDataParsesTheBytesPresent)
{
    auto blob = blobFromText (stateText ("stateVersion=\"13\"", param (id::delayFeedback, "61")));
    blob.removeSection (blob.getSize() - 1, 1); // no terminating zero either
    const auto hugeLength = juce::ByteOrder::swapIfBigEndian (juce::uint32 (0x7fffffff));
    std::memcpy (static_cast<char*> (blob.getData()) + 4, &hugeLength, 4);

    processor.setStateInformation (blob.getData(), int (blob.getSize()));
    EXPECT_NEAR (plainValue (processor, id::delayFeedback), 61.0f, kPlainTolerance);
}

juce::MemoryBlock rawBlob (juce::uint32 magic, juce::int32 length, const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (int (magic));
    out.writeInt (length);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.flush();
    return block;
}

juce::String repeated (const char* text, int times)
{
    return juce::String::repeatedString (text, times);
}

TEST_F (PluginStateTest, BadBlobsChangeNothing)
{
    const auto valid =
        stateText ("stateVersion=\"13\" preset=\"Slapback\" locked=\"delayMix\"", param (id::delayFeedback, "5"));
    const juce::uint32 magic = 0x21324356;
    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    const Case cases[] = {
        { "empty", {} },
        { "header only", rawBlob (magic, 10, "") },
        { "eight bytes and one", rawBlob (magic, 1, "<") },
        { "wrong magic", rawBlob (0x21324357, int (valid.getNumBytesAsUTF8()), valid) },
        { "zero length", rawBlob (magic, 0, valid) },
        { "negative length", rawBlob (magic, -5, valid) },
        { "not XML", rawBlob (magic, 20, "this is not xml at all") },
        { "truncated", rawBlob (magic, 40, valid) },
        { "unclosed root", rawBlob (magic, 1000, "<Parameters stateVersion=\"13\"><PARAM id=\"delayFeedback\"") },
        { "entity bomb",
          rawBlob (magic,
                   100000,
                   "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                   "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><Parameters preset=\"&c;\"/>") },
        { "self-referencing entity",
          rawBlob (magic, 100000, "<!DOCTYPE r [<!ENTITY a \"x&a;&a;&a;&a;&a;&a;\">]><Parameters preset=\"&a;\"/>") },
        { "deep nesting", rawBlob (magic, 1 << 24, repeated ("<a>", 200000)) },
        { "deep self-closing nesting", rawBlob (magic, 1 << 24, "<Parameters>" + repeated ("<a x=\"/>\">", 100000)) },
        // The framework's parser would loop for ever on this one.
        { "processing instruction then text inside an element",
          rawBlob (magic, 1000, "<Parameters preset=\"Slapback\"><?pi x?>text</Parameters>") },
        // The framework ends a closing tag at its first '>' and gives up on
        // an attribute without '=' but reads on: nesting hidden behind a
        // quote in either would still be read, recursively.
        { "deep nesting behind a quote in a closing tag",
          rawBlob (magic, 1 << 24, "<Parameters><b></b \">" + repeated ("<a>", 200000) + "\"></Parameters>") },
        { "deep nesting behind a quote in an opening tag",
          rawBlob (magic, 1 << 24, "<Parameters><b \"" + repeated ("<a>", 200000) + "\"/></Parameters>") },
        { "entity nobody declared", rawBlob (magic, 1000, "<Parameters preset=\"&nope;\"/>") },
        // References to code points that have no UTF-8 form would put bytes
        // that are not UTF-8 into the attribute text.
        { "reference to a surrogate", rawBlob (magic, 1000, "<Parameters preset=\"&#xD800;\"/>") },
        { "reference to zero", rawBlob (magic, 1000, "<Parameters locked=\"delayMix&#0;\"/>") },
        { "reference beyond Unicode", rawBlob (magic, 1000, "<Parameters preset=\"&#x110000;\"/>") },
        { "reference wider than 21 bits", rawBlob (magic, 1000, "<Parameters locked=\"&#x400000;,delayMix\"/>") },
        { "reference with more digits than are read",
          rawBlob (magic, 1000, "<Parameters preset=\"&#x0000000041;\"/>") },
    };

    setPlainValue (processor, id::delayFeedback, 61.0f);
    processor.presetManager.getCurrentPreset().setLocked (id::delayTone, true);
    const auto before = stateXmlOf (processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.setStateInformation (c.blob.getData(), int (c.blob.getSize()));
        EXPECT_TRUE (stateXmlOf (processor)->isEquivalentTo (before.get(), false));
    }
}
// Hostile states and preset documents, as a host project or a shared preset
// file could carry them. Each is read as a state blob and, wrapped as a preset
// document, from a preset file. The framework's own conversion would decode
// any "base64:" attribute at the size its digits claim (a throw out of the
// restore, or gigabytes copied) and let one placed before "value" replace it;
// huge counts of IDs, attributes or elements made a restore take minutes.
// Each case must come back at once with the values its row names; the time
// guard is far above what any of them takes and only catches a hang.
TEST_F (PluginStateTest, HostileStatesAndPresetDocumentsRestoreAtOnceToTheValuesTheyCarry)
{
    constexpr double kHangGuardMs = 10000.0;
    constexpr float kBefore = 61.0f;
    const auto mix = [] (const juce::String& extraAttributes)
    { return "<PARAM id=\"delayMix\" " + extraAttributes + "/>"; };

    // Each list far beyond its bound and still inside the size a state or a
    // preset file may have, so that the count is what refuses it.
    // Built in std::string: the framework's strings grow a few bytes at a
    // time, which would make this set-up itself quadratic.
    std::string manyIds, manyAttributes, manyParams;
    for (int i = 0; i < 100000; ++i)
        manyIds += (i == 0 ? "id" : ",id") + std::to_string (i);
    for (int i = 0; i < 20000; ++i)
        manyAttributes += " a" + std::to_string (i) + "=\"\"";
    for (int i = 0; i < 10000; ++i)
        manyParams += "<PARAM id=\"p" + std::to_string (i) + "\" value=\"1\"/>";
    const auto longName = juce::String::repeatedString ("n", 1000000);

    struct Case
    {
        const char* what;
        juce::String rootAttributes;
        juce::String params;
        float expectedMix; // kBefore: the document is refused as a whole
        int expectedLocks = 0;
        int expectedNameBytes = -1; // -1: not checked
    };
    const Case cases[] = {
        { "a base64 attribute whose size is negative", "", mix ("value=\"30\" base64:x=\"-1.A\""), 30.0f },
        { "a base64 attribute claiming 2 GiB", "", mix ("value=\"30\" base64:a=\"2147483647.\""), 30.0f },
        { "a base64 value before the value", "", mix ("base64:value=\"1.AAAA\" value=\"30\""), 30.0f },
        { "a base64 attribute on the root", "base64:preset=\"-1.A\"", mix ("value=\"30\""), 30.0f },
        { "an unknown attribute on the root", "stateVersion=\"13\" extra=\"x\"", mix ("value=\"30\""), 30.0f },
        { "100 000 distinct locked IDs",
          "locked=\"" + juce::String (manyIds) + "\"",
          mix ("value=\"30\""),
          30.0f,
          PresetAttributes::kMaxLockedIds },
        { "20 000 attributes on one parameter", "", mix ("value=\"30\"" + juce::String (manyAttributes)), kBefore },
        { "10 000 parameter elements", "", mix ("value=\"30\"") + juce::String (manyParams), kBefore },
        { "a preset name of a megabyte",
          "preset=\"" + longName + "\"",
          mix ("value=\"30\""),
          30.0f,
          0,
          int (PresetAttributes::kMaxNameBytes) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto state = "<Parameters " + c.rootAttributes + ">" + c.params + "</Parameters>";

        setPlainValue (processor, id::delayMix, kBefore);
        processor.presetManager.getCurrentPreset().setLockedIds ({});
        auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_NO_THROW (restoreFromText (processor, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + state));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, kHangGuardMs);
        EXPECT_NEAR (plainValue (processor, id::delayMix), c.expectedMix, kPlainTolerance);
        const auto snapshot = processor.presetManager.getCurrentPreset().getSnapshot();
        // A case that keeps the mix where it was is one the restore refuses.
        const bool restores = ! juce::exactlyEqual (c.expectedMix, kBefore);
        if (restores)
        {
            EXPECT_EQ (snapshot.lockedIds.size(), c.expectedLocks);
        }
        if (c.expectedNameBytes >= 0)
        {
            EXPECT_EQ (int (snapshot.name.getNumBytesAsUTF8()), c.expectedNameBytes);
        }
        const auto saved = stateXmlOf (processor);
        ASSERT_NE (saved, nullptr);
        for (int i = 0; i < saved->getNumAttributes(); ++i)
            EXPECT_FALSE (saved->getAttributeName (i).startsWith ("base64:"));

        const auto file = presets.root.getChildFile ("Tape Delay").getChildFile ("Hostile.larchmere-preset");
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<LarchmerePreset product=\"Larchmere Tape Delay\" name=\"Hostile\">" + state +
                              "</LarchmerePreset>");
        setPlainValue (processor, id::delayMix, kBefore);
        start = juce::Time::getMillisecondCounterHiRes();
        bool loaded = false;
        EXPECT_NO_THROW (loaded = processor.presetManager.loadPresetFile (file));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, kHangGuardMs);
        EXPECT_EQ (loaded, restores);
        EXPECT_NEAR (plainValue (processor, id::delayMix), c.expectedMix, kPlainTolerance);
    }
}
} // namespace
