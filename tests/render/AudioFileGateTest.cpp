// Audio files that lie about themselves, through the built larchmere-render:
// metadata the framework's reader would choke on, format fields made to
// crash it, chunk lengths that run past the end, recordings cut short, and
// inputs that are not files at all. Each must end within a bound with the
// exit code and message its row names. The files are built here byte by
// byte, so each row shows the one lie it tells.

#include "RenderToolSupport.h"

#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace larchmere::test
{
namespace
{
constexpr int kRate = 48000;
constexpr int kTenSecondsFrames = 10 * kRate;
constexpr int kTenthFrames = kRate / 10;

// Far longer than any row needs; a file that hangs the tool or makes it
// render hours of silence is killed here and fails its row.
constexpr int kRowTimeoutMs = 20000;

using Bytes = juce::MemoryOutputStream;

void name (Bytes& out, const char* fourCharacters)
{
    out.write (fourCharacters, 4);
}

enum class Order
{
    riff,
    aiff
};

// A chunk: its name, the length it declares (little-endian in RIFF,
// big-endian in AIFF), and the body it really has.
void chunk (Bytes& out,
            const char* chunkName,
            juce::uint32 declaredLength,
            const juce::MemoryBlock& body,
            Order order = Order::riff)
{
    name (out, chunkName);
    if (order == Order::riff)
        out.writeInt (int (declaredLength));
    else
        out.writeIntBigEndian (int (declaredLength));
    out << body;
    if ((body.getSize() & 1) != 0)
        out.writeByte (0);
}

void chunk (Bytes& out, const char* chunkName, const juce::MemoryBlock& body)
{
    chunk (out, chunkName, juce::uint32 (body.getSize()), body);
}

juce::MemoryBlock text (const juce::String& s)
{
    return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8());
}

struct Format
{
    int channels = 1;
    juce::uint32 rate = kRate;
    int bits = 16;
    juce::uint32 byteRate = 0; // 0: worked out from the others
};

juce::MemoryBlock fmtBody (const Format& f)
{
    Bytes out;
    const auto blockAlign = f.channels * f.bits / 8;
    out.writeShort (1); // PCM
    out.writeShort (short (f.channels));
    out.writeInt (int (f.rate));
    out.writeInt (int (f.byteRate != 0 ? f.byteRate : f.rate * juce::uint32 (blockAlign)));
    out.writeShort (short (blockAlign));
    out.writeShort (short (f.bits));
    return out.getMemoryBlock();
}

// `frames` frames of a quiet ramp, different in every sample, so a render
// of them is never digital silence.
juce::MemoryBlock samples16 (int frames, int channels = 1)
{
    Bytes out;
    for (int i = 0; i < frames * channels; ++i)
        out.writeShort (short ((i % 2000) - 1000));
    return out.getMemoryBlock();
}

// A RIFF (or RF64) file from the chunks in `body`; the size field is the true one.
juce::MemoryBlock riff (const juce::MemoryBlock& body, const char* form = "RIFF")
{
    Bytes out;
    name (out, form);
    out.writeInt (std::strcmp (form, "RIFF") == 0 ? int (body.getSize() + 4) : -1);
    name (out, "WAVE");
    out << body;
    return out.getMemoryBlock();
}

juce::MemoryBlock wavWith (const juce::MemoryBlock& chunksBeforeData, juce::uint32 declaredData, int heldFrames)
{
    Bytes body;
    body << chunksBeforeData;
    chunk (body, "fmt ", fmtBody ({}));
    chunk (body, "data", declaredData, samples16 (heldFrames));
    return riff (body.getMemoryBlock());
}

juce::MemoryBlock wavWithMetadata (const juce::String& ixml)
{
    Bytes before;
    chunk (before, "iXML", text (ixml));
    return wavWith (before.getMemoryBlock(), kTenthFrames * 2, kTenthFrames);
}

juce::MemoryBlock rf64 (juce::uint64 declaredDataBytes, int heldFrames)
{
    Bytes rest;
    chunk (rest, "fmt ", fmtBody ({}));
    chunk (rest, "data", 0xffffffff, samples16 (heldFrames));
    constexpr int kDs64Chunk = 8 + 28;
    Bytes ds64;
    ds64.writeInt64 (juce::int64 (4 + kDs64Chunk + rest.getDataSize())); // the RIFF size: true
    ds64.writeInt64 (juce::int64 (declaredDataBytes));                   // the data size
    ds64.writeInt64 (juce::int64 (declaredDataBytes / 2));               // the sample count
    ds64.writeInt (0);                                                   // no table
    Bytes body;
    chunk (body, "ds64", ds64.getMemoryBlock());
    body << rest.getMemoryBlock();
    return riff (body.getMemoryBlock(), "RF64");
}

// 48 kHz as an 80-bit extended float, or a rate of about 10^300 Hz.
juce::MemoryBlock extendedRate (bool absurd)
{
    Bytes out;
    out.writeShortBigEndian (short (absurd ? 0x43e4 : 0x400e));
    out.writeInt64BigEndian (absurd ? juce::int64 (0x8000000000000000ull) : juce::int64 (0xbb80000000000000ull));
    return out.getMemoryBlock();
}

juce::MemoryBlock aiff (juce::uint32 declaredFrames,
                        int heldFrames,
                        bool absurdRate = false,
                        const juce::MemoryBlock& chunkBeforeComm = {})
{
    Bytes comm;
    comm.writeShortBigEndian (1);
    comm.writeIntBigEndian (int (declaredFrames));
    comm.writeShortBigEndian (16);
    comm << extendedRate (absurdRate);

    Bytes sound;
    sound.writeIntBigEndian (0); // offset
    sound.writeIntBigEndian (0); // block size
    for (int i = 0; i < heldFrames; ++i)
        sound.writeShortBigEndian (short ((i % 2000) - 1000));

    Bytes body;
    name (body, "AIFF");
    body << chunkBeforeComm;
    chunk (body, "COMM", juce::uint32 (comm.getDataSize()), comm.getMemoryBlock(), Order::aiff);
    chunk (body, "SSND", 8 + declaredFrames * 2, sound.getMemoryBlock(), Order::aiff);

    Bytes out;
    name (out, "FORM");
    out.writeIntBigEndian (int (body.getDataSize()));
    out << body.getMemoryBlock();
    return out.getMemoryBlock();
}

juce::MemoryBlock lyingAiffChunk()
{
    Bytes out;
    chunk (out, "ANNO", 0x7ffffff0, text ("recorded on a Tuesday"), Order::aiff);
    return out.getMemoryBlock();
}

// Ten seconds encoded, and only the first hundredth of the file kept.
juce::MemoryBlock cutShortFlac()
{
    juce::AudioBuffer<float> audio (1, kTenSecondsFrames);
    juce::Random random (7);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
    // The writer completes the file (STREAMINFO's count included) only as
    // it is destroyed, and destroys its stream with it; the block outlives both.
    juce::MemoryBlock whole;
    juce::FlacAudioFormat flac;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (
            flac.createWriterFor (new juce::MemoryOutputStream (whole, false), kRate, 1, 16, {}, 0));
        EXPECT_NE (writer, nullptr);
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    whole.setSize (whole.getSize() / 100);
    return whole;
}

class AudioFileGateTest : public RenderToolTest
{
protected:
    void write (const juce::String& fileName, const juce::MemoryBlock& bytes)
    {
        ASSERT_TRUE (file (fileName).replaceWithData (bytes.getData(), bytes.getSize()));
    }
};
} // namespace

TEST_F (AudioFileGateTest, HostileInputsEndInTimeWithTheirExitCodeAndMessage)
{
    write ("pi.wav", wavWithMetadata ("<a><?p?>x</a>"));
    write ("deep.wav", wavWithMetadata (juce::String::repeatedString ("<a>", 300000)));

    // The format fields that made the reader divide INT_MIN by -1.
    Bytes division;
    chunk (division, "fmt ", fmtBody ({ 1, 0xffffffff, 72, 0x80000000 }));
    chunk (division, "data", samples16 (kTenthFrames));
    write ("division.wav", riff (division.getMemoryBlock()));

    Bytes bext;
    chunk (bext, "bext", 0x7fffffff, text (juce::String::repeatedString ("field recorder ", 40)));
    write ("bext.wav", wavWith (bext.getMemoryBlock(), kTenthFrames * 2, kTenthFrames));

    Bytes lyingFormat;
    chunk (lyingFormat, "fmt ", 0xffffff00, fmtBody ({}));
    write ("lying-fmt.wav", riff (lyingFormat.getMemoryBlock()));

    write ("4gb.wav", wavWith ({}, 0xffffffff, 0));
    write ("cut.wav", wavWith ({}, kTenSecondsFrames * 2, kTenthFrames));
    write ("cut.aiff", aiff (kTenSecondsFrames, kTenthFrames));
    write ("lying.aiff", aiff (kTenthFrames, kTenthFrames, false, lyingAiffChunk()));
    write ("rate.aiff", aiff (kTenthFrames, kTenthFrames, true));
    write ("cut-rf64.wav", rf64 (juce::uint64 (kTenSecondsFrames) * 2, kTenthFrames));
    write ("huge-rf64.wav", rf64 (juce::uint64 (1) << 62, 0));
    write ("cut.flac", cutShortFlac());
    ASSERT_EQ (mkfifo (path ("fifo.wav").toRawUTF8(), 0600), 0);

    constexpr int kRefused = 1;
    struct Case
    {
        const char* input;
        int exitCode;
        const char* message;
        int outputFrames; // with --tail 0; -1: no output file
    };
    const Case cases[] = {
        { "pi.wav", 0, "Rendered pi.wav", kTenthFrames },
        { "deep.wav", 0, "Rendered deep.wav", kTenthFrames },
        { "division.wav", kRefused, "WAV format 0x0001 with 72 bits per sample", -1 },
        { "bext.wav", kRefused, "(its \"bext\" chunk claims 2147483647 bytes", -1 },
        { "lying-fmt.wav", kRefused, "(its \"fmt \" chunk claims 4294967040 bytes, but only 16 follow)", -1 },
        { "4gb.wav",
          kRefused,
          "4gb.wav ends after 0.00 s of the 44739.24 s its header declares; there is nothing",
          -1 },
        { "cut.wav",
          0,
          "cut.wav ends after 0.10 s of the 10.00 s its header declares; rendering 0.10 s",
          kTenthFrames },
        { "cut.aiff",
          0,
          "cut.aiff ends after 0.10 s of the 10.00 s its header declares; rendering 0.10 s",
          kTenthFrames },
        { "lying.aiff", kRefused, "(its \"ANNO\" chunk claims 2147483632 bytes", -1 },
        { "rate.aiff", kRefused, "Hz is not supported; the plug-in runs at 8000 to 768000 Hz", -1 },
        { "cut-rf64.wav", 0, "ends after 0.10 s of the 10.00 s its header declares; rendering 0.10 s", kTenthFrames },
        { "huge-rf64.wav", kRefused, "ends after 0.00 s of the", -1 },
        { "cut.flac", 0, "cut.flac ends after 0.", -1 },
        { "fifo.wav", kRefused, "The input is not a regular file (a FIFO, device or socket)", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        file ("out.wav").deleteFile();
        const auto run = runToolWithin ({ path (c.input), path ("out.wav"), "--tail", "0" }, kRowTimeoutMs);
        EXPECT_TRUE (run.finishedInTime) << run.output;
        if (! run.finishedInTime)
            continue;
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        if (c.exitCode != 0)
        {
            EXPECT_FALSE (file ("out.wav").exists());
            continue;
        }
        if (! file ("out.wav").existsAsFile())
        {
            ADD_FAILURE() << "no output: " << run.output;
            continue;
        }
        // The summary states what was rendered, not what the header promised.
        const auto rendered = readWav (file ("out.wav")).audio.getNumSamples();
        EXPECT_TRUE (
            run.output.contains ("mono 48000 Hz, " + juce::String (rendered / double (kRate), 2) + " s + 0.00 s tail"))
            << run.output;
        if (c.outputFrames >= 0)
        {
            EXPECT_EQ (rendered, c.outputFrames);
        }
        EXPECT_LT (rendered, kTenSecondsFrames) << "padded to the declared length";
    }
}

// A recorder's file with real BWF and iXML metadata renders to the very same
// bytes as the same samples in a plain file: the metadata is skipped, never
// read, and never changes what is heard.
TEST_F (AudioFileGateTest, RealMetadataDoesNotChangeTheRender)
{
    juce::AudioBuffer<float> audio (2, kRate / 2);
    juce::Random random (11);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f) * std::exp (-(i % 6000) / 900.0f));
    writeWav (file ("plain.wav"), audio, kRate, 24);

    // The plain file's chunks with "bext" in front, as broadcast WAV puts
    // it, and "iXML" behind the samples, as field recorders put it.
    juce::MemoryBlock plain;
    ASSERT_TRUE (file ("plain.wav").loadFileAsData (plain));
    const auto bextBody = [&]
    {
        Bytes out;
        auto fixed = [&] (const juce::String& s, size_t size)
        {
            juce::MemoryBlock field (size, true);
            field.copyFrom (s.toRawUTF8(), 0, juce::jmin (size, s.getNumBytesAsUTF8()));
            out << field;
        };
        fixed ("Scene 12 take 3", 256);
        fixed ("Field recorder", 32);
        fixed ("FR-0001", 32);
        fixed ("2026-12-14", 10);
        fixed ("19:48:06", 8);
        out.writeInt64 (0); // time reference
        out.writeShort (1); // version
        out << juce::MemoryBlock (64 + 190, true);
        fixed ("A=PCM,F=48000,W=24,M=stereo,T=field", 38);
        return out.getMemoryBlock();
    }();
    const auto ixml = text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><BWFXML><IXML_VERSION>2.10</IXML_VERSION>"
                            "<PROJECT>Larchmere</PROJECT><SCENE>12</SCENE><TAKE>3</TAKE><NOTE>wind &amp; "
                            "rain</NOTE><TRACK_LIST><TRACK_COUNT>2</TRACK_COUNT></TRACK_LIST></BWFXML>");
    Bytes body;
    chunk (body, "bext", bextBody);
    body.write (static_cast<const char*> (plain.getData()) + 12, plain.getSize() - 12);
    chunk (body, "iXML", ixml);
    write ("recorder.wav", riff (body.getMemoryBlock()));

    for (const juce::String stem : { "plain", "recorder" })
    {
        const auto run =
            runToolWithin ({ path (stem + ".wav"), path (stem + "-out.wav"), "--preset", "Dub Echo", "--quiet" },
                           60000);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.isEmpty()) << run.output;
    }
    juce::MemoryBlock plainOut, recorderOut;
    ASSERT_TRUE (file ("plain-out.wav").loadFileAsData (plainOut));
    ASSERT_TRUE (file ("recorder-out.wav").loadFileAsData (recorderOut));
    EXPECT_GT (plainOut.getSize(), size_t (kRate / 2 * 2 * 3));
    EXPECT_TRUE (plainOut == recorderOut);
}

// With its working directory removed, the tool has nowhere to resolve a
// relative name; it says so instead of resolving it under "/".
TEST_F (AudioFileGateTest, RelativeNamesInARemovedFolderAreRefused)
{
    juce::AudioBuffer<float> silence (1, 4800);
    silence.clear();
    writeWav (file ("in.wav"), silence, kRate);
    struct Case
    {
        juce::String arguments;
        int exitCode;
    };
    const Case cases[] = {
        { "in.wav \"" + path ("out.wav") + "\"", 1 },
        { "\"" + path ("in.wav") + "\" out.wav", 1 },
        { "\"" + path ("in.wav") + "\" \"" + path ("out.wav") + "\" --force", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        const auto script = "mkdir gone && cd gone && rmdir ../gone && exec " + quotedForShell (toolCommand()) + " " +
                            c.arguments + " --tail 0 --quiet";
        const auto shell = runShell ("cd \"" + folder.getFullPathName() + "\" && " + script, kToolBoundMs);
        const auto& output = shell.output;
        ASSERT_TRUE (shell.finishedInTime) << "still running after " << kToolBoundMs / 1000 << " s: " << output;
        if (c.exitCode == 0)
        {
            EXPECT_EQ (shell.exitCode, 0) << output;
            EXPECT_TRUE (file ("out.wav").existsAsFile());
        }
        else
        {
            EXPECT_NE (shell.exitCode, 0) << output;
            EXPECT_TRUE (output.contains ("The current folder no longer exists; give absolute paths.")) << output;
        }
    }
    EXPECT_FALSE (juce::File ("/out.wav").exists());
    EXPECT_FALSE (juce::File ("/in.wav").exists());
}
} // namespace larchmere::test
