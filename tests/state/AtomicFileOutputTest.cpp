// Writing a file whole or not at all: a failure anywhere, also one inside an
// owner the stream was handed to (an audio writer deletes its stream before
// the commit), leaves the old file exactly as it was and nothing beside it.

#include "helpers/PluginStateHelpers.h"

#include "state/AtomicFileOutput.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using larchmere::AtomicFileOutput;
using Outcome = AtomicFileOutput::Outcome;

constexpr const char* kOldText = "the old file";
constexpr const char* kNewText = "the new file, longer than the old one";

struct Case
{
    const char* what;
    bool open;
    bool replaceExisting;
    // Writes the new text, as a caller would.
    std::function<void (AtomicFileOutput&)> write;
    Outcome expected;
};

void writeNewText (AtomicFileOutput& output)
{
    output.getStream()->writeText (kNewText, false, false, nullptr);
}

TEST (AtomicFileOutput, TheTargetChangesOnlyWhenTheWholeFileIsWritten)
{
    const Case cases[] = {
        { "whole", true, true, writeNewText, Outcome::written },
        { "a seek that failed inside an owner that deleted the stream",
          true,
          true,
          [] (AtomicFileOutput& output)
          {
              auto owned = output.releaseStream();
              owned->writeText (kNewText, false, false, nullptr);
              owned->setPosition (-1);
          },
          Outcome::incomplete },
        { "an existing target, not to be replaced", true, false, writeNewText, Outcome::targetExists },
        { "never opened", false, true, [] (AtomicFileOutput&) {}, Outcome::notOpened },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        larchmere::test::ScratchPresetsRoot scratch;
        const auto target = scratch.root.getChildFile ("out.txt");
        ASSERT_TRUE (target.replaceWithText (kOldText));

        {
            AtomicFileOutput output (target, ".out.txt.partial-");
            if (c.open)
            {
                ASSERT_TRUE (output.open());
                c.write (output);
            }
            EXPECT_EQ (output.commit (c.replaceExisting), c.expected);
        }

        EXPECT_EQ (target.loadFileAsString(), c.expected == Outcome::written ? kNewText : kOldText);
        EXPECT_EQ (scratch.root.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1)
            << "nothing left beside the target";
    }
}
} // namespace
