// larchmere-render resolves relative paths against the working directory,
// whose name comes from the file system as bytes. A name that is not UTF-8
// (a Latin-1 folder from an unpacked archive) arrives with one U+FFFD per
// byte that does not fit, and never reaches the framework's unsafe
// one-argument String constructor.

#include "WorkingDirectory.h"

#include "helpers/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace
{
// Goes back to the directory the test started in, whatever happens.
class ScopedReturnToStartDirectory
{
public:
    ScopedReturnToStartDirectory() : start (::open (".", O_RDONLY | O_DIRECTORY)) {}
    ~ScopedReturnToStartDirectory()
    {
        if (start >= 0)
        {
            [[maybe_unused]] const auto result = ::fchdir (start);
            ::close (start);
        }
    }

private:
    const int start;
};

TEST (WorkingDirectory, FolderNamesArriveAsWellFormedText)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        { "ASCII", "plain", "plain" },
        { "UTF-8 kept", "caf\xc3\xa9", "caf\xc3\xa9" },
        { "Latin-1 a-grave before a space", "voil\xe0 x", "voil\xef\xbf\xbd x" },
        { "overlong slash", "a\xc0\xaf", "a\xef\xbf\xbd\xef\xbf\xbd" },
    };

    const larchmere::test::ScratchFolder scratchFolder { "cwd" };
    const auto scratch = scratchFolder.folder;
    const ScopedReturnToStartDirectory returnToStart;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folder = scratch.getFullPathName().toStdString() + "/" + c.bytes;
        ASSERT_EQ (::mkdir (folder.c_str(), 0700), 0);
        ASSERT_EQ (::chdir (folder.c_str()), 0);

        const auto expected = scratch.getFullPathName() + "/" + juce::String::fromUTF8 (c.expected.c_str());
        EXPECT_EQ (WorkingDirectory::get().getFullPathName(), expected);
        EXPECT_EQ (WorkingDirectory::resolve ("in.wav").file.getFullPathName(), expected + "/in.wav");
        EXPECT_EQ (WorkingDirectory::resolve ("/abs/in.wav").file.getFullPathName(), "/abs/in.wav");

        ASSERT_EQ (::chdir (scratch.getFullPathName().toRawUTF8()), 0);
        ::rmdir (folder.c_str());
    }
}
} // namespace
