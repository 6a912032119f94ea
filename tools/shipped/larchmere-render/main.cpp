// larchmere-render: runs Larchmere Tape Delay over audio files, or renders
// the demo, from the command line. See RenderCommandLine::usage().

#include "Catalogue.h"
#include "DemoRenderer.h"
#include "EditorScreenshot.h"
#include "FileRenderer.h"
#include "HeadlessDisplay.h"
#include "RenderCommandLine.h"
#include "state/UntrustedText.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace
{
constexpr int kSignalExitBase = 128; // shells report death by signal N as 128 + N
std::atomic<int> interruptSignal { 0 };

// A second interrupt while the first is still pending ends the program at
// once, by the signal's own default action: whatever the first one is
// waiting on, the user has stopped waiting.
extern "C" void requestInterrupt (int signalNumber)
{
    if (interruptSignal.exchange (signalNumber) != 0)
    {
        std::signal (signalNumber, SIG_DFL);
        std::raise (signalNumber);
    }
}

// Ctrl-C or a kill lets the render stop between blocks and remove its
// temporary file instead of dying with it half written.
void installInterruptHandlers()
{
    std::signal (SIGINT, requestInterrupt);
    std::signal (SIGTERM, requestInterrupt);
}

void printTo (std::FILE* stream, const juce::String& text)
{
    std::fputs (text.toRawUTF8(), stream);
    if (! text.endsWithChar ('\n'))
        std::fputc ('\n', stream);
}

int report (const FileRenderer::Outcome& outcome)
{
    if (outcome.message.isNotEmpty())
        printTo (stderr, "larchmere-render: " + outcome.message);
    if (outcome.exitCode == FileRenderer::kExitInterrupted && interruptSignal.load() != 0)
        return kSignalExitBase + interruptSignal.load();
    return outcome.exitCode;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (larchmere::textFromUntrustedBytes (argv[i]));

    RenderOptions options;
    if (const auto error = RenderCommandLine::parse (arguments, options); error.isNotEmpty())
        return report ({ FileRenderer::kExitUsage, error });

    // The editor's window needs the window-manager atoms in place before
    // JUCE opens its display.
    if (options.action == RenderAction::screenshot)
        larchmere::HeadlessDisplay::prepare();

    // The processor's asynchronous updates and the demo's pictures need
    // JUCE's message loop and graphics set up, though no window ever opens.
    const juce::ScopedJuceInitialiser_GUI juce;
    installInterruptHandlers();
    const auto stopRequested = [] { return interruptSignal.load() != 0; };

    switch (options.action)
    {
    case RenderAction::help:
        printTo (stdout, RenderCommandLine::usage());
        return FileRenderer::kExitOk;
    case RenderAction::version:
        printTo (stdout,
                 juce::String ("larchmere-render ") + JucePlugin_VersionString + " (" +
                     LarchmereEffectsAudioProcessor::productName + ")");
        return FileRenderer::kExitOk;
    case RenderAction::listPresets:
    {
        LarchmereEffectsAudioProcessor processor;
        printTo (stdout, Catalogue::presets (processor));
        return FileRenderer::kExitOk;
    }
    case RenderAction::listParams:
    {
        LarchmereEffectsAudioProcessor processor;
        printTo (stdout, Catalogue::parameters (processor));
        return FileRenderer::kExitOk;
    }
    case RenderAction::demo:
        return report (DemoRenderer::render (options, stopRequested));
    case RenderAction::screenshot:
        return report (EditorScreenshot::write (options));
    case RenderAction::render:
        return report (FileRenderer::render (options, stopRequested));
    }
    return FileRenderer::kExitFailed;
}
