// The framework's own readers that outside bytes reach before our code does,
// as our patches to JUCE (patches/juce/) leave them: text from outside turned
// into a String, base64 sizes, XML with a processing instruction inside text,
// and files that are FIFOs where JUCE expects a settings file or the user's
// folder list. Each case fails, hangs or (in the AddressSanitizer build)
// writes past a block without its patch.

#include "helpers/ScratchHome.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// Long enough for any of these calls on a loaded machine; a call that blocks
// or loops never returns at all.
constexpr auto kHangBound = std::chrono::seconds (20);

// Runs `work` on a thread of its own and says whether it returned within
// kHangBound. A call that never returns is left behind: the test has failed.
// `work` owns what it uses, since it may outlive the test.
template <typename Work>
bool returnsInTime (Work work)
{
    auto finished = std::make_shared<std::promise<void>>();
    auto future = finished->get_future();
    std::thread (
        [finished, work]() mutable
        {
            work();
            finished->set_value();
        })
        .detach();
    return future.wait_for (kHangBound) == std::future_status::ready;
}

// A reader blocked in open() on a FIFO is let go by a writer's open.
void releaseReaderOf (const juce::File& fifo)
{
    const auto fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close (fd);
}

// A FIFO at that place, or no file when one cannot be made.
juce::File makeFifo (const juce::File& fifo)
{
    fifo.getParentDirectory().createDirectory();
    return ::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600) == 0 ? fifo : juce::File();
}

// Malformed UTF-8 as a file name, an environment variable or an argument
// brings it: overlong forms (one of them decoding to a null, which ended the
// old count early), a lead byte cut short, a lone continuation byte, and a
// well-formed control. Each is repeated so that an under-count is large.
TEST (JucePatchSeries, MalformedUtf8BecomesAStringOfExactlyItsBytes)
{
    const char* const cases[] = {
        "\xE0\x80\x81",     // overlong 1
        "\xC0\x80",         // overlong null
        "\xF0\x80\x80\x81", // overlong 1 in four bytes
        "\xE2\x82",         // cut short
        "\x80",             // continuation byte alone
        "fonts-\xC3\xA9",   // well formed
    };
    for (const auto* piece : cases)
    {
        std::string text;
        for (int i = 0; i < 64; ++i)
            text += piece;
        SCOPED_TRACE (juce::String::toHexString (piece, int (std::strlen (piece))).toStdString());

        // (getNumBytesAsUTF8 counts by decoding, so the raw bytes are compared)
        const juce::String fromPointer (juce::CharPointer_UTF8 (text.c_str()));
        EXPECT_EQ (std::string (fromPointer.toRawUTF8()), text);
        EXPECT_EQ (std::string (juce::String::fromUTF8 (text.c_str()).toRawUTF8()), text);
    }
}

// "<size>.<digits>": a size that is negative, not a number, too long to read
// or larger than its digits can carry is refused before anything is
// allocated; every size the encoder writes still decodes to the same bytes.
TEST (JucePatchSeries, Base64SizeIsCheckedAgainstItsDigits)
{
    struct Case
    {
        const char* text;
        bool accepted;
        size_t size;
    };
    const Case cases[] = {
        { "-1.A", false, 0 },
        { "2147483647.", false, 0 },
        { "4294967297.AAAA", false, 0 },
        { "99999999999999999999999.AAAA", false, 0 },
        { "3.AAA", false, 0 }, // three digits carry two bytes
        { "+1.AA", false, 0 },
        { "x.AA", false, 0 },
        { ".AA", false, 0 },
        { "1.AA", true, 1 },
        { "3.AAAA", true, 3 },
        { "0.", true, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::MemoryBlock block;
        EXPECT_EQ (block.fromBase64Encoding (c.text), c.accepted);
        EXPECT_EQ (block.getSize(), c.size);
    }

    juce::Random random (29);
    for (size_t size = 0; size < 40; ++size)
    {
        juce::MemoryBlock original (size);
        random.fillBitsRandomly (original.getData(), original.getSize());
        juce::MemoryBlock decoded;
        ASSERT_TRUE (decoded.fromBase64Encoding (original.toBase64Encoding())) << size;
        // (not MemoryBlock's ==, which hands memcmp two null pointers when empty)
        EXPECT_TRUE (decoded.getSize() == size && std::equal (original.begin(), original.end(), decoded.begin()))
            << size;
    }
}

// ValueTree::fromXml decodes every attribute named base64:..., so these
// forms in a host's state used to throw std::bad_alloc or allocate gigabytes
// before our code saw the state.
TEST (JucePatchSeries, ValueTreeFromXmlLeavesUndecodableBase64AsText)
{
    for (const auto* attribute : { "base64:x=\"-1.A\"", "base64:a=\"2147483647.\"" })
    {
        SCOPED_TRACE (attribute);
        const auto xml = juce::parseXML (juce::String ("<PARAM id=\"delayMix\" value=\"30\" ") + attribute + "/>");
        ASSERT_NE (xml, nullptr);
        const auto tree = juce::ValueTree::fromXml (*xml);
        EXPECT_EQ (tree.getProperty ("value").toString(), "30");
        EXPECT_FALSE (
            tree.getProperty (juce::String (attribute).upToFirstOccurrenceOf ("=", false, false)).isBinaryData());
    }
}

// A processing instruction inside text used to send the parser round the
// same few bytes for ever.
TEST (JucePatchSeries, ProcessingInstructionInsideTextIsSkipped)
{
    struct Case
    {
        const char* xml;
        const char* text; // nullptr: no document
    };
    const Case cases[] = {
        { "<a><?p?>x</a>", "x" },
        { "<a>x<?p?>y</a>", "xy" },
        { "<a> <?p?> <b/></a>", "" },
        { "<a>x<?p</a>", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        auto parsed = std::make_shared<std::unique_ptr<juce::XmlElement>>();
        const juce::String xml (c.xml);
        ASSERT_TRUE (returnsInTime ([parsed, xml] { *parsed = juce::parseXML (xml); })) << "the parser hangs";
        if (c.text == nullptr)
            EXPECT_EQ (*parsed, nullptr);
        else if (*parsed == nullptr)
            ADD_FAILURE() << "no document";
        else
            EXPECT_EQ ((*parsed)->getAllSubText().trim(), juce::String (c.text));
    }
}

// The user's folder list (~/.config/user-dirs.dirs) is read whenever a user
// folder is asked for; a FIFO there used to block the caller for ever.
TEST (JucePatchSeries, UserFolderListThatIsAFifoIsIgnored)
{
    larchmere::test::ScratchHome home;
    const auto fifo = makeFifo (home.folder.getChildFile (".config/user-dirs.dirs"));
    ASSERT_TRUE (fifo.exists());

    auto documents = std::make_shared<juce::File>();
    const auto returned = returnsInTime (
        [documents] { *documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); });
    if (! returned)
        releaseReaderOf (fifo);
    ASSERT_TRUE (returned) << "asking for the documents folder blocks on a FIFO";
    EXPECT_EQ (*documents, home.folder.getChildFile ("Documents"));

    // A real list is still read (it names only folders that exist).
    fifo.deleteFile();
    ASSERT_TRUE (home.folder.getChildFile ("Papers").createDirectory());
    ASSERT_TRUE (fifo.replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"));
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
               home.folder.getChildFile ("Papers"));
}

// The standalone app reads its settings through PropertiesFile as it starts:
// a FIFO there used to block it before a window opened.
TEST (JucePatchSeries, SettingsFileThatIsAFifoIsNotRead)
{
    larchmere::test::ScratchHome home;
    const auto fifo = makeFifo (home.folder.getChildFile ("app.settings"));
    ASSERT_TRUE (fifo.exists());

    juce::PropertiesFile::Options options;
    auto valid = std::make_shared<bool> (true);
    const auto returned =
        returnsInTime ([valid, fifo, options] { *valid = juce::PropertiesFile (fifo, options).isValidFile(); });
    if (! returned)
        releaseReaderOf (fifo);
    ASSERT_TRUE (returned) << "reading settings blocks on a FIFO";
    EXPECT_FALSE (*valid);

    // A regular file still loads, a processing instruction inside it too.
    const auto settings = home.folder.getChildFile ("real.settings");
    ASSERT_TRUE (settings.replaceWithText ("<PROPERTIES><?p?>x<VALUE name=\"a\" val=\"1\"/></PROPERTIES>"));
    juce::PropertiesFile real (settings, options);
    EXPECT_TRUE (real.isValidFile());
    EXPECT_EQ (real.getValue ("a"), "1");
}
} // namespace
