/*
 * Walks the arguments once from left to right, fills RenderOptions as it goes and stops at the
 * first mistake with a message. Flags are handled in parse() itself; options with a value go
 * through parseValueOption(), which picks the code that checks the text and stores the result.
 * Paths and informational requests are only collected during the walk and settled after it,
 * because they depend on the whole line. After an error the options may already hold values from
 * earlier arguments, so use them only when the message is empty. Preset names and parameter IDs
 * stay text here and are not looked up.
 */
#include "RenderCommandLine.h"

#include "TextNumbers.h"

#include <cmath>

namespace
{
// Options that take a value accept it as the next argument or after "=".
struct OptionReader
{
    // A reference, not a copy: the argument list must outlive the reader.
    const juce::StringArray& arguments;
    int index = 0;

    bool atEnd() const { return index >= arguments.size(); }
    // Moves past the argument it returns, so check atEnd() before each call.
    juce::String next() { return arguments[index++]; }
};

juce::String rangeError (const juce::String& option, const juce::String& value, const juce::String& range)
{
    // For --tail -1 this reads "--tail -1 is out of range: use 0 to 3600 s."
    return option + " " + value + " is out of range: use " + range + ".";
}

juce::String parseBpm (const juce::String& value, RenderOptions& options)
{
    // Fractions such as 92.5 are allowed, and so are both limits, 20 and 999. The option keeps its
    // former value unless every check passes.
    const auto bpm = textnumbers::parseNumber (value);
    if (! bpm)
        return "--bpm needs a number, not \"" + value + "\".";
    if (*bpm < RenderCommandLine::kMinBpm || *bpm > RenderCommandLine::kMaxBpm)
        return rangeError ("--bpm",
                           value,
                           textnumbers::format (RenderCommandLine::kMinBpm) + " to " +
                               textnumbers::format (RenderCommandLine::kMaxBpm));
    options.bpm = *bpm;
    return {};
}

juce::String parseBlock (const juce::String& value, RenderOptions& options)
{
    // There are two separate refusals: 12.5 is not a whole number, while 0 and 70000 are whole but
    // outside 1 to 65536. The range check runs on the wide integer, so the later cast to int
    // cannot overflow.
    const auto size = textnumbers::parseWholeNumber (value);
    if (! size)
        return "--block needs a whole number of samples, not \"" + value + "\".";
    if (*size < RenderCommandLine::kMinBlockSize || *size > RenderCommandLine::kMaxBlockSize)
        return rangeError ("--block",
                           value,
                           juce::String (RenderCommandLine::kMinBlockSize) + " to " +
                               juce::String (RenderCommandLine::kMaxBlockSize));
    options.blockSize = int (*size);
    return {};
}

juce::String parseTail (const juce::String& value, RenderOptions& options)
{
    // Zero is a valid length and differs from leaving the option out: --tail 0 stores 0 in the
    // optional, whereas without --tail it stays empty.
    const auto seconds = textnumbers::parseNumber (value);
    if (! seconds)
        return "--tail needs a number of seconds, not \"" + value + "\".";
    if (*seconds < 0.0 || *seconds > RenderCommandLine::kMaxTailSeconds)
        return rangeError ("--tail", value, "0 to " + textnumbers::format (RenderCommandLine::kMaxTailSeconds) + " s");
    options.tailSeconds = *seconds;
    return {};
}

juce::String parseBits (const juce::String& value, RenderOptions& options)
{
    // The text is compared as it stands, without number parsing, so 16.0 is refused while 32f and
    // 32F both select float.
    if (value == "16")
        options.sampleFormat = OutputSampleFormat::int16;
    else if (value == "24")
        options.sampleFormat = OutputSampleFormat::int24;
    else if (value.equalsIgnoreCase ("32f"))
        options.sampleFormat = OutputSampleFormat::float32;
    else
        return "--bits takes 16, 24 or 32f, not \"" + value + "\".";
    return {};
}

juce::String parseAssignment (const juce::String& value, RenderOptions& options)
{
    // Only the first equals sign splits, so later ones stay in the value. An index of 0 means
    // nothing stands before the sign and -1 means there is none; both are refused. An empty value
    // passes this check.
    const auto equals = value.indexOfChar ('=');
    if (equals <= 0)
        return "--set needs ID=VALUE (for example delayTime=4.5), not \"" + value + "\".";
    // Appended, not merged: an ID given twice stays in the list twice, in the order given.
    options.assignments.emplace_back (value.substring (0, equals).trim(), value.substring (equals + 1).trim());
    return {};
}

juce::String parseValueOption (const juce::String& name, const juce::String& value, RenderOptions& options)
{
    if (name == "--preset")
    {
        // A blank value counts as missing; otherwise the text is stored trimmed.
        if (value.trim().isEmpty())
            return "--preset needs a preset name, index or file.";
        options.preset = value.trim();
        return {};
    }
    if (name == "--set")
        return parseAssignment (value, options);
    if (name == "--bpm")
        return parseBpm (value, options);
    if (name == "--block")
        return parseBlock (value, options);
    if (name == "--tail")
        return parseTail (value, options);
    if (name == "--bits")
        return parseBits (value, options);
    if (name == "--demo")
    {
        if (value.trim().isEmpty())
            return "--demo needs a folder to write into.";
        // The action is set along with the folder, so when --demo and --screenshot are both given,
        // the later one decides.
        options.action = RenderAction::demo;
        options.demoFolder = value;
        return {};
    }
    if (name == "--screenshot")
    {
        if (value.trim().isEmpty())
            return "--screenshot needs a folder to write into.";
        options.action = RenderAction::screenshot;
        options.screenshotFolder = value;
        return {};
    }
    // Also reached by --force=1 or --help=x: written with an equals sign, a plain flag does not
    // match the whole-argument tests in parse(), and its name matches no option above.
    return "Unknown option " + name + ". Try --help.";
}

bool takesValue (const juce::String& name)
{
    // These names must match the tests in parseValueOption(). An option missing here would not
    // take the next argument, and its value would arrive empty unless written after an equals
    // sign.
    return juce::StringArray { "--preset", "--set", "--bpm", "--block", "--tail", "--bits", "--demo", "--screenshot" }
        .contains (name);
}

// Flags that do one thing and exit win over everything else, so
// "larchmere-render --help anything" still shows the help.
std::optional<RenderAction> informationalAction (const juce::String& argument)
{
    if (argument == "--help" || argument == "-h")
        return RenderAction::help;
    if (argument == "--version")
        return RenderAction::version;
    if (argument == "--list-presets")
        return RenderAction::listPresets;
    if (argument == "--list-params")
        return RenderAction::listParams;
    return std::nullopt;
}
} // namespace

juce::String RenderCommandLine::parse (const juce::StringArray& arguments, RenderOptions& options)
{
    juce::StringArray positional;
    std::optional<RenderAction> informational;
    OptionReader reader { arguments };

    while (! reader.atEnd())
    {
        const auto argument = reader.next();
        if (const auto action = informationalAction (argument))
        {
            // The first request is kept, so --version --help shows the version.
            informational = informational ? informational : action;
            continue;
        }
        if (argument == "--force")
        {
            options.force = true;
            continue;
        }
        if (argument == "--quiet" || argument == "-q")
        {
            options.quiet = true;
            continue;
        }
        if (argument.startsWith ("--"))
        {
            auto name = argument;
            juce::String value;
            if (argument.containsChar ('='))
            {
                // --set=delayTime=4.5 splits at its first equals sign into --set and
                // delayTime=4.5, which parseAssignment() then splits again.
                name = argument.upToFirstOccurrenceOf ("=", false, false);
                value = argument.fromFirstOccurrenceOf ("=", false, false);
            }
            else if (takesValue (name))
            {
                if (reader.atEnd())
                    return name + " needs a value. Try --help.";
                // The next argument is taken whatever it looks like, so --tail -1 reaches
                // parseTail() and gets the range message instead of being read as an option.
                value = reader.next();
            }
            // An unknown option without an equals sign arrives here with an empty value and is
            // refused by name.
            const auto error = parseValueOption (name, value, options);
            if (error.isNotEmpty())
                return error;
            continue;
        }
        // Double dashes were dealt with above, so this refuses short options such as -x; a lone
        // dash counts as a path.
        if (argument.startsWith ("-") && argument.length() > 1)
            return "Unknown option " + argument + ". Try --help.";
        positional.add (argument);
    }

    // Settled before the paths are counted, so --help works without IN and OUT.
    if (informational)
    {
        options.action = *informational;
        return {};
    }

    // Tested after the loop because a path may stand before or after the option that forbids it.
    if (options.action == RenderAction::demo || options.action == RenderAction::screenshot)
    {
        if (! positional.isEmpty())
            return options.action == RenderAction::demo ? "--demo makes its own input; leave out IN and OUT."
                                                        : "--screenshot renders no audio; leave out IN and OUT.";
        return {};
    }

    if (positional.size() != 2)
        return positional.isEmpty() ? "Give an input and an output file. Try --help."
                                    : "Give exactly one input and one output file. Try --help.";
    options.action = RenderAction::render;
    options.inputPath = positional[0];
    options.outputPath = positional[1];
    return {};
}

juce::String RenderCommandLine::usage()
{
    // The figures in this text are typed by hand. The defaults 120, 512 and 24 repeat
    // RenderOptions, and -96 dBFS and half a second repeat TailDetector, so change them together.
    return R"(Usage: larchmere-render IN OUT [options]
       larchmere-render --demo DIR [options]
       larchmere-render --screenshot DIR [--preset P] [--set ID=VALUE]...

Runs Larchmere Tape Delay over an audio file (WAV, AIFF or FLAC; mono or
stereo; any sample rate) as a host would, renders the echo tail after the
input ends, and writes OUT as a WAV file at the input's sample rate. A
file that ends before its header says (a recording cut short) is rendered
as far as it goes, with a warning.

Options:
  --preset NAME|INDEX|FILE  start from a factory preset (name or index), a
                            saved preset (name; see --list-presets) or a
                            .larchmere-preset file
  --set ID=VALUE            set a parameter after the preset; repeatable. The
                            value in plain units or as the parameter's own
                            text: delayTime=4.5, delayMode=Reverse,
                            delayHighCut=5k (see --list-params)
  --bpm X                   host tempo for synced delays (default 120)
  --block N                 host block size in samples (default 512)
  --tail SECONDS            render exactly this much after the input ends
                            (default: until the output has stayed below
                            -96 dBFS for half a second, at most 12 s)
  --bits 16|24|32f          output sample format (default 24)
  --force                   replace OUT if it exists
  --quiet, -q               no progress or summary
  --demo DIR                render the built-in demo phrase through several
                            factory presets into DIR (WAV and PNG per preset,
                            plus index.md); replaces the demo's own files
  --screenshot DIR          open the editor (after --preset and --set) and
                            write it as editor-100.png, editor-125.png and
                            editor-150.png into DIR; needs an X display
                            (xvfb-run is enough)
  --list-presets            list the factory and saved presets
  --list-params             list the parameters (ID, name, range, default, unit)
  --help, -h                show this help
  --version                 show the version

Exit status: 0 on success, 1 when rendering or writing fails, 2 for a
mistake on the command line (unknown option, preset or parameter, bad value).
)";
}
