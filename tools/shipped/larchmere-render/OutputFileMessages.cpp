/*
 * Turns the results of writing a file atomically into the words shown to the user, so that its
 * callers describe the same failure alike.
 */
#include "OutputFileMessages.h"

#include <cstring>

namespace OutputFileMessages
{
juce::String temporaryPrefixFor (const juce::File& target)
{
    // For "out.wav" this gives ".out.wav.partial-"; the leading dot hides the unfinished file in
    // Unix listings.
    return "." + target.getFileName() + ".partial-";
}

juce::String openFailed (const juce::File& target)
{
    return "Couldn't write in the folder " + target.getParentDirectory().getFullPathName() +
           ". The folder may be read-only.";
}

juce::String committed (const larchmere::AtomicFileOutput& output, larchmere::AtomicFileOutput::Outcome outcome)
{
    using Outcome = larchmere::AtomicFileOutput::Outcome;
    const auto path = output.getTarget().getFullPathName();
    // An empty string means success, which is what callers test for. Having no default label lets
    // the compiler point out an Outcome without a case.
    switch (outcome)
    {
    case Outcome::written:
        return {};
    case Outcome::notOpened:
        return "Couldn't write " + path + ".";
    case Outcome::incomplete:
        return "Couldn't write " + path + ". The disk may be full.";
    case Outcome::targetExists:
        return "Output file already exists: " + path + " (use --force to replace it).";
    case Outcome::notMoved:
        return "Couldn't move the finished file to " + path + ": " +
               juce::String (std::strerror (output.getRenameError()));
    }
    return "Couldn't write " + path + ".";
}
} // namespace OutputFileMessages
