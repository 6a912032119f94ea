/*
 * Encodes an image as PNG, opening, filling and committing the output in that order and returning
 * at the first failure with its message; commit (true) lets an existing picture be replaced.
 */
#include "PngFileWriter.h"

#include "OutputFileMessages.h"

juce::String PngFileWriter::write (const juce::Image& image, const juce::File& file)
{
    larchmere::AtomicFileOutput output (file, OutputFileMessages::temporaryPrefixFor (file));
    if (! output.open())
        return OutputFileMessages::openFailed (file);
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, *output.getStream()))
        return "Couldn't write " + file.getFullPathName();
    return OutputFileMessages::committed (output, output.commit (true));
}
