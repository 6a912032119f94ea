/*
 * Walks a FLAC file's metadata up to the first audio byte, and builds a minimal replacement header
 * from what it found. read() skips a leading ID3v2 tag, checks the magic, then steps from block to
 * block until one is flagged as last, returning a refusal at the first inconsistency. The raw
 * STREAMINFO bytes it keeps in the layout are what canonicalHeader() later copies and edits, so
 * that method needs a layout read() has accepted.
 */
#include "FlacFileCheck.h"

#include "AudioFileBytes.h"

#include <algorithm>
#include <cstring>

namespace
{
using Verdict = AudioFileLayout::Verdict;

constexpr int kMagicBytes = 4; // "fLaC"
constexpr int kBlockHeaderBytes = 4;
constexpr int kStreamInfoBytes = 34;
constexpr int kStreamInfoType = 0;
constexpr int kInvalidBlockType = 127;
constexpr std::uint8_t kLastBlockFlag = 0x80;
constexpr std::uint8_t kBlockTypeMask = 0x7f;

// An ID3v2 tag some taggers put in front: "ID3", version, flags, and a size
// of four 7-bit bytes that leaves out the 10-byte header (and footer).
constexpr int kId3HeaderBytes = 10;
constexpr std::uint8_t kId3FooterFlag = 0x10;

// Where the 36-bit total sample count sits in STREAMINFO: the low four bits
// of byte 13 and all of bytes 14 to 17.
constexpr int kTotalSamplesByte = 13;

bool isName (const std::uint8_t* bytes, const char* name, size_t length = 4)
{
    return std::memcmp (bytes, name, length) == 0;
}

// Where "fLaC" should start: 0, or just after an ID3v2 tag.
juce::int64 magicOffset (juce::InputStream& source)
{
    std::uint8_t tag[kId3HeaderBytes];
    // A file too short for a tag header, or without one, is simply tried from offset 0; read()
    // then decides whether it is FLAC.
    if (! AudioFileBytes::read (source, 0, tag, kId3HeaderBytes) || ! isName (tag, "ID3", 3))
        return 0;
    juce::int64 size = 0;
    for (int i = 6; i < kId3HeaderBytes; ++i)
    {
        // A set top bit is not allowed in these size bytes, so this is not taken for a tag. The
        // magic check then runs at offset 0, finds "ID3" and reports the file as not recognised.
        if ((tag[i] & 0x80) != 0)
            return 0;
        // Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, which puts the magic at 267, or at 277
        // with a footer.
        size = (size << 7) | tag[i];
    }
    return kId3HeaderBytes + size + ((tag[5] & kId3FooterFlag) != 0 ? kId3HeaderBytes : 0);
}

void readStreamInfo (const std::uint8_t* info, AudioFileLayout& layout)
{
    // Sample rate 20 bits, channels - 1 in 3, bits per sample - 1 in 5, total samples 36.
    const auto packed = juce::ByteOrder::bigEndianInt64 (info + 10);
    layout.sampleRate = double ((packed >> 44) & 0xfffff);
    // Channels and bit depth are stored less one: a 16-bit stereo file holds 1 and 15 here.
    layout.numChannels = int ((packed >> 41) & 0x7) + 1;
    layout.bitsPerSample = int ((packed >> 36) & 0x1f) + 1;
    layout.declaredFrames = juce::int64 (packed & 0xfffffffffll);
}
} // namespace

AudioFileLayout FlacFileCheck::read (juce::InputStream& source)
{
    const auto fileSize = source.getTotalLength();
    const auto start = magicOffset (source);
    std::uint8_t magic[kMagicBytes];
    if (! AudioFileBytes::read (source, start, magic, kMagicBytes) || ! isName (magic, "fLaC"))
        return AudioFileLayout::refused (Verdict::notRecognised, {});

    AudioFileLayout layout;
    auto position = start + kMagicBytes;
    // Each pass moves forward by at least the four header bytes, so a file that never sets the
    // last-block flag still ends the loop, when a header read runs off the end.
    for (bool last = false, first = true; ! last; first = false)
    {
        std::uint8_t block[kBlockHeaderBytes];
        if (! AudioFileBytes::read (source, position, block, kBlockHeaderBytes))
            return AudioFileLayout::refused (Verdict::damaged, "its metadata ends before its audio begins");
        last = (block[0] & kLastBlockFlag) != 0;
        const auto type = block[0] & kBlockTypeMask;
        const auto length = juce::int64 ((juce::uint32 (block[1]) << 16) | (juce::uint32 (block[2]) << 8) | block[3]);
        const auto body = position + kBlockHeaderBytes;
        // Skipped blocks are never read, so this comparison is what shows that they fit. With a
        // body at 1004 in a 4000-byte file, 2996 bytes remain and a length of 5000 is refused.
        if (length > fileSize - body)
            return AudioFileLayout::refused (
                Verdict::damaged,
                AudioFileBytes::overrunText ("metadata block of type " + juce::String (type),
                                             juce::uint64 (length),
                                             fileSize - body));
        if (type == kInvalidBlockType)
            return AudioFileLayout::refused (Verdict::damaged, "it has a metadata block of the invalid type 127");
        if (first)
        {
            // The first block must be STREAMINFO at its exact size, because the fields are picked
            // out at fixed offsets.
            if (type != kStreamInfoType || length != kStreamInfoBytes)
                return AudioFileLayout::refused (Verdict::damaged, "it does not start with a STREAMINFO block");
            layout.streamInfo.resize (kStreamInfoBytes);
            if (! AudioFileBytes::read (source, body, layout.streamInfo.data(), kStreamInfoBytes))
                return AudioFileLayout::refused (Verdict::damaged, "its STREAMINFO block is cut short");
            readStreamInfo (layout.streamInfo.data(), layout);
        }
        position = body + length;
    }

    // The last block's end is where the audio frames begin.
    layout.dataStart = position;
    layout.heldFrames = -1; // known once decoded
    layout.verdict = Verdict::readable;
    return layout;
}

juce::MemoryBlock FlacFileCheck::canonicalHeader (const AudioFileLayout& layout)
{
    auto info = layout.streamInfo;
    // Works on a copy, so the layout keeps the declared count. The high four bits of this byte
    // belong to the bit depth and must survive: 0xf3 becomes 0xf0. A total of zero is FLAC's way
    // of saying "unknown".
    info[kTotalSamplesByte] &= 0xf0;
    std::fill (info.begin() + kTotalSamplesByte + 1, info.begin() + kTotalSamplesByte + 5, 0);

    juce::MemoryOutputStream out;
    out.write ("fLaC", kMagicBytes);
    // The last-block flag is set because no other metadata follows. The finished header is 4 + 4 +
    // 34 = 42 bytes.
    const std::uint8_t header[kBlockHeaderBytes] = { kLastBlockFlag | kStreamInfoType, 0, 0, kStreamInfoBytes };
    out.write (header, kBlockHeaderBytes);
    out.write (info.data(), info.size());
    return out.getMemoryBlock();
}
