#include "state/ExclusiveTemporaryFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace larchmere
{
namespace
{
// Another process could have taken a random name only by chance; a few new
// names settle that, and a folder where every attempt fails is reported.
constexpr int kMaxNameAttempts = 8;

// Read and write for everyone the umask allows, like any file the user saves.
constexpr mode_t kNewFileMode = 0666;

std::uint64_t randomBits()
{
    std::uint64_t bits = 0;
    if (getrandom (&bits, sizeof (bits), GRND_NONBLOCK) != ssize_t (sizeof (bits)))
        bits = std::uint64_t (juce::Random::getSystemRandom().nextInt64()) ^
               std::uint64_t (juce::Time::getHighResolutionTicks());
    return bits;
}
} // namespace

ExclusiveTemporaryFile::ExclusiveTemporaryFile (const juce::File& folder, const juce::String& prefix)
{
    const auto stem = folder.getFullPathName().toStdString() + "/" + prefix.toStdString();
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt)
    {
        path = stem + juce::String::toHexString (juce::int64 (randomBits())).toStdString();
        descriptor = open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
        if (descriptor >= 0 || errno != EEXIST)
            break;
    }
    if (descriptor < 0)
        path.clear();
}

ExclusiveTemporaryFile::~ExclusiveTemporaryFile()
{
    if (descriptor >= 0)
        ::close (descriptor);
    if (! path.empty() && ! renamed)
        unlink (path.c_str());
}

bool ExclusiveTemporaryFile::close()
{
    if (descriptor < 0)
        return false;
    const auto synced = fsync (descriptor) == 0;
    const auto closed = ::close (descriptor) == 0;
    descriptor = -1;
    return synced && closed;
}

bool ExclusiveTemporaryFile::renameOver (const juce::File& target)
{
    if (descriptor >= 0 || path.empty() || renamed)
        return false;
    renamed = std::rename (path.c_str(), target.getFullPathName().toRawUTF8()) == 0;
    return renamed;
}
} // namespace larchmere
