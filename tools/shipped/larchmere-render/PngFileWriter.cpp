/*
 * Encodes the picture into an AtomicFileOutput and commits only after opening and encoding have
 * succeeded; the first failure's message is returned.
 */
#include "PngFileWriter.h"

#include "AtomicFileOutput.h"

juce::String PngFileWriter::write (const juce::Image& image, const juce::File& file)
{
    AtomicFileOutput output (file);
    if (auto error = output.open(); error.isNotEmpty())
        return error;
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, *output.getStream()))
        return "Couldn't write " + file.getFullPathName();
    return output.commit (true);
}
