// The standalone app's entry point, in place of JUCE's own: it answers
// --help and --version (and refuses unknown options) before JUCE opens a
// display, then hands over to the application JUCE's standalone wrapper
// defines.

#include "StandaloneCommandLine.h"
#include "state/UntrustedText.h"

#include <juce_events/juce_events.h>

#include <cstdio>

juce::JUCEApplicationBase* juce_CreateApplication();

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (larchmere::textFromUntrustedBytes (argv[i]));

    const auto outcome = StandaloneCommandLine::parse (arguments);
    if (! outcome.startApp)
    {
        auto* stream = outcome.exitCode == 0 ? stdout : stderr;
        std::fputs (outcome.text.toRawUTF8(), stream);
        if (! outcome.text.endsWithChar ('\n'))
            std::fputc ('\n', stream);
        return outcome.exitCode;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
