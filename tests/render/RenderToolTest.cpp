// Black-box tests of larchmere-render: the built tool is run as a child
// process on files written here, and its output files are measured.

#include "RenderToolSupport.h"

#include "state/PluginState.h"

#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace larchmere::test
{
namespace
{
// The input of most tests: a few decaying noise bursts, different in each
// channel, so any channel swap, offset or gain change shows.
juce::AudioBuffer<float> burstInput (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> audio (numChannels, numSamples);
    audio.clear();
    juce::Random random (1234);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int start = channel * 300; start + 2000 < numSamples; start += 4000)
            for (int i = 0; i < 2000; ++i)
                audio.setSample (channel,
                                 start + i,
                                 0.5f * (2.0f * random.nextFloat() - 1.0f) * std::exp (-i / 400.0f));
    return audio;
}

juce::AudioBuffer<float> impulse (int numChannels, int numSamples, int at)
{
    juce::AudioBuffer<float> audio (numChannels, numSamples);
    audio.clear();
    for (int channel = 0; channel < numChannels; ++channel)
        audio.setSample (channel, at, 1.0f);
    return audio;
}

// Puts another sample rate into a WAV file's header, as a damaged or hostile
// file would carry it.
void setWavSampleRate (const juce::File& wav, juce::uint32 rate)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (wav.loadFileAsData (bytes));
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    constexpr size_t kRateOffset = 12; // from the start of the "fmt " chunk
    for (size_t i = 12; i + kRateOffset + 4 <= bytes.getSize(); ++i)
    {
        if (std::memcmp (data + i, "fmt ", 4) == 0)
        {
            for (size_t b = 0; b < 4; ++b)
                data[i + kRateOffset + b] = juce::uint8 (rate >> (8 * b));
            ASSERT_TRUE (wav.replaceWithData (bytes.getData(), bytes.getSize()));
            return;
        }
    }
    FAIL() << "no fmt chunk in " << wav.getFullPathName();
}

int loudestSample (const juce::AudioBuffer<float>& audio, int channel, int from, int to)
{
    int best = from;
    for (int i = from; i < juce::jmin (to, audio.getNumSamples()); ++i)
        if (std::abs (audio.getSample (channel, i)) > std::abs (audio.getSample (channel, best)))
            best = i;
    return best;
}
} // namespace

TEST_F (RenderToolTest, TwoRendersOfTheSameInputGiveIdenticalFiles)
{
    writeWav (file ("in.wav"), burstInput (2, 24000), 48000.0);
    for (const auto* out : { "a.wav", "b.wav" })
    {
        const auto run = runTool ({ path ("in.wav"), path (out), "--preset", "Dub Echo", "--tail", "1", "--quiet" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
    }
    juce::MemoryBlock a, b;
    ASSERT_TRUE (file ("a.wav").loadFileAsData (a));
    ASSERT_TRUE (file ("b.wav").loadFileAsData (b));
    EXPECT_GT (a.getSize(), 24000u * 2u * 3u);
    EXPECT_TRUE (a == b);
}

// Bypassed, the plug-in hands back its input; the 20 ms bypass ramp is the
// only place a difference may show. Float output makes "equal" exact.
TEST_F (RenderToolTest, BypassedRenderEqualsTheInputAfterTheRamp)
{
    const auto rate = 44100.0;
    const auto input = burstInput (2, 44100);
    writeWav (file ("in.wav"), input, rate);

    const auto run = runTool ({ path ("in.wav"),
                                path ("out.wav"),
                                "--set",
                                "masterBypass=1",
                                "--preset",
                                "Dub Echo",
                                "--bits",
                                "32f",
                                "--block",
                                "333" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto out = readWav (file ("out.wav"));
    ASSERT_EQ (out.audio.getNumChannels(), 2);
    ASSERT_GE (out.audio.getNumSamples(), input.getNumSamples());
    EXPECT_EQ (out.sampleRate, rate);
    EXPECT_EQ (out.bitsPerSample, 32u);

    const auto rampEnd = juce::roundToInt (0.020 * rate);
    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = rampEnd; i < input.getNumSamples(); ++i)
            ASSERT_EQ (out.audio.getSample (channel, i), input.getSample (channel, i))
                << "channel " << channel << " sample " << i;
        for (int i = input.getNumSamples(); i < out.audio.getNumSamples(); ++i)
            ASSERT_EQ (out.audio.getSample (channel, i), 0.0f) << "tail sample " << i;
    }
}

// The default TIME knob is 300 ms once sync is off; width 0 puts the echo on
// both channels at that time. Wow and flutter at their default move the
// tape by well under a millisecond, so 2 ms is a safe window. Mono and
// stereo, several rates and host block sizes, since the host loop must not
// shift anything. The tape's filters spread a one-sample impulse over many
// samples, so the echo's peak sits far below the 0.6 wet gain (about -30 dB
// at 96 kHz); -45 dB still tells an echo from none at all.
TEST_F (RenderToolTest, AnImpulseComesBackAtThreeHundredMilliseconds)
{
    struct Case
    {
        int channels;
        double rate;
        const char* block;
    };
    for (const auto& c : { Case { 2, 48000.0, "512" }, Case { 1, 44100.0, "64" }, Case { 2, 96000.0, "1000" } })
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels at " + juce::String (c.rate) + " Hz, block " + c.block);
        const auto at = juce::roundToInt (0.1 * c.rate);
        writeWav (file ("impulse.wav"), impulse (c.channels, juce::roundToInt (0.6 * c.rate), at), c.rate);
        const auto run = runTool ({ path ("impulse.wav"),
                                    path ("echo.wav"),
                                    "--force",
                                    "--bits",
                                    "32f",
                                    "--block",
                                    c.block,
                                    "--set",
                                    "delaySync=0",
                                    "--set",
                                    "delayWidth=0",
                                    "--tail",
                                    "0.5" });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto out = readWav (file ("echo.wav"));
        ASSERT_EQ (out.audio.getNumChannels(), c.channels);
        for (int channel = 0; channel < c.channels; ++channel)
        {
            const auto afterDirect = at + juce::roundToInt (0.05 * c.rate);
            const auto echo = loudestSample (out.audio, channel, afterDirect, out.audio.getNumSamples());
            const auto level = juce::Decibels::gainToDecibels (std::abs (out.audio.getSample (channel, echo)));
            EXPECT_GT (level, -45.0f) << "no echo on channel " << channel;
            EXPECT_NEAR ((echo - at) / c.rate, 0.300, 0.002) << "channel " << channel;
        }
    }
}

// With the echo switched off nothing rings on, so the automatic tail is
// exactly the half second of silence that ends it; a fixed tail is exact.
TEST_F (RenderToolTest, TailLengthFollowsTheOutputOrTheTailOption)
{
    const auto rate = 48000.0;
    const auto inputLength = 12000;
    writeWav (file ("in.wav"), burstInput (2, inputLength), rate);

    struct Case
    {
        juce::StringArray options;
        int expectedTail;
    };
    const Case cases[] = {
        { { "--set", "delayOn=0" }, juce::roundToInt (0.5 * rate) },
        { { "--tail", "2.25" }, juce::roundToInt (2.25 * rate) },
        { { "--tail", "0" }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.options.joinIntoString (" "));
        auto arguments = juce::StringArray { path ("in.wav"), path ("out.wav"), "--force", "--quiet" };
        arguments.addArray (c.options);
        const auto run = runTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (readWav (file ("out.wav")).audio.getNumSamples(), inputLength + c.expectedTail);
    }
}

// An echo that keeps sounding is rendered until it has died away: the file
// ends with half a second below -96 dBFS and is longer than that half second
// alone, but never longer than the plug-in's 12 s tail.
TEST_F (RenderToolTest, AutomaticTailRunsUntilTheEchoesHaveDiedAway)
{
    const auto rate = 48000.0;
    const auto inputLength = juce::roundToInt (0.2 * rate);
    writeWav (file ("in.wav"), impulse (2, inputLength, 100), rate);
    const auto run = runTool ({ path ("in.wav"), path ("out.wav"), "--preset", "Slapback", "--bits", "32f" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto out = readWav (file ("out.wav")).audio;
    const auto tail = out.getNumSamples() - inputLength;
    const auto hold = juce::roundToInt (0.5 * rate);
    EXPECT_GT (tail, hold);
    EXPECT_LE (tail, juce::roundToInt (12.0 * rate));
    const auto silence = juce::Decibels::decibelsToGain (-96.0f);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_LT (out.getMagnitude (channel, out.getNumSamples() - hold, hold), silence);
    EXPECT_GE (juce::jmax (std::abs (out.getSample (0, out.getNumSamples() - hold - 1)),
                           std::abs (out.getSample (1, out.getNumSamples() - hold - 1))),
               silence);
}

TEST_F (RenderToolTest, BadInputFailsWithAMessageAndWritesNothing)
{
    writeWav (file ("in.wav"), burstInput (2, 4800), 48000.0);
    writeWav (file ("three.wav"), burstInput (3, 4800), 48000.0);
    file ("text.wav").replaceWithText ("this is not audio");
    file ("existing.wav").replaceWithText ("keep me");
    writeWav (file ("slow.wav"), burstInput (2, 4800), 48000.0);
    setWavSampleRate (file ("slow.wav"), 4000);
    writeWav (file ("absurd.wav"), burstInput (2, 4800), 48000.0);
    setWavSampleRate (file ("absurd.wav"), 2000000000u);

    const auto in = path ("in.wav");
    const auto out = path ("out.wav");
    struct Case
    {
        juce::StringArray arguments;
        const char* message;
    };
    const Case cases[] = {
        { { path ("missing.wav"), out }, "Input file not found" },
        { { path ("text.wav"), out }, "Unsupported audio format" },
        { { path ("three.wav"), out }, "3 channels" },
        { { path ("slow.wav"), out },
          "sample rate of 4000 Hz is not supported; the plug-in runs at 8000 to 768000 Hz" },
        { { path ("absurd.wav"), out }, "is not supported; the plug-in runs at 8000 to 768000 Hz" },
        { { in, out, "--preset", "Tape Mountain" }, "Unknown preset \"Tape Mountain\"" },
        { { in, out, "--preset", "19" }, "0 to 18" },
        { { in, out, "--set", "delayTyme=3" }, "Valid IDs: delayOn, delayTime" },
        { { in, out, "--set", "delayFeedback=lots" }, "delayFeedback needs a number" },
        { { in, out, "--set", "delayTime=12" }, "takes 0 to 9" },
        { { in, out, "--set", "delayHighCut=50k" }, "1500 to 20000 Hz" },
        { { in, out, "--set", "delayMode=Sideways" }, "Tape, Ping-Pong, Reverse, Octave" },
        { { in, path ("no/such/folder/out.wav") }, "Output folder does not exist" },
        { { in, path ("existing.wav") }, "already exists" },
        { { in, path ("out.aiff") }, ".wav" },
        { { in, out, "--bits", "12" }, "16, 24 or 32f" },
        { { in, out, "--block", "0" }, "1 to 65536" },
        { { in }, "input and one output" },
    };

    const auto before = fileNames();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto run = runTool (c.arguments);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_EQ (fileNames(), before);
    }
    EXPECT_EQ (file ("existing.wav").loadFileAsString(), "keep me");
}

TEST_F (RenderToolTest, UnreadableInputFailsWithAMessage)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root can read any file";
    writeWav (file ("in.wav"), burstInput (2, 4800), 48000.0);
    ASSERT_EQ (chmod (path ("in.wav").toRawUTF8(), 0), 0);
    const auto run = runTool ({ path ("in.wav"), path ("out.wav") });
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("Couldn't read the input file")) << run.output;
    EXPECT_FALSE (file ("out.wav").exists());
}

TEST_F (RenderToolTest, ForceReplacesAnExistingOutput)
{
    writeWav (file ("in.wav"), burstInput (1, 4800), 22050.0);
    file ("out.wav").replaceWithText ("old");
    const auto run = runTool ({ path ("in.wav"), path ("out.wav"), "--force", "--tail", "0", "--bits", "16" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = readWav (file ("out.wav"));
    EXPECT_EQ (out.audio.getNumSamples(), 4800);
    EXPECT_EQ (out.sampleRate, 22050.0);
    EXPECT_EQ (out.bitsPerSample, 16u);
    EXPECT_EQ (fileNames(), juce::StringArray ({ "in.wav", "out.wav" }));
}

// A symbolic link at the output's name is replaced by the render; the file it
// pointed to keeps its contents.
TEST_F (RenderToolTest, ForceReplacesALinkAtTheOutputNameWithoutWritingThroughIt)
{
    writeWav (file ("in.wav"), burstInput (1, 4800), 22050.0);
    file ("victim.txt").replaceWithText ("the user's own file");
    ASSERT_EQ (symlink (path ("victim.txt").toRawUTF8(), path ("out.wav").toRawUTF8()), 0);

    const auto run = runTool ({ path ("in.wav"), path ("out.wav"), "--force", "--tail", "0" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_FALSE (file ("out.wav").isSymbolicLink());
    EXPECT_EQ (readWav (file ("out.wav")).audio.getNumSamples(), 4800);
    EXPECT_EQ (file ("victim.txt").loadFileAsString(), "the user's own file");
    EXPECT_EQ (fileNames(), juce::StringArray ({ "in.wav", "out.wav", "victim.txt" }));
}

// Any of the three input formats, and the summary line a log sees.
TEST_F (RenderToolTest, ReadsAiffAndFlacAndReportsOneSummaryLine)
{
    const auto input = burstInput (2, 9600);
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    writeAudio (aiff, file ("in.aiff"), input, 48000.0, 24);
    writeAudio (flac, file ("in.flac"), input, 48000.0, 24);
    for (const auto* name : { "in.aiff", "in.flac" })
    {
        SCOPED_TRACE (name);
        const auto run = runTool ({ path (name), path ("out.wav"), "--force", "--tail", "0.5", "--preset", "3" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.startsWith ("Rendered " + juce::String (name) + " -> ")) << run.output;
        EXPECT_TRUE (run.output.contains ("preset Quarter Echo")) << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line when not on a terminal";
        EXPECT_EQ (readWav (file ("out.wav")).audio.getNumSamples(), 9600 + 24000);
    }
}

// Digital silence out says so, instead of a level at the floor of the dB scale.
TEST_F (RenderToolTest, SummaryCallsASilentResultSilent)
{
    juce::AudioBuffer<float> zeros (2, 4800);
    zeros.clear();
    writeWav (file ("in.wav"), zeros, 48000.0);
    const auto run = runTool ({ path ("in.wav"), path ("out.wav"), "--set", "masterBypass=1", "--tail", "0" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains (", silent, ")) << run.output;
    EXPECT_FALSE (run.output.contains ("dBFS")) << run.output;
}

// A preset file written as the preset bar writes it: full parameter state.
// Mix 0 and output -6 dB make the result a plain level change of the input.
TEST_F (RenderToolTest, PresetFileIsAppliedAsThePresetBarWould)
{
    auto processor = makeProcessor();
    setPlainValue (*processor, "delayMix", 0.0f);
    setPlainValue (*processor, "outputGain", -6.0f);
    juce::XmlElement root ("LarchmerePreset");
    root.setAttribute ("product", LarchmereEffectsAudioProcessor::productName);
    root.setAttribute ("name", "Quiet Dry");
    root.addChildElement (createStateXml (processor->parameters, currentStateVersion).release());
    ASSERT_TRUE (root.writeTo (file ("Quiet Dry.larchmere-preset")));

    const auto input = burstInput (2, 48000);
    writeWav (file ("in.wav"), input, 48000.0);
    const auto run = runTool ({ path ("in.wav"),
                                path ("out.wav"),
                                "--preset",
                                path ("Quiet Dry.larchmere-preset"),
                                "--bits",
                                "32f",
                                "--tail",
                                "0" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("preset Quiet Dry")) << run.output;

    // After the 30 ms level ramp the output is the input at -6 dB; float
    // rounding in the gain stage stays far below 1e-4 of full scale.
    const auto out = readWav (file ("out.wav")).audio;
    const auto gain = juce::Decibels::decibelsToGain (-6.0f);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 1440; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (out.getSample (channel, i), gain * input.getSample (channel, i), 1.0e-4f) << "sample " << i;

    file ("broken.larchmere-preset").replaceWithText ("<LarchmerePreset product=\"Someone Else\"/>");
    const auto refused = runTool ({ path ("in.wav"), path ("out2.wav"), "--preset", path ("broken.larchmere-preset") });
    EXPECT_NE (refused.exitCode, 0);
    EXPECT_TRUE (refused.output.contains ("Couldn't load the preset file")) << refused.output;
    EXPECT_FALSE (file ("out2.wav").exists());
}

// A preset path naming something that is not a regular file used to leave
// the tool waiting for good (a FIFO waits for a writer, /dev/zero never
// ends); were that to come back, this test would hang until ctest gives up.
TEST_F (RenderToolTest, PresetThatIsNotARegularFileFailsAtOnceWithAMessage)
{
    writeWav (file ("in.wav"), burstInput (1, 4800), 48000.0);
    ASSERT_EQ (mkfifo (path ("fifo.larchmere-preset").toRawUTF8(), 0600), 0);
    ASSERT_EQ (symlink ("/dev/zero", path ("zero.larchmere-preset").toRawUTF8()), 0);
    ASSERT_TRUE (file ("folder.larchmere-preset").createDirectory());

    for (const auto* name : { "fifo.larchmere-preset", "zero.larchmere-preset", "folder.larchmere-preset" })
    {
        SCOPED_TRACE (name);
        const auto run = runTool ({ path ("in.wav"), path ("out.wav"), "--preset", path (name) });
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.contains ("Not a preset file: " + path (name) + " is not a regular file."))
            << run.output;
        EXPECT_FALSE (file ("out.wav").exists());
    }
}

// Stopped half-way (Ctrl-C or a plain kill), the tool removes its temporary file
// and leaves nothing under the output's name.
TEST_F (RenderToolTest, InterruptedRenderLeavesNoOutput)
{
    // Twenty minutes at 8 kHz in one-sample blocks: far too long to finish
    // before the signal arrives.
    juce::AudioBuffer<float> silence (1, 8000 * 60 * 20);
    silence.clear();
    writeWav (file ("long.wav"), silence, 8000.0, 16);
    // The shell waits at most kPolls x 10 ms for the temporary file to show
    // before it gives up and says so.
    constexpr int kPolls = 3000;
    const auto script =
        quotedForShell (toolCommand ({ path ("long.wav"), path ("out.wav"), "--block", "1", "--quiet" })) +
        " & pid=$!; polls=0; until ls -a \"" + folder.getFullPathName() +
        "\" | grep -q partial; do polls=$((polls + 1)); if [ $polls -ge " + juce::String (kPolls) +
        " ]; then echo \"no partial file after $polls polls\"; kill -KILL $pid; exit 1; fi;" +
        " sleep 0.01; done; kill -TERM $pid; wait $pid; echo \"exit=$?\"";
    const auto shell = runShell (script, kToolBoundMs);
    const auto& output = shell.output;
    ASSERT_TRUE (shell.finishedInTime) << output;
    EXPECT_TRUE (output.contains ("exit=143")) << output; // 128 + SIGTERM, as shells report it
    EXPECT_TRUE (output.contains ("Interrupted")) << output;
    EXPECT_EQ (fileNames(), juce::StringArray ({ "long.wav" }));
}

TEST_F (RenderToolTest, DemoWritesAPictureAndARenderForEachPreset)
{
    // The tail is capped to keep this quick; tails have a test of their own.
    const auto run = runTool ({ "--demo", path ("demo"), "--quiet", "--tail", "1" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto index = file ("demo/index.md").loadFileAsString();
    for (const auto* stem :
         { "01-slapback", "02-dub-echo", "03-ping-pong-eighths", "04-reverse-swell", "05-octave-shimmer" })
    {
        SCOPED_TRACE (stem);
        const auto wav = readWav (file ("demo/" + juce::String (stem) + ".wav"));
        EXPECT_EQ (wav.audio.getNumChannels(), 2);
        EXPECT_EQ (wav.sampleRate, 48000.0);
        EXPECT_GT (wav.audio.getMagnitude (0, wav.audio.getNumSamples()), 0.1f);

        const auto picture = juce::ImageFileFormat::loadFrom (file ("demo/" + juce::String (stem) + ".png"));
        EXPECT_TRUE (picture.isValid());
        EXPECT_TRUE (index.contains (juce::String (stem) + ".png"));
    }
    EXPECT_TRUE (file ("demo/00-dry-phrase.wav").existsAsFile());

    // A second run replaces the demo's own files instead of refusing.
    EXPECT_EQ (runTool ({ "--demo", path ("demo"), "--quiet", "--tail", "0" }).exitCode, 0);
}

TEST_F (RenderToolTest, ScreenshotWritesTheEditorAtEachWindowSize)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (ctest runs under xvfb-run)";

    // A link planted at a picture's name is replaced, and the file it
    // points to is left as it was.
    ASSERT_TRUE (file ("shots").createDirectory());
    file ("victim.txt").replaceWithText ("the user's own file");
    ASSERT_EQ (symlink (path ("victim.txt").toRawUTF8(), path ("shots/editor-125.png").toRawUTF8()), 0);

    const auto run = runTool ({ "--screenshot", path ("shots"), "--preset", "Dub Echo", "--set", "delaySync=1", "-q" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (file ("victim.txt").loadFileAsString(), "the user's own file");
    EXPECT_FALSE (file ("shots/editor-125.png").isSymbolicLink());
    EXPECT_EQ (file ("shots").findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 3);

    struct Expected
    {
        const char* name;
        int width, height;
    };
    for (const auto& expected : { Expected { "editor-100.png", 1200, 580 },
                                  Expected { "editor-125.png", 1500, 726 },
                                  Expected { "editor-150.png", 1800, 871 } })
    {
        SCOPED_TRACE (expected.name);
        const auto picture = juce::ImageFileFormat::loadFrom (file ("shots/" + juce::String (expected.name)));
        ASSERT_TRUE (picture.isValid());
        EXPECT_EQ (picture.getWidth(), expected.width);
        EXPECT_EQ (picture.getHeight(), expected.height);

        // The preset bar's near-black strip on top, the lit faceplate below.
        const auto scale = float (expected.width) / 1600.0f;
        EXPECT_LT (picture.getPixelAt (juce::roundToInt (20 * scale), juce::roundToInt (10 * scale)).getBrightness(),
                   0.1f);
        float brightest = 0.0f;
        for (int y = picture.getHeight() / 10; y < picture.getHeight(); y += 5)
            for (int x = 0; x < picture.getWidth(); x += 5)
                brightest = juce::jmax (brightest, picture.getPixelAt (x, y).getBrightness());
        EXPECT_GT (brightest, 0.5f);
    }

    const auto refused = runTool ({ "--screenshot", path ("refused"), "--set", "delayMode=Sideways" });
    EXPECT_EQ (refused.exitCode, 2) << refused.output;
    EXPECT_FALSE (file ("refused/editor-100.png").exists());
}
} // namespace larchmere::test
