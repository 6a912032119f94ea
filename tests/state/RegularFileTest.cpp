// The one door for files from outside: whatever stands at a name, only a
// regular file within the caller's limit is read, and nothing else is opened
// (were a FIFO or a device opened, this test would hang until ctest gives up).

#include "state/RegularFile.h"

#include "helpers/ScratchFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using larchmere::RegularFile;

// The limit is inclusive: the ten bytes "0123456789" are read whole, while "0123456789a", at
// eleven, is refused.
constexpr size_t kLimit = 10;

using larchmere::test::ScratchFolder;

// Each case plants one thing at a path, then asks for its kind and tries to read it. The two
// answers are checked separately because they can differ: a file over the limit is still a
// regularFile, yet its read is refused.
TEST (RegularFileTest, OnlyARegularFileWithinTheLimitIsRead)
{
    using Plant = std::function<bool (const std::string& path, const std::string& beside)>;
    const auto text = [] (std::string bytes) -> Plant
    {
        // The bytes are captured by copy because the returned closure is kept in the case table
        // and runs long after the parameter of `text` is gone.
        return [bytes] (const std::string& path, const std::string&)
        { return juce::File (path).replaceWithData (bytes.data(), bytes.size()); };
    };
    struct Case
    {
        const char* what;
        Plant plant;
        RegularFile::Kind kind;
        const char* readAs; // nullptr: refused
    };
    // Links are judged by what they lead to: one to a file counts as regularFile, one to a FIFO as
    // other, and one whose target was never created as missing.
    const Case cases[] = {
        { "file of exactly the limit", text ("0123456789"), RegularFile::Kind::regularFile, "0123456789" },
        { "empty file",
          [] (const std::string& path, const std::string&) { return juce::File (path).create().wasOk(); },
          RegularFile::Kind::regularFile,
          "" },
        { "file one byte over the limit", text ("0123456789a"), RegularFile::Kind::regularFile, nullptr },
        { "link to a file",
          [] (const std::string& path, const std::string& beside)
          { return juce::File (beside).replaceWithText ("linked") && symlink (beside.c_str(), path.c_str()) == 0; },
          RegularFile::Kind::regularFile,
          "linked" },
        { "FIFO",
          [] (const std::string& path, const std::string&) { return mkfifo (path.c_str(), 0600) == 0; },
          RegularFile::Kind::other,
          nullptr },
        { "link to a FIFO",
          [] (const std::string& path, const std::string& beside)
          { return mkfifo (beside.c_str(), 0600) == 0 && symlink (beside.c_str(), path.c_str()) == 0; },
          RegularFile::Kind::other,
          nullptr },
        { "link to a device",
          [] (const std::string& path, const std::string&) { return symlink ("/dev/zero", path.c_str()) == 0; },
          RegularFile::Kind::other,
          nullptr },
        { "folder",
          [] (const std::string& path, const std::string&) { return mkdir (path.c_str(), 0700) == 0; },
          RegularFile::Kind::other,
          nullptr },
        { "dangling link",
          [] (const std::string& path, const std::string& beside)
          { return symlink (beside.c_str(), path.c_str()) == 0; },
          RegularFile::Kind::missing,
          nullptr },
        { "nothing",
          [] (const std::string&, const std::string&) { return true; },
          RegularFile::Kind::missing,
          nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Made anew for each case, since the cases share two names and symlink, mkfifo and mkdir
        // fail on a name that already exists.
        const ScratchFolder scratch { "regular-file" };
        const auto file = scratch.folder.getChildFile ("outside.xml");
        // A failed plant ends the whole test, as the checks below would otherwise judge an empty
        // path and report a misleading kind.
        ASSERT_TRUE (c.plant (file.getFullPathName().toStdString(),
                              scratch.folder.getChildFile ("beside").getFullPathName().toStdString()));

        EXPECT_EQ (RegularFile::kindOf (file), c.kind);

        // Nine marker bytes show whether the block was written: a refused read must leave them,
        // while the empty file must replace them with nothing.
        juce::MemoryBlock bytes ("untouched", 9);
        EXPECT_EQ (RegularFile::readWhole (file, kLimit, bytes), c.readAs != nullptr);
        EXPECT_EQ (bytes.toString(), c.readAs != nullptr ? juce::String (c.readAs) : juce::String ("untouched"));
    }
}
} // namespace
