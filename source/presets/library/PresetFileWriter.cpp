#include "presets/library/PresetFileWriter.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larchmere::presets
{
namespace
{
// Hidden, so a file browser does not show a save in progress, and not ending
// in the preset extension, so the preset list never shows it either. The
// random part makes the name one nobody can prepare a trap under.
constexpr const char* kTemporaryPrefix = ".larchmere-saving-";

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

// Opens a new, empty temporary file in `folder`; its path goes to `path`.
int createTemporaryFile (const std::string& folder, std::string& path)
{
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt)
    {
        path = folder + "/" + kTemporaryPrefix + juce::String::toHexString (juce::int64 (randomBits())).toStdString();
        const auto descriptor = open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

// A full disk or a file-size limit can end a write part-way, so every byte
// is accounted for and the size on disk is checked before the rename.
bool writeWhole (int descriptor, const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    size_t written = 0;
    while (written < bytes.getSize())
    {
        const auto count = ::write (descriptor, data + written, bytes.getSize() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += size_t (count);
    }

    struct stat status
    {
    };
    return fsync (descriptor) == 0 && fstat (descriptor, &status) == 0 && status.st_size == off_t (bytes.getSize());
}
} // namespace

bool PresetFileWriter::write (const juce::XmlElement& document, const juce::File& target)
{
    juce::MemoryOutputStream text;
    document.writeTo (text);

    std::string temporary;
    const auto descriptor =
        createTemporaryFile (target.getParentDirectory().getFullPathName().toStdString(), temporary);
    if (descriptor < 0)
        return false;

    const auto written = writeWhole (descriptor, text.getMemoryBlock());
    const auto closed = close (descriptor) == 0;

    // rename replaces the target in one step, and replaces a symbolic link
    // at the target's name rather than writing through it.
    if (written && closed && rename (temporary.c_str(), target.getFullPathName().toRawUTF8()) == 0)
        return true;

    unlink (temporary.c_str());
    return false;
}
} // namespace larchmere::presets
