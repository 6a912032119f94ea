#include "state/XmlFileWriter.h"

#include "state/AtomicFileOutput.h"

namespace larchmere
{
namespace
{
// Hidden, so a file browser does not show a save in progress, and not ending
// in the preset extension, so the preset list never shows it either.
constexpr const char* kTemporaryPrefix = ".larchmere-saving-";
} // namespace

bool XmlFileWriter::write (const juce::XmlElement& document, const juce::File& target)
{
    // The text is made first and written in one go.
    juce::MemoryOutputStream text;
    document.writeTo (text);

    AtomicFileOutput output (target, kTemporaryPrefix);
    if (! output.open())
        return false;
    output.getStream()->write (text.getData(), text.getDataSize());
    return output.commit (true) == AtomicFileOutput::Outcome::written;
}
} // namespace larchmere
