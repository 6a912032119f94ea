// The main function of the fuzz targets outside the fuzzing build: replays
// every file of the folders (or files) named on the command line through
// LLVMFuzzerTestOneInput, so the committed corpus and its regression inputs
// run in every ordinary test run. "--write-seeds FOLDER" writes the target's
// seed inputs there instead, which is how the corpus starts.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
std::vector<std::string> larchmereFuzzSeeds();

namespace
{
int replay (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
    {
        std::fprintf (stderr, "cannot read %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    }
    LLVMFuzzerTestOneInput (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
    return 0;
}

int writeSeeds (const juce::File& folder)
{
    if (! folder.createDirectory())
        return 1;
    int index = 0;
    for (const auto& seed : larchmereFuzzSeeds())
    {
        const auto file = folder.getChildFile ("seed-" + juce::String (++index).paddedLeft ('0', 2));
        if (! file.replaceWithData (seed.data(), seed.size()))
            return 1;
    }
    std::printf ("%d seeds written to %s\n", index, folder.getFullPathName().toRawUTF8());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 3 && std::string (argv[1]) == "--write-seeds")
        return writeSeeds (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    int replayed = 0;
    for (int i = 1; i < argc; ++i)
    {
        const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]);
        auto files =
            path.isDirectory() ? path.findChildFiles (juce::File::findFiles, false) : juce::Array<juce::File> { path };
        files.sort();
        for (const auto& file : files)
        {
            if (replay (file) != 0)
                return 1;
            ++replayed;
        }
    }
    std::printf ("%d inputs replayed\n", replayed);
    return replayed > 0 ? 0 : 1;
}
