/*
 * Checks that a WAV stream holds samples in a supported form, locates them, and builds a fresh
 * minimal header for them. read() tests the outer header, then steps from chunk to chunk until it
 * has both a format and a data chunk; readFormat() judges the format, and its refusal ends the
 * walk. The result is an AudioFileLayout with either a refusal and its reason or the sample
 * format, start and frame counts. canonicalHeader() turns a readable layout back into header bytes
 * without touching the stream. No state is kept between calls.
 */
#include "WavFileCheck.h"

#include "AudioFileBytes.h"

#include <cstring>
#include <limits>

namespace
{
using Verdict = AudioFileLayout::Verdict;

constexpr int kHeaderBytes = 12;     // "RIFF", size, "WAVE"
constexpr int kChunkHeaderBytes = 8; // name, size
constexpr int kFormatBytes = 16;     // the fields every format chunk has
constexpr int kExtensibleBytes = 40; // ... and those of WAVE_FORMAT_EXTENSIBLE
constexpr int kDs64Bytes = 24;       // RIFF size, data size, sample count
constexpr int kSubFormatOffset = 24; // the GUID inside an extensible format chunk
// In an RF64 or BW64 file a data chunk with this length takes its size from ds64; in plain RIFF
// the same value is an ordinary length of 4294967295 bytes.
constexpr juce::uint32 kSizeFromDs64 = 0xffffffff;

constexpr int kFormatPcm = 0x0001;
constexpr int kFormatFloat = 0x0003;
constexpr int kFormatExtensible = 0xfffe;

// Every standard sub-format GUID ends with these bytes; its first two are
// the plain format tag.
constexpr std::uint8_t kSubFormatSuffix[] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };

// Compares exactly four bytes, so `name` needs four characters: "fmt " must keep its trailing
// space.
bool isName (const std::uint8_t* bytes, const char* name)
{
    return std::memcmp (bytes, name, 4) == 0;
}

// For an extensible chunk `tag` is already the sub-format's. Tag 85 with 0 bits gives "WAV format
// 0x0055 with 0 bits per sample".
juce::String encodingText (int tag, int bits)
{
    return "WAV format 0x" + juce::String::toHexString (tag).paddedLeft ('0', 4) + " with " + juce::String (bits) +
           " bits per sample";
}

// Fills the sample format from a "fmt " chunk of `length` bytes at `body`;
// returns the verdict.
AudioFileLayout readFormat (juce::InputStream& source, juce::int64 body, juce::uint32 length)
{
    std::uint8_t bytes[kExtensibleBytes] = {};
    // The minimum is taken unsigned, before the cast, so a huge declared length becomes 40 and not
    // a negative count. A 16-byte chunk leaves the extension bytes zero.
    const auto wanted = int (juce::jmin (juce::uint32 (kExtensibleBytes), length));
    if (length < juce::uint32 (kFormatBytes) || ! AudioFileBytes::read (source, body, bytes, wanted))
        return AudioFileLayout::refused (Verdict::damaged, "its format chunk is too short");

    auto tag = int (juce::ByteOrder::littleEndianShort (bytes));
    AudioFileLayout layout;
    layout.numChannels = int (juce::ByteOrder::littleEndianShort (bytes + 2));
    layout.sampleRate = double (juce::ByteOrder::littleEndianInt (bytes + 4));
    const auto blockAlign = int (juce::ByteOrder::littleEndianShort (bytes + 12));
    layout.bitsPerSample = int (juce::ByteOrder::littleEndianShort (bytes + 14));

    // The real encoding sits in the GUID's first two bytes. Putting it in `tag` lets the checks
    // below treat plain and extensible files alike.
    if (tag == kFormatExtensible)
    {
        if (length < juce::uint32 (kExtensibleBytes))
            return AudioFileLayout::refused (Verdict::damaged, "its extensible format chunk is too short");
        const auto* guid = bytes + kSubFormatOffset;
        if (std::memcmp (guid + 2, kSubFormatSuffix, sizeof (kSubFormatSuffix)) != 0)
            return AudioFileLayout::refused (Verdict::unsupportedEncoding, "a WAV sub-format that is not PCM or float");
        tag = int (juce::ByteOrder::littleEndianShort (guid));
    }

    // Refused before any frame size is used, because read() later divides by it.
    if (layout.numChannels == 0)
        return AudioFileLayout::refused (Verdict::damaged, "its format chunk declares no channels");
    const auto bits = layout.bitsPerSample;
    const auto pcm = tag == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const auto floating = tag == kFormatFloat && bits == 32;
    if (! pcm && ! floating)
        return AudioFileLayout::refused (Verdict::unsupportedEncoding, encodingText (tag, bits));
    // Frame counts and sample positions rely on tightly packed frames: stereo at 24 bits must
    // declare 6 bytes, and 8 is refused.
    if (blockAlign != layout.bytesPerFrame())
        return AudioFileLayout::refused (Verdict::damaged,
                                         "its block alignment of " + juce::String (blockAlign) +
                                             " bytes does not fit " + juce::String (layout.numChannels) +
                                             " channels of " + juce::String (bits) + " bits");
    layout.floatingPoint = floating;
    layout.littleEndian = true;
    layout.verdict = Verdict::readable;
    return layout;
}

// Halving the limit leaves room for read() to add the chunk's start and its pad byte without
// overflowing. The result is never negative, so it can't be mistaken for the -1 that means no ds64
// was seen.
juce::int64 clampedSize (juce::uint64 size)
{
    return juce::int64 (juce::jmin (size, juce::uint64 (std::numeric_limits<juce::int64>::max() / 2)));
}

void appendName (juce::MemoryOutputStream& out, const char* name)
{
    out.write (name, 4);
}
} // namespace

AudioFileLayout WavFileCheck::read (juce::InputStream& source)
{
    const auto fileSize = source.getTotalLength();
    std::uint8_t header[kHeaderBytes];
    if (! AudioFileBytes::read (source, 0, header, kHeaderBytes) || ! isName (header + 8, "WAVE") ||
        ! (isName (header, "RIFF") || isName (header, "RF64") || isName (header, "BW64")))
        return AudioFileLayout::refused (Verdict::notRecognised, {});
    const auto sixtyFourBit = ! isName (header, "RIFF");

    AudioFileLayout layout;
    bool haveFormat = false, haveData = false;
    juce::int64 ds64DataSize = -1, dataStart = 0, declaredBytes = 0;
    juce::int64 position = kHeaderBytes;

    // Stops once both chunks are found, so whatever follows them is not examined. Until then a
    // repeated format or data chunk replaces the earlier one. Each pass moves at least 8 bytes
    // forward, so the walk ends even on zero-length chunks.
    while (! (haveFormat && haveData) && position + kChunkHeaderBytes <= fileSize)
    {
        std::uint8_t chunk[kChunkHeaderBytes];
        if (! AudioFileBytes::read (source, position, chunk, kChunkHeaderBytes))
            break;
        const auto length = juce::ByteOrder::littleEndianInt (chunk + 4);
        const auto body = position + kChunkHeaderBytes;
        const auto available = fileSize - body;
        auto bodyLength = juce::int64 (length);

        if (isName (chunk, "data"))
        {
            // A data chunk may declare more than the file holds: it is not refused, and the
            // shortfall shows up in heldFrames.
            if (sixtyFourBit && length == kSizeFromDs64)
            {
                if (ds64DataSize < 0)
                    return AudioFileLayout::refused (Verdict::damaged, "its data size refers to a missing ds64 chunk");
                bodyLength = ds64DataSize;
            }
            haveData = true;
            dataStart = body;
            declaredBytes = bodyLength;
        }
        else if (juce::int64 (length) > available)
        {
            // A cut metadata chunk after the format and the samples would
            // not matter; before them it hides where they are.
            return AudioFileLayout::refused (
                Verdict::damaged,
                AudioFileBytes::overrunText ("\"" + AudioFileBytes::nameText (chunk) + "\" chunk", length, available));
        }
        else if (isName (chunk, "fmt "))
        {
            const auto format = readFormat (source, body, length);
            if (format.verdict != Verdict::readable)
                return format;
            layout = format;
            haveFormat = true;
        }
        else if (isName (chunk, "ds64") && sixtyFourBit && position == kHeaderBytes)
        {
            // Accepted only as the first chunk of a 64-bit file; anywhere else a ds64 is skipped
            // like metadata. The data size follows the 8-byte RIFF size.
            std::uint8_t sizes[kDs64Bytes];
            if (length < juce::uint32 (kDs64Bytes) || ! AudioFileBytes::read (source, body, sizes, kDs64Bytes))
                return AudioFileLayout::refused (Verdict::damaged, "its ds64 chunk is too short");
            ds64DataSize = clampedSize (juce::ByteOrder::littleEndianInt64 (sizes + 8));
        }
        // Chunks start on even offsets from each other: a 5-byte body takes 6 bytes, though its
        // declared length stays 5.
        position = body + bodyLength + (bodyLength & 1);
    }

    if (! haveFormat)
        return AudioFileLayout::refused (Verdict::damaged, "it has no format chunk before its samples end");
    if (! haveData)
        return AudioFileLayout::refused (Verdict::damaged, "it has no data chunk");

    const auto frameBytes = layout.bytesPerFrame();
    layout.dataStart = dataStart;
    // Division drops a trailing partial frame. With 4-byte frames, 1000 bytes declared and 602
    // present give 250 declared frames and 150 held.
    layout.declaredFrames = declaredBytes / frameBytes;
    layout.heldFrames = juce::jmin (declaredBytes, juce::jmax (juce::int64 (0), fileSize - dataStart)) / frameBytes;
    return layout;
}

// `numFrames` must not be negative, since it is multiplied unsigned. The header ends with the data
// length, so the samples must follow directly: at byte 44 for RIFF, at byte 80 for RF64.
juce::MemoryBlock WavFileCheck::canonicalHeader (const AudioFileLayout& layout, juce::int64 numFrames)
{
    const auto frameBytes = layout.bytesPerFrame();
    const auto dataBytes = juce::uint64 (numFrames) * juce::uint64 (frameBytes);
    // Counts what follows the RIFF size field: "WAVE", the format chunk and the data chunk's
    // header, 36 bytes in all. Plain RIFF therefore fits up to 4294967259 bytes of samples.
    constexpr juce::uint64 kPlainHeaderBytes = 4 + kChunkHeaderBytes + kFormatBytes + kChunkHeaderBytes;
    const auto riffSize = kPlainHeaderBytes + dataBytes;
    const auto sixtyFourBit = riffSize > 0xffffffffull;

    juce::MemoryOutputStream out;
    appendName (out, sixtyFourBit ? "RF64" : "RIFF");
    // -1 writes 0xffffffff, which sends a reader to the ds64 sizes.
    out.writeInt (sixtyFourBit ? -1 : int (juce::uint32 (riffSize)));
    appendName (out, "WAVE");
    if (sixtyFourBit)
    {
        appendName (out, "ds64");
        out.writeInt (kDs64Bytes + 4); // the sizes and an empty table
        // The ds64 chunk itself adds 36 bytes, its 8-byte header and 28-byte body, to the plain
        // size.
        out.writeInt64 (juce::int64 (riffSize + kChunkHeaderBytes + kDs64Bytes + 4));
        out.writeInt64 (juce::int64 (dataBytes));
        out.writeInt64 (numFrames);
        out.writeInt (0);
    }
    appendName (out, "fmt ");
    out.writeInt (kFormatBytes);
    // Extensible input comes out with a plain tag, as the layout keeps just whether the samples
    // are floats.
    out.writeShort (short (layout.floatingPoint ? kFormatFloat : kFormatPcm));
    out.writeShort (short (layout.numChannels));
    out.writeInt (int (juce::uint32 (layout.sampleRate)));
    out.writeInt (int (juce::uint32 (layout.sampleRate) * juce::uint32 (frameBytes)));
    out.writeShort (short (frameBytes));
    out.writeShort (short (layout.bitsPerSample));
    appendName (out, "data");
    out.writeInt (sixtyFourBit ? -1 : int (juce::uint32 (dataBytes)));
    return out.getMemoryBlock();
}
