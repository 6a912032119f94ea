#pragma once

// What the renderer tells the user when a file it writes (a WAV, a picture,
// the demo's index) cannot be put in place, worded for the command line.

#include "state/AtomicFileOutput.h"

#include <juce_core/juce_core.h>

namespace OutputFileMessages
{
// The hidden temporary name a file is written under until it is complete.
juce::String temporaryPrefixFor (const juce::File& target);

juce::String openFailed (const juce::File& target);

// Empty when the file was written.
juce::String committed (const larchmere::AtomicFileOutput& output, larchmere::AtomicFileOutput::Outcome outcome);
} // namespace OutputFileMessages
