// faceplate_art: draws the faceplate pictures and writes the layout document
// measured on them, or composes a picture of the faceplate as the editor
// shows it, painted by the plug-in's own components with a few controls set.
//
//   faceplate_art generate [resources folder]
//   faceplate_art compose-live [output.png]
//
// The resources folder defaults to the repository's resources/. compose-live
// shows the pictures built into the plug-in's library, so after generate it
// shows the new ones once faceplate_art has been built again.

#include "CapArt.h"
#include "FaceplateDesign.h"
#include "LiveFaceplate.h"
#include "PanelArt.h"
#include "ToggleArt.h"

#include "processor/LarchmereEffectsAudioProcessor.h"
#include "state/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
namespace ids = larchmere::ParameterIds;
// Used by writeImage for .jpg files alone, on JUCE's scale of 0 to 1; PNG is lossless and needs no
// such setting.
constexpr float kPanelJpegQuality = 0.88f;
// Looked up inside the resources folder, so generate takes its typeface from the same folder it
// writes to.
const juce::String kTypefaceFile ("ArchivoNarrow-Bold.ttf");

// The extension picks the format: jpg gives a JPEG, and a name with any other extension, or none,
// gets PNG data. False means the file could not be opened or the encoder failed.
bool writeImage (const juce::Image& image, const juce::File& file)
{
    // A FileOutputStream starts at the end of an existing file, so without this the new picture
    // would be appended to the old one.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
        return false;

    if (file.hasFileExtension ("jpg"))
    {
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (kPanelJpegQuality);
        return jpeg.writeImageToStream (image, stream);
    }
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}

// Returns null when the file cannot be read; main turns a null typeface into its message before
// anything is drawn.
juce::Typeface::Ptr loadTypeface (const juce::File& resources)
{
    juce::MemoryBlock data;
    if (! resources.getChildFile (kTypefaceFile).loadFileAsData (data))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// Draws and writes one picture after another and stops at the first failure with exit code 1.
// Pictures written before the failure stay in the folder.
int generate (const juce::File& resources, juce::Typeface::Ptr typeface)
{
    using namespace larchmere::art;
    const auto design = createFaceplateDesign (typeface);
    // PanelArt keeps a reference to the design, so design has to be declared first and outlive it.
    const PanelArt panel (design, typeface);

    // Each entry pairs a file name with a function, not an image, so a picture is drawn only when
    // its turn comes and is released before the next. The panel entries capture the local panel by
    // reference and must be called within this function.
    const std::vector<std::pair<const char*, std::function<juce::Image()>>> pictures {
        { "panel_bg.jpg", [&] { return panel.renderPanel(); } },
        { "panel_lit.png", [&] { return panel.renderLit (false); } },
        { "panel_alt.png", [&] { return panel.renderAlternatePanel(); } },
        { "panel_lit_alt.png", [&] { return panel.renderLit (true); } },
        { "cap_red.png", [] { return CapArt::renderCap (CapArt::red()); } },
        { "cap_dark.png", [] { return CapArt::renderCap (CapArt::dark()); } },
        { "cap_blue.png", [] { return CapArt::renderCap (CapArt::blue()); } },
        { "cap_knurl.png", [] { return CapArt::renderKnurledCap(); } },
        { "cap_light.png", [] { return CapArt::renderLight(); } },
        { "toggle_vertical.png", [] { return ToggleArt::renderStrip (false); } },
        { "toggle_horizontal.png", [] { return ToggleArt::renderStrip (true); } },
    };

    for (const auto& [name, render] : pictures)
    {
        if (! writeImage (render(), resources.getChildFile (name)))
        {
            std::cerr << "could not write " << name << "\n";
            return 1;
        }
        std::cout << "wrote " << name << "\n";
    }

    // Written last, so a failed picture leaves the previous layout document in place. The flags
    // ask for plain text without UTF-16 or a byte-order mark, and the fixed line ending keeps the
    // text the same on every platform.
    if (! resources.getChildFile ("layout.json").replaceWithText (createLayoutJson (design), false, false, "\n"))
    {
        std::cerr << "could not write layout.json\n";
        return 1;
    }
    std::cout << "wrote layout.json\n";
    return 0;
}

// A few knobs turned, SYNC on, MIX locked and the delay ducking half way:
// the states the components draw beyond the defaults.
int composeLive (const juce::File& output)
{
    constexpr float kHalfDucked = 0.5f;
    LarchmereEffectsAudioProcessor processor;
    // Values are in each parameter's own units, not normalised; the loop below converts them.
    const std::pair<const char*, float> settings[] = {
        { ids::delayFeedback, 60.0f }, { ids::delayTone, 7.0f },   { ids::delayMode, 1.0f },
        { ids::delayHeads, 2.0f },     { ids::delayDuck, -20.0f }, { ids::delayMix, 45.0f },
        { ids::delaySync, 1.0f },      { ids::delayNote, 5.0f },   { ids::outputGain, 4.0f },
        { ids::delayLowCut, 200.0f },
    };
    // setValueNotifyingHost expects 0 to 1, hence the conversion through the parameter's own
    // range. An ID the processor does not have is skipped silently.
    for (const auto& [id, value] : settings)
        if (auto* parameter = processor.parameters.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    // The lock belongs to the current preset rather than to a parameter, so it is set apart from
    // the table, and before compose, which hands the preset manager to the view.
    processor.presetManager.getCurrentPreset().setLocked (ids::delayMix, true);

    const auto image = larchmere::art::LiveFaceplate::compose (processor, kHalfDucked);
    if (! writeImage (image, output))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "wrote " << output.getFullPathName() << "\n";
    return 0;
}
} // namespace

// Exit codes: 0 when everything was written, 1 when a file could not be read or written, 2 for a
// missing or unknown command.
int main (int argc, char** argv)
{
    // Must come before the processor and the components are created, and as the first local it is
    // destroyed after them.
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray args (argv + 1, argc - 1);
    // StringArray returns an empty string for an index out of range, so running without arguments
    // falls through to the usage text.
    const auto command = args[0];
    // Handled before the resources folder is looked at, because this command needs neither the
    // folder nor the typeface file. A relative output path is resolved against the working
    // directory, an absolute one is taken as it is.
    if (command == "compose-live")
        return composeLive (
            juce::File::getCurrentWorkingDirectory().getChildFile (args.size() > 1 ? args[1] : "faceplate-live.png"));

    if (command != "generate")
    {
        std::cerr << "usage: faceplate_art generate [resources folder]\n"
                     "       faceplate_art compose-live [output.png]\n";
        return 2;
    }

    // A folder given by the user is relative to the working directory; the default comes from the
    // source path compiled into the program, so it does not depend on where the program is run.
    const auto resources = args.size() > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (args[1])
                                           : juce::File (LARCHMERE_SOURCE_DIR).getChildFile ("resources");
    auto typeface = loadTypeface (resources);
    if (typeface == nullptr)
    {
        std::cerr << "no " << kTypefaceFile << " in " << resources.getFullPathName()
                  << " (run scripts/make-typeface.sh)\n";
        return 1;
    }
    return generate (resources, typeface);
}
