// Writes the figures users look at: docs/performance.md and the picture it
// shows, docs/performance-blocks.png. A host drops out on its slowest
// callback, not its average, so per mode the table gives the median and the
// slowest block at 32-, 64- and 512-sample blocks and 44.1, 48, 96 and
// 192 kHz, with what one instance costs of a core; then the slowest block of
// every mode switch against the median of the costlier mode, and the block
// times of a run that switches modes every 1.5 s. Run it again, on a quiet
// machine, whenever the engine's cost changes, and commit both files.
//
// Usage: bench_PerformanceReport [docs folder, default the checkout's docs/]

#include "BlockTiming.h"
#include "DocSection.h"

#include "editor/FaceplateLookAndFeel.h"
#include "state/ParameterLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdio>

namespace
{
using namespace larchmere::bench;

// main nests the two lists, so they give 4 x 3 = 12 settings, in the order the table rows appear.
// Another rate or block size adds full runs in every mode, not just a row.
constexpr std::array<double, 4> kRates { 44100.0, 48000.0, 96000.0, 192000.0 };
constexpr std::array<int, 3> kBlockSizes { 32, 64, 512 };
// Indexes SettingFigures::modes, so it has to follow the mode numbering that setMode takes and
// stay below kNumModes.
constexpr int kOctave = 3;

// Long enough for the tape to fill and the octave shifter's frames to run.
constexpr double kWarmUpSeconds = 1.0;
constexpr double kSteadySeconds = 3.0;
// Every repeat pays for its own warm-up: one switching figure costs 5 x (1 + 6 x 1.5) = 50 s of
// audio for each setting.
constexpr int kRepeats = 5;

// The run with switches, in the order a user might try the modes.
constexpr std::array<int, 6> kSwitchOrder { 0, 3, 2, 1, 3, 0 };
constexpr double kSwitchEverySeconds = 1.5;
// A switch fades out for 10 ms, clears the tape and fades in for 10 ms; its
// blocks are those, and one more.
constexpr double kSwitchStretchSeconds = 0.02;

// The settings the picture shows: the smallest blocks, at the usual rate and
// at the highest.
struct Setting
{
    double rate;
    int blockSize;
};
// Each entry has to equal a pair from kRates and kBlockSizes exactly. writePicture looks the pair
// up among the measured settings, and one that was not measured simply gets no panel.
constexpr std::array<Setting, 2> kPictured { Setting { 48000.0, 32 }, Setting { 192000.0, 64 } };

const char* const kTableName = "performance.md";
const char* const kPictureName = "performance-blocks.png";

double blockMicroseconds (const Setting& s)
{
    // The time a host has for one block: 32 samples at 48 kHz last 666.7 us, 64 samples at 192 kHz
    // last 333.3 us.
    return 1.0e6 * s.blockSize / s.rate;
}

// A fresh instance on the default preset in the given mode, warmed up.
struct WarmRunner : Runner
{
    WarmRunner (const Setting& s, int mode, const juce::AudioBuffer<float>& music) : Runner (s.blockSize)
    {
        processor.setRateAndBufferSizeDetails (s.rate, s.blockSize);
        processor.presetManager.applyFactory (0);
        // The mode goes in after the preset, which brings a delay mode of its own. Both come
        // before prepareToPlay and the warm-up, so the timed blocks start with the tape already
        // filled in the wanted mode.
        setMode (processor, mode);
        processor.prepareToPlay (s.rate, s.blockSize);
        process (music, kWarmUpSeconds, s.rate);
    }
};

// Every block's time, block by block the fastest of kRepeats identical runs.
template <typename OneRun>
std::vector<double> fastestOfRepeats (OneRun&& oneRun)
{
    // The first run supplies the list and the other four are merged into it position by position,
    // so every run must return the same number of blocks over the same audio. A block timed at 12,
    // 9, 30, 10 and 11 us ends as 9: a single interruption disappears, while a block that is slow
    // in all five runs stays slow.
    auto times = oneRun();
    for (int r = 1; r < kRepeats; ++r)
        keepFastest (times, oneRun());
    return times;
}

std::vector<double> timeSteady (const Setting& s, int mode, const juce::AudioBuffer<float>& music)
{
    // Whole blocks only: 3 s at 44.1 kHz is 132300 samples, which makes 258 blocks of 512 and
    // drops the remainder.
    const auto blocks = int (kSteadySeconds * s.rate) / s.blockSize;
    return fastestOfRepeats (
        [&]
        {
            // A new instance per repeat, because block b is comparable between runs only if each
            // run starts from the same state and the same place in the music.
            WarmRunner runner (s, mode, music);
            std::vector<double> times;
            for (int b = 0; b < blocks; ++b)
                times.push_back (runner.timeOneBlock (music));
            return times;
        });
}

// Blocks spent in each entry of kSwitchOrder, rounded down: 1.5 s at 48 kHz is 72000 samples, or
// 2250 blocks of 32. timeSwitching, measureSwitches and drawPanel all rely on this one count to
// agree that entry i starts at block i x perMode.
int blocksPerMode (const Setting& s)
{
    return int (kSwitchEverySeconds * s.rate) / s.blockSize;
}

std::vector<double> timeSwitching (const Setting& s, const juce::AudioBuffer<float>& music)
{
    const auto perMode = blocksPerMode (s);
    return fastestOfRepeats (
        [&]
        {
            // Warmed up in the first mode of the order, so the first pass of the loop changes
            // nothing and the first real switch comes with the second entry.
            WarmRunner runner (s, kSwitchOrder.front(), music);
            std::vector<double> times;
            for (const auto mode : kSwitchOrder)
            {
                // Called between timed blocks, so the call itself is not in the figures; what the
                // processor does about the change shows in the blocks that follow.
                setMode (runner.processor, mode);
                for (int b = 0; b < perMode; ++b)
                    times.push_back (runner.timeOneBlock (music));
            }
            return times;
        });
}

struct ModeFigures
{
    // The times are in microseconds; coreShare is a fraction, so 0.03 is printed as 3 %.
    double median = 0.0, slowest = 0.0, coreShare = 0.0;
};

struct SettingFigures
{
    Setting setting;
    std::array<ModeFigures, kNumModes> modes;
    double worstSwitch = 0.0;      // microseconds
    double worstSwitchRatio = 0.0; // against the costlier mode's median
    // Block times in playing order, the same number for each entry of kSwitchOrder. The position
    // in this list is the only record of which mode a block belongs to.
    std::vector<double> switching;
};

ModeFigures summarise (const Setting& s, const std::vector<double>& times)
{
    auto sum = 0.0;
    for (const auto t : times)
        sum += t;
    // The mean, unlike the median, counts the slow blocks in proportion, which is what a share of
    // a core needs. A mean of 20 us against the 666.7 us of a 32-sample block at 48 kHz gives
    // 0.03.
    const auto mean = times.empty() ? 0.0 : sum / double (times.size());
    return { median (times), largest (times), mean / blockMicroseconds (s) };
}

// Needs the steady medians and the switching run to be in figures already, and fills in the two
// worst-switch fields.
void measureSwitches (SettingFigures& figures)
{
    const auto perMode = blocksPerMode (figures.setting);
    // Rounded up, plus one block: at 48 kHz and 32 samples 960 / 32 = 30, so 31 blocks; at 44.1
    // kHz and 512 samples 882 / 512 = 1.7, so 2 + 1 = 3.
    const auto stretch = int (std::ceil (kSwitchStretchSeconds * figures.setting.rate / figures.setting.blockSize)) + 1;
    // Starts at 1 because entry 0 is the mode the run was warmed up in, with no switch before it.
    for (size_t i = 1; i < kSwitchOrder.size(); ++i)
    {
        const auto from = size_t (i) * size_t (perMode);
        const auto end = std::min (figures.switching.size(), from + size_t (stretch));
        const auto slowest =
            *std::max_element (figures.switching.begin() + long (from), figures.switching.begin() + long (end));
        // Measuring against the costlier mode keeps an ordinary move to an expensive mode from
        // looking like a spike. With medians of 10 and 40 us and a slowest block of 50 us the
        // ratio is 1.25, not 5.
        const auto costlier = std::max (figures.modes[size_t (kSwitchOrder[i - 1])].median,
                                        figures.modes[size_t (kSwitchOrder[i])].median);
        // The two maxima are kept apart, so the longest block and the highest ratio may come from
        // different switches.
        figures.worstSwitch = std::max (figures.worstSwitch, slowest);
        figures.worstSwitchRatio = std::max (figures.worstSwitchRatio, slowest / costlier);
    }
}

SettingFigures measureSetting (const Setting& s, const juce::AudioBuffer<float>& music)
{
    SettingFigures figures { s, {}, 0.0, 0.0, {} };
    for (int mode = 0; mode < kNumModes; ++mode)
        figures.modes[size_t (mode)] = summarise (s, timeSteady (s, mode, music));
    figures.switching = timeSwitching (s, music);
    measureSwitches (figures);
    std::printf ("%5.1f kHz, %3d-sample blocks: octave median %.1f us, slowest %.1f us; worst switch %.2fx\n",
                 s.rate / 1000.0,
                 s.blockSize,
                 figures.modes[kOctave].median,
                 figures.modes[kOctave].slowest,
                 figures.worstSwitchRatio);
    std::fflush (stdout);
    return figures;
}

juce::String rateText (double rate)
{
    // 44100 rounds to 44000, which differs, so it keeps one decimal as "44.1 kHz"; 48000 comes
    // back unchanged and reads "48 kHz".
    const bool wholeKilohertz = juce::exactlyEqual (rate, std::round (rate / 1000.0) * 1000.0);
    return juce::String (rate / 1000.0, wholeKilohertz ? 0 : 1) + " kHz";
}

juce::String number (double value, int decimals = 1)
{
    return juce::String (value, decimals);
}

juce::String modeHeader()
{
    // Both lines grow by one cell per mode, so the rule always has as many columns as the header.
    // Rows must add their cells in the same mode order.
    juce::String line = "| Rate | Block |";
    juce::String rule = "|---|---:|";
    for (const auto& name : larchmere::delayModeChoices())
    {
        line << " " << name << " |";
        rule << "---:|";
    }
    return line + "\n" + rule + "\n";
}

juce::String settingCells (const SettingFigures& f)
{
    // Leaves the row open: the caller appends cells that each end in a bar, then the newline.
    return "| " + rateText (f.setting.rate) + " | " + juce::String (f.setting.blockSize) + " |";
}

// The machine's load when the run began (other processes share its cores and
// caches), as the kernel reports it over the last minute.
juce::String loadAverage()
{
    return juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false);
}

juce::String
writeTables (const std::vector<SettingFigures>& all, const LoadFigures& load, const juce::String& loadAtStart)
{
    // Only builds the text; main writes it and puts the sections kept from the old file after it.
    juce::String md;
    md << "# Performance\n\n"
       << "Written by `build/bench_PerformanceReport` (`benchmarks/PerformanceReport.cpp`) on "
       << juce::SystemStats::getCpuModel() << ", " << juce::SystemStats::getNumCpus() << " cores, load average "
       << loadAtStart << " when it began, " << juce::Time::getCurrentTime().formatted ("%Y-%m-%d")
       << ". Run it again, on a quiet machine, when the engine's cost changes.\n\n"
       << "A host drops out on its slowest callback, not its average. Each block is timed in thread CPU, stereo, "
       << "on music-like input, on the default preset in each mode; block by block the fastest of " << kRepeats
       << " identical runs, which keeps the plug-in's own slow blocks and drops most of the machine's.\n\n";

    md << "## Median and slowest block, microseconds\n\n"
       << "Each cell: median / slowest block of " << kSteadySeconds << " s in that mode after " << kWarmUpSeconds
       << " s of warm-up.\n\n"
       << modeHeader();
    for (const auto& f : all)
    {
        md << settingCells (f);
        for (const auto& m : f.modes)
            md << " " << number (m.median) << " / " << number (m.slowest) << " |";
        md << "\n";
    }

    md << "\n## Cost of one instance\n\n"
       << "Share of one core, the mean block time against the block's duration (the real-time factor is its "
       << "inverse). Loading one instance (construct and prepare at 48 kHz) takes " << number (load.medianMilliseconds)
       << " ms and it holds " << number (load.heapMegabytes) << " MB of heap.\n\n"
       << modeHeader();
    for (const auto& f : all)
    {
        md << settingCells (f);
        for (const auto& m : f.modes)
            md << " " << number (100.0 * m.coreShare, 2) << " % |";
        md << "\n";
    }

    md << "\n## Slowest block against the median\n\n"
       << "Steady octave mode: its slowest block against its median block. Mode switches (";
    for (size_t i = 0; i < kSwitchOrder.size(); ++i)
        md << (i > 0 ? " → " : "") << larchmere::delayModeChoices()[kSwitchOrder[i]];
    md << ", every " << kSwitchEverySeconds << " s): the slowest block while a switch fades and clears the tape, "
       << "against the median block of the costlier of its two modes; the worst switch of the run. The budget: "
       << "the slowest block of the whole run against the block's duration.\n\n"
       << "| Rate | Block | Octave slowest / median | Worst switch, us | Worst switch / median | Slowest block / "
          "budget |\n"
       << "|---|---:|---:|---:|---:|---:|\n";
    for (const auto& f : all)
    {
        const auto& octave = f.modes[kOctave];
        // The last column takes the slowest block of the whole switching run, not just the
        // stretches after a switch: 200 us at 48 kHz and 32 samples is 30 %. Above 100 % a block
        // takes longer than the audio it holds.
        md << settingCells (f) << " " << number (octave.slowest / octave.median, 2) << "x | " << number (f.worstSwitch)
           << " | " << number (f.worstSwitchRatio, 2) << "x | "
           << number (100.0 * largest (f.switching) / blockMicroseconds (f.setting), 1) << " % |\n";
    }

    md << "\n## Block by block\n\n"
       << "Every block of the run with switches, at the smallest block sizes. Each column of pixels spans the "
       << "fastest to the slowest of the blocks it covers.\n\n"
       << "![Block times over a run with mode switches](" << kPictureName << ")\n";
    return md;
}

// One panel: the block times of a run with switches, each column of pixels
// from the fastest to the slowest block it covers, with the modes named.
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, const SettingFigures& f, const juce::Font& font)
{
    const auto& times = f.switching;
    // Leaves 15 % of headroom above the slowest block, and the floor of 1 us keeps yOf from
    // dividing by zero.
    const auto top = std::max (1.0, largest (times) * 1.15);
    auto title = area.removeFromTop (22.0f);
    auto axis = area.removeFromLeft (48.0f);
    // From here on area is the plot alone. yOf and xOfBlock read it by reference, so all trimming
    // has to come before they are used.
    area.removeFromBottom (6.0f);

    g.setColour (juce::Colours::black);
    g.setFont (font.withHeight (16.0f));
    g.drawText (rateText (f.setting.rate) + ", " + juce::String (f.setting.blockSize) + "-sample blocks (budget " +
                    juce::String (juce::roundToInt (blockMicroseconds (f.setting))) +
                    " us): microseconds of thread CPU per block",
                title,
                juce::Justification::centredLeft);

    auto yOf = [&] (double us) { return area.getBottom() - float (us / top) * area.getHeight(); };
    g.setFont (font.withHeight (13.0f));
    // Wider steps for taller scales keep the labels apart: a top of 115 us gives lines every 20
    // us, a top of 30 us every 5.
    const auto step = top > 200.0 ? 50.0 : (top > 80.0 ? 20.0 : (top > 40.0 ? 10.0 : 5.0));
    for (auto us = 0.0; us < top; us += step)
    {
        g.setColour (juce::Colour (0xffdddddd));
        g.drawHorizontalLine (int (yOf (us)), area.getX(), area.getRight());
        g.setColour (juce::Colours::black);
        g.drawText (juce::String (juce::roundToInt (us)),
                    axis.withY (yOf (us) - 8.0f).withHeight (16.0f).reduced (4.0f, 0.0f),
                    juce::Justification::centredRight);
    }

    const auto perMode = blocksPerMode (f.setting);
    const auto xOfBlock = [&] (double b) { return area.getX() + float (b / double (times.size())) * area.getWidth(); };
    for (size_t i = 0; i < kSwitchOrder.size(); ++i)
    {
        const auto x = xOfBlock (double (i) * perMode);
        g.setColour (juce::Colour (0xff888888));
        g.drawVerticalLine (int (x), area.getY(), area.getBottom());
        g.setColour (juce::Colours::black);
        g.drawText (larchmere::delayModeChoices()[kSwitchOrder[i]],
                    juce::Rectangle<float> (x + 4.0f, area.getY() + 2.0f, 120.0f, 16.0f),
                    juce::Justification::centredLeft);
    }

    g.setColour (juce::Colour (0xff1f5fa8));
    const auto columns = int (area.getWidth());
    for (int column = 0; column < columns; ++column)
    {
        // Truncated bounds that neighbouring columns share, so no block is left out. With 13500
        // blocks over 1328 columns, column 0 covers blocks 0 to 9 and column 1 blocks 10 to 19.
        const auto from = size_t (double (column) / columns * double (times.size()));
        // At least one block per column, as the minimum and maximum below are dereferenced and an
        // empty range has neither.
        const auto to = std::max (from + 1, size_t (double (column + 1) / columns * double (times.size())));
        const auto [low, high] =
            std::minmax_element (times.begin() + long (from), times.begin() + long (std::min (to, times.size())));
        const auto x = area.getX() + float (column);
        // y falls as time rises, so the smaller y is the higher end. Ending at least one pixel
        // above the low point keeps a column visible when its blocks all took the same time.
        g.drawLine (x, yOf (*low), x, std::min (yOf (*high), yOf (*low) - 1.0f), 1.0f);
    }
    g.setColour (juce::Colours::black);
    g.drawRect (area, 1.0f);
}

bool writePicture (const std::vector<SettingFigures>& all, const juce::File& file)
{
    constexpr int kWidth = 1400;
    constexpr int kPanelHeight = 300;
    // Pointers into all, which must not change while they are in use. The outer loop runs over
    // kPictured, so that list sets the order of the panels from top to bottom.
    std::vector<const SettingFigures*> panels;
    for (const auto& wanted : kPictured)
        for (const auto& f : all)
            if (juce::exactlyEqual (f.setting.rate, wanted.rate) && f.setting.blockSize == wanted.blockSize)
                panels.push_back (&f);

    juce::Image image (juce::Image::RGB, kWidth, kPanelHeight * int (panels.size()), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    const juce::Font font (juce::FontOptions (larchmere::FaceplateLookAndFeel::createEmbeddedTypeface()));
    for (size_t p = 0; p < panels.size(); ++p)
        drawPanel (g,
                   juce::Rectangle<float> (0.0f, float (p) * kPanelHeight, float (kWidth), float (kPanelHeight))
                       .reduced (12.0f, 10.0f),
                   *panels[p],
                   font);

    // JUCE's FileOutputStream continues at the end of an existing file, so the old picture has to
    // go first or the new one would be appended to it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace

int main (int argc, char** argv)
{
    // Declared first and so destroyed last: JUCE stays initialised for every processor, font and
    // image used below.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto docs = juce::File (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                           : juce::File (LARCHMERE_SOURCE_DIR).getChildFile ("docs"));
    // Checked before measuring, so that a mistyped folder fails at once and not after many minutes
    // of timing.
    if (! docs.isDirectory())
    {
        std::fprintf (stderr, "PerformanceReport: no folder %s\n", docs.getFullPathName().toRawUTF8());
        return 1;
    }

    // Read before any timing, since the benchmark's own work would raise the average.
    const auto loadAtStart = loadAverage();
    std::vector<SettingFigures> all;
    for (const auto rate : kRates)
    {
        // Made once per rate, so the three block sizes are timed on the same signal.
        const auto music = makeMusic (rate);
        for (const auto blockSize : kBlockSizes)
            all.push_back (measureSetting ({ rate, blockSize }, music));
    }
    const auto load = measureLoad (15);

    const auto table = docs.getChildFile (kTableName);
    const auto picture = docs.getChildFile (kPictureName);
    // The sections at the end of the file are other benchmarks' (DocSection.h);
    // they stay as they are.
    const auto owned = ownedSections (table);
    // The kept sections are read before this line, because replaceWithText overwrites the whole
    // file. If the table cannot be written, the picture is not attempted.
    if (! table.replaceWithText (writeTables (all, load, loadAtStart) + (owned.isEmpty() ? "" : "\n" + owned)) ||
        ! writePicture (all, picture))
    {
        std::fprintf (stderr, "PerformanceReport: could not write to %s\n", docs.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf ("wrote %s and %s\n", table.getFullPathName().toRawUTF8(), picture.getFullPathName().toRawUTF8());
    return 0;
}
