#include "AtomicFileOutput.h"

#include <filesystem>
#include <system_error>

AtomicFileOutput::AtomicFileOutput (const juce::File& targetFile) : target (targetFile)
{
    // Hidden, next to the target (so the final rename stays within one file system).
    temporary = target.getSiblingFile ("." + target.getFileName() + ".partial-" +
                                       juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
}

AtomicFileOutput::~AtomicFileOutput()
{
    stream.reset();
    if (! committed)
        temporary.deleteFile();
}

juce::String AtomicFileOutput::open()
{
    stream = std::make_unique<juce::FileOutputStream> (temporary);
    if (stream->failedToOpen())
    {
        stream.reset();
        return "Couldn't write in the folder " + target.getParentDirectory().getFullPathName() +
               ". The folder may be read-only.";
    }
    stream->setPosition (0);
    stream->truncate();
    return {};
}

juce::String AtomicFileOutput::commit (bool replaceExisting)
{
    if (stream != nullptr)
    {
        stream->flush();
        const auto ok = stream->getStatus().wasOk();
        stream.reset();
        if (! ok)
            return "Couldn't write " + target.getFullPathName() + ". The disk may be full.";
    }

    if (! replaceExisting && target.exists())
        return "Output file already exists: " + target.getFullPathName() + " (use --force to replace it).";

    // A rename within one folder replaces the target in one step.
    std::error_code error;
    std::filesystem::rename (temporary.getFullPathName().toStdString(), target.getFullPathName().toStdString(), error);
    if (error)
        return "Couldn't move the finished file to " + target.getFullPathName() + ": " + juce::String (error.message());

    committed = true;
    return {};
}
