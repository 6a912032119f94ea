// Pictures of the preset bar to look at: the bar over a modified user
// preset with the pointer on the right arrow, the open preset menu, and the
// open help panel over an editor-sized window. They are written next to the
// test executable, in "preset-bar-pictures"; the checks here only make sure
// each picture shows what it is meant to show.

#include "presets/bar/PresetBarTestSupport.h"

#include "editor/FaceplateLookAndFeel.h"
#include "presets/bar/PresetBarTipsPanel.h"
#include "state/ParameterIds.h"

#if LARCHMERE_HAS_RESOURCES
#include "BinaryData.h"
#endif

namespace
{
using namespace larchmere;
using namespace larchmere::test;
using larchmere::presets::PresetBar;

constexpr int kDesignWidth = 1600;
constexpr int kBarHeight = 54;
constexpr int kDesignHeight = 774;

juce::File pictureFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("preset-bar-pictures");
}

void writePicture (const juce::Image& image, const juce::String& name)
{
    const auto folder = pictureFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;
    return count;
}

// A stand-in for the faceplate under the bar: the panel picture when the
// build has it.
class Backdrop : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xFF140D10));
#if LARCHMERE_HAS_RESOURCES
        const auto picture = juce::ImageCache::getFromMemory (BinaryData::panel_bg_jpg, BinaryData::panel_bg_jpgSize);
        g.drawImage (picture, getLocalBounds().toFloat());
#endif
    }
};

class PresetBarPicturesTest : public ::testing::Test
{
protected:
    PresetBarPicturesTest()
    {
        ignoreXErrorsAsAHostWould();
        processor.presetManager.setPresetsRoot (presets.root);
        window.setLookAndFeel (&lookAndFeel);
        window.setSize (kDesignWidth, kDesignHeight);
        backdrop.setBounds (0, kBarHeight, kDesignWidth, kDesignHeight - kBarHeight);
        window.addAndMakeVisible (backdrop);
        bar.setBounds (0, 0, kDesignWidth, kBarHeight);
        bar.setVersionText ("Version 1.2.0 (QTV00026)");
        addEditorHelp (bar);
        window.addAndMakeVisible (bar);
    }

    ~PresetBarPicturesTest() override { window.setLookAndFeel (nullptr); }

    void makeModifiedUserPreset()
    {
        writeSibling();
        ASSERT_EQ (processor.presetManager.savePreset ("Late Night Dub"), "");
        ASSERT_EQ (processor.presetManager.savePreset ("Attic Tape"), "");
        ASSERT_TRUE (processor.presetManager.loadPresetFile (
            presets.root.getChildFile ("Tape Delay/Late Night Dub.larchmere-preset")));
        setPlainValue (processor, ParameterIds::delayFeedback, 72.0f);
        runMessageLoop (PresetBar::kPollIntervalMs + 100);
        ASSERT_EQ (bar.getShownName(), "Late Night Dub *");
    }

    void writeSibling()
    {
        auto folder = presets.root.getChildFile ("Reverb");
        folder.createDirectory();
        folder.getChildFile ("Cathedral.larchmere-preset")
            .replaceWithText ("<LarchmerePreset product=\"Larchmere Reverb\" name=\"Cathedral\"><Parameters>"
                              "<PARAM id=\"delayMix\" value=\"30\"/></Parameters></LarchmerePreset>");
    }

    ScratchPresetsRoot presets;
    LarchmereEffectsAudioProcessor processor;
    FaceplateLookAndFeel lookAndFeel { FaceplateLookAndFeel::createEmbeddedTypeface() };
    juce::Component window;
    Backdrop backdrop;
    PresetBar bar { processor.presetManager, lookAndFeel.getFaceplateTypeface() };
};

TEST_F (PresetBarPicturesTest, BarOverAModifiedUserPreset)
{
    makeModifiedUserPreset();
    const juce::Point<float> onNextArrow { 970.0f, 26.0f };
    bar.mouseMove (mouseEvent (bar, onNextArrow, onNextArrow, {}));

    const auto image = bar.createComponentSnapshot (bar.getLocalBounds());
    writePicture (image, "preset-bar.png");

    // The name in its own colour, the hovered arrow brighter than the other.
    EXPECT_GT (countPixels (image, { 625, 10, 324, 33 }, juce::Colour (Palette::barText)), 10);
    const auto brighter = juce::Colour (Palette::accent).brighter (PresetBar::kHoverBrightening);
    EXPECT_GT (countPixels (image, { 953, 10, 34, 33 }, brighter), 0);
    EXPECT_EQ (countPixels (image, { 587, 10, 34, 33 }, brighter), 0);
}

TEST_F (PresetBarPicturesTest, OpenPresetMenu)
{
    makeModifiedUserPreset();
    window.setTopLeftPosition (40, 40);
    window.addToDesktop (0);
    window.setVisible (true);

    // Taken at once: without a window manager the process never counts as
    // the foreground one, and the menu closes itself on its first timer tick.
    bar.showPresetMenu();

    juce::Component* menu = nullptr;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != &window)
            menu = c;
    ASSERT_NE (menu, nullptr);

    juce::Image image (juce::Image::RGB, kDesignWidth, kDesignHeight, true);
    {
        juce::Graphics g (image);
        g.drawImageAt (window.createComponentSnapshot (window.getLocalBounds()), 0, 0);
        const auto at = menu->getScreenPosition() - window.getScreenPosition();
        g.drawImageAt (menu->createComponentSnapshot (menu->getLocalBounds()), at.x, at.y);
    }
    writePicture (image, "preset-menu.png");

    EXPECT_GT (menu->getHeight(), 19 * 10); // every factory preset and more
    juce::PopupMenu::dismissAllActiveMenus();
    runMessageLoop (100);
    window.removeFromDesktop();
}

TEST_F (PresetBarPicturesTest, OpenHelpPanel)
{
    makeModifiedUserPreset();
    bar.performZoneAction (PresetBar::Zone::help);
    ASSERT_NE (bar.getHelpPanel(), nullptr);

    const auto image = window.createComponentSnapshot (window.getLocalBounds());
    writePicture (image, "help-panel.png");

    // The title and the cross in the accent colour.
    const juce::Colour accent (Palette::accent);
    EXPECT_GT (countPixels (image, { 70, 46, 80, 28 }, accent), 10);
    EXPECT_GT (countPixels (image, { 1516, 52, 16, 16 }, accent), 5);
}
} // namespace
