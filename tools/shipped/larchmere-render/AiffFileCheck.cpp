/*
 * Reads the layout of an AIFF or AIFF-C file and builds a fresh header from such a layout. The
 * reader walks the chunks until it has both COMM and SSND, in either order, and returns a refusal
 * with a reason as soon as something does not fit. COMM supplies the encoding and a frame count,
 * SSND the place and size of the samples, and the two are reconciled only after the walk. The
 * header writer then expresses the same encoding as AIFF-C, with the caller's frame count and the
 * samples directly after the header.
 */
#include "AiffFileCheck.h"

#include "AudioFileBytes.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using Verdict = AudioFileLayout::Verdict;

constexpr int kHeaderBytes = 12;     // "FORM", size, "AIFF" or "AIFC"
constexpr int kChunkHeaderBytes = 8; // name, size (big-endian)
constexpr int kCommBytes = 18;       // channels, frames, bits, rate
constexpr int kCommCompressedBytes = kCommBytes + 4;
constexpr int kSoundHeadBytes = 8; // SSND's offset and block size
constexpr int kExtendedBytes = 10;
constexpr int kExtendedBias = 16383;
constexpr int kMantissaBits = 64;

// Compares exactly four bytes, with case, and needs no terminator; this is why "fl32" and "FL32"
// are both tested below.
bool isName (const std::uint8_t* bytes, const char* name)
{
    return std::memcmp (bytes, name, 4) == 0;
}

// The sample encoding of a COMM chunk: its compression type (plain AIFF has
// none) and sample size.
AudioFileLayout readComm (const std::uint8_t* comm, bool hasCompressionType)
{
    AudioFileLayout layout;
    layout.numChannels = int (juce::ByteOrder::bigEndianShort (comm)); // unsigned: 0 to 65535
    layout.declaredFrames = juce::int64 (juce::ByteOrder::bigEndianInt (comm + 2));
    layout.bitsPerSample = int (juce::ByteOrder::bigEndianShort (comm + 6));
    layout.sampleRate = AiffFileCheck::sampleRateFromExtended (comm + 8);

    // The frame size is a divisor at the end of read(), so a layout without channels must not get
    // that far.
    if (layout.numChannels == 0)
        return AudioFileLayout::refused (Verdict::damaged, "its COMM chunk declares no channels");

    const auto* type = comm + kCommBytes;
    const auto bits = layout.bitsPerSample;
    const auto integerBits = bits == 8 || bits == 16 || bits == 24 || bits == 32;
    // Without a compression type the first test succeeds and the type bytes are not looked at.
    // "sowt" differs from the other two only in its byte order.
    if (! hasCompressionType || isName (type, "NONE") || isName (type, "twos") || isName (type, "sowt"))
    {
        layout.littleEndian = hasCompressionType && isName (type, "sowt");
        if (! integerBits)
            return AudioFileLayout::refused (Verdict::unsupportedEncoding,
                                             "AIFF with " + juce::String (bits) + " bits per sample");
    }
    else if ((isName (type, "fl32") || isName (type, "FL32")) && bits == 32)
    {
        layout.littleEndian = false;
        layout.floatingPoint = true;
    }
    else
    {
        return AudioFileLayout::refused (Verdict::unsupportedEncoding,
                                         "AIFF-C compression \"" + AudioFileBytes::nameText (type) + "\" with " +
                                             juce::String (bits) + " bits per sample");
    }
    layout.verdict = Verdict::readable;
    return layout;
}

// Normalises the rate so that its highest set bit lands in bit 63 of the mantissa. For 48000 that
// bit is 15, giving an exponent field of 16383 + 15 = 16398 and a mantissa of 48000 shifted left
// by 48.
void writeExtended (juce::MemoryOutputStream& out, juce::uint32 rate)
{
    int highestBit = 31;
    while (highestBit > 0 && (rate & (1u << highestBit)) == 0)
        --highestBit;
    out.writeShortBigEndian (short (kExtendedBias + highestBit));
    out.writeInt64BigEndian (juce::int64 (juce::uint64 (rate) << (kMantissaBits - 1 - highestBit)));
}
} // namespace

double AiffFileCheck::sampleRateFromExtended (const std::uint8_t* bytes)
{
    const auto signAndExponent = int (juce::ByteOrder::bigEndianShort (bytes));
    const auto mantissa = juce::ByteOrder::bigEndianInt64 (bytes + 2);
    const auto exponent = signAndExponent & 0x7fff;
    // Negative, zero and below 1 Hz all come back as 0.
    if ((signAndExponent & 0x8000) != 0 || mantissa == 0 || exponent < kExtendedBias)
        return 0.0;
    const auto power = exponent - kExtendedBias;
    // Taking the large powers here also keeps the shift below between 0 and 31.
    if (power > 31)
        return std::ldexp (double (mantissa), power - (kMantissaBits - 1)); // far above any rate the plug-in runs at
    // The top 32 mantissa bits are shifted until only the integer part is left. For 48000 the
    // power is 15, so they move right by 16 and give 48000 again.
    return double ((mantissa >> 32) >> (31 - power));
}

AudioFileLayout AiffFileCheck::read (juce::InputStream& source)
{
    const auto fileSize = source.getTotalLength();
    std::uint8_t header[kHeaderBytes];
    if (! AudioFileBytes::read (source, 0, header, kHeaderBytes) || ! isName (header, "FORM") ||
        ! (isName (header + 8, "AIFF") || isName (header + 8, "AIFC")))
        return AudioFileLayout::refused (Verdict::notRecognised, {});
    const auto compressed = isName (header + 8, "AIFC");

    AudioFileLayout layout;
    bool haveComm = false, haveSound = false;
    juce::int64 dataStart = 0, declaredBytes = 0;
    juce::int64 position = kHeaderBytes;

    // Each pass moves on by at least a chunk header, so the walk ends even when chunks declare a
    // length of 0.
    while (! (haveComm && haveSound) && position + kChunkHeaderBytes <= fileSize)
    {
        std::uint8_t chunk[kChunkHeaderBytes];
        if (! AudioFileBytes::read (source, position, chunk, kChunkHeaderBytes))
            break;
        const auto length = juce::int64 (juce::ByteOrder::bigEndianInt (chunk + 4));
        const auto body = position + kChunkHeaderBytes;
        const auto available = fileSize - body;

        // Tested before the overrun check on purpose: an SSND chunk may declare more than the file
        // holds, and the shortfall shows up later in heldFrames. Other chunks that overrun are
        // refused.
        if (isName (chunk, "SSND"))
        {
            std::uint8_t head[kSoundHeadBytes];
            if (length < kSoundHeadBytes || ! AudioFileBytes::read (source, body, head, kSoundHeadBytes))
                return AudioFileLayout::refused (Verdict::damaged, "its SSND chunk is too short");
            // The offset counts from the end of the 8-byte head. With a length of 108 and an
            // offset of 4, the samples start 12 bytes into the body and 96 bytes are declared.
            const auto offset = juce::int64 (juce::ByteOrder::bigEndianInt (head));
            if (offset > length - kSoundHeadBytes)
                return AudioFileLayout::refused (Verdict::damaged, "its SSND offset lies past the chunk's end");
            haveSound = true;
            dataStart = body + kSoundHeadBytes + offset;
            declaredBytes = length - kSoundHeadBytes - offset;
        }
        else if (length > available)
        {
            return AudioFileLayout::refused (
                Verdict::damaged,
                AudioFileBytes::overrunText ("\"" + AudioFileBytes::nameText (chunk) + "\" chunk",
                                             juce::uint64 (length),
                                             available));
        }
        else if (isName (chunk, "COMM"))
        {
            std::uint8_t comm[kCommCompressedBytes] = {};
            // An AIFF-C file whose COMM is too short to hold a type is read as uncompressed.
            const auto hasCompressionType = compressed && length >= kCommCompressedBytes;
            if (length < kCommBytes ||
                ! AudioFileBytes::read (source, body, comm, hasCompressionType ? kCommCompressedBytes : kCommBytes))
                return AudioFileLayout::refused (Verdict::damaged, "its COMM chunk is too short");
            layout = readComm (comm, hasCompressionType);
            if (layout.verdict != Verdict::readable)
                return layout;
            haveComm = true;
        }
        // Chunks are padded to an even length, and the pad byte is not counted in the size: a body
        // at 20 with length 5 puts the next chunk at 26.
        position = body + length + (length & 1);
    }

    if (! haveComm)
        return AudioFileLayout::refused (Verdict::damaged, "it has no COMM chunk before its samples end");
    if (! haveSound)
        return AudioFileLayout::refused (Verdict::damaged, "it has no SSND chunk");

    const auto frameBytes = layout.bytesPerFrame();
    layout.dataStart = dataStart;
    // The smaller of the two declarations counts. With 4-byte frames, 1000 frames in COMM and 3600
    // bytes in SSND give 900 declared frames; if only 2000 bytes are in the file, 500 are held.
    layout.declaredFrames = juce::jmin (layout.declaredFrames, declaredBytes / frameBytes);
    // dataStart can lie past the end of the file, because the offset was checked only against the
    // declared length; the jmax turns that into 0 frames.
    layout.heldFrames =
        juce::jmin (layout.declaredFrames, juce::jmax (juce::int64 (0), fileSize - dataStart) / frameBytes);
    return layout;
}

juce::MemoryBlock AiffFileCheck::canonicalHeader (const AudioFileLayout& layout, juce::int64 numFrames)
{
    const auto dataBytes = juce::int64 (numFrames) * layout.bytesPerFrame();
    constexpr int kCommWithNameBytes = kCommCompressedBytes + 2; // an empty, padded compression name
    // Counts everything after the FORM size field: 4 + 8 + 24 + 8 + 8 = 52 bytes plus the samples.
    // The sum must follow any change to the fields written below.
    const auto formSize =
        juce::int64 (4 + kChunkHeaderBytes + kCommWithNameBytes + kChunkHeaderBytes + kSoundHeadBytes) + dataBytes;

    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    // The framework's reader takes the size as signed; the chunks it needs
    // come first, so a size held at the largest it reads loses nothing.
    out.writeIntBigEndian (int (juce::jmin (formSize, juce::int64 (std::numeric_limits<int>::max()))));
    out.write ("AIFC", 4);

    out.write ("COMM", 4);
    out.writeIntBigEndian (kCommWithNameBytes);
    out.writeShortBigEndian (short (layout.numChannels));
    out.writeIntBigEndian (int (juce::uint32 (numFrames)));
    out.writeShortBigEndian (short (layout.bitsPerSample));
    writeExtended (out, juce::uint32 (layout.sampleRate));
    // Must mirror readComm: "twos" and "NONE" both leave as "NONE", and either spelling of the
    // float type as "fl32".
    out.write (layout.floatingPoint ? "fl32" : (layout.littleEndian ? "sowt" : "NONE"), 4);
    out.writeShort (0); // the name's length byte and its pad byte

    out.write ("SSND", 4);
    // The cast through an unsigned type keeps the bit pattern of sizes above the signed range; the
    // field holds 32 bits, so the samples plus 8 must fit in them.
    out.writeIntBigEndian (int (juce::uint32 (kSoundHeadBytes + dataBytes)));
    // Zero whatever the source file had, since the samples are expected right behind this header.
    out.writeIntBigEndian (0); // offset
    out.writeIntBigEndian (0); // block size
    return out.getMemoryBlock();
}
