#include "WorkingDirectory.h"

#include "state/UntrustedText.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace
{
// Enough for any ordinary path; longer ones grow the buffer up to the limit,
// beyond which no file system hands out a working directory.
constexpr size_t kInitialPathBytes = 4096;
constexpr size_t kMaxPathBytes = size_t (1) << 20;
} // namespace

juce::File WorkingDirectory::get()
{
    std::vector<char> buffer (kInitialPathBytes);
    while (::getcwd (buffer.data(), buffer.size()) == nullptr)
    {
        if (errno != ERANGE || buffer.size() >= kMaxPathBytes)
            return {};
        buffer.resize (buffer.size() * 2);
    }
    return juce::File (larchmere::textFromUntrustedBytes (buffer.data()));
}

WorkingDirectory::Resolved WorkingDirectory::resolve (const juce::String& path)
{
    if (juce::File::isAbsolutePath (path))
        return { juce::File (path), {} };
    const auto folder = get();
    if (folder == juce::File())
        return { {}, kMissingMessage };
    return { folder.getChildFile (path), {} };
}
