/*
 * Opens the editor of a configured processor in a real window and saves a picture of it at each
 * offered size. One editor serves all sizes: it is resized, left to run for a moment, then
 * captured. Checks for the display and the settings come before the folder is created, so those
 * failures leave nothing behind. The list of files is printed only after every picture has been
 * written.
 */
#include "EditorScreenshot.h"

#include "HeadlessDisplay.h"
#include "OfflineHost.h"
#include "PngFileWriter.h"
#include "WorkingDirectory.h"

#include "editor/FaceplateLayout.h"
#include "editor/WindowSizing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
using larchmere::WindowSizing;

void settle()
{
    // Runs the message loop instead of sleeping, because timers and repaints are delivered through
    // it. It has to be called on the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (EditorScreenshot::kSettleMs);
}

} // namespace

juce::String EditorScreenshot::fileNameFor (int percent)
{
    return "editor-" + juce::String (percent) + ".png";
}

FileRenderer::Outcome EditorScreenshot::write (const RenderOptions& options)
{
    if (! larchmere::HeadlessDisplay::isConnected())
        return { FileRenderer::kExitFailed, "--screenshot needs an X display; run it under xvfb-run." };

    OfflineHost host;
    if (const auto error = host.applySettings (options); error.isNotEmpty())
        return { FileRenderer::kExitUsage, error };

    const auto resolved = WorkingDirectory::resolve (options.screenshotFolder);
    if (resolved.error.isNotEmpty())
        return { FileRenderer::kExitFailed, resolved.error };
    const auto& folder = resolved.file;
    if (! folder.createDirectory())
        return { FileRenderer::kExitFailed, "Cannot create the folder " + folder.getFullPathName() + "." };

    auto& processor = host.getProcessor();
    // Declared after host, so on an early return too the editor is destroyed before the processor
    // it belongs to.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return { FileRenderer::kExitFailed, "The plug-in made no editor." };

    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);

    const auto layout = larchmere::parseFaceplateLayout (larchmere::embeddedFaceplateLayoutText());
    const auto aspect = WindowSizing::aspectFor (layout.width, layout.height);
    juce::StringArray written;
    for (const auto percent : WindowSizing::kOfferedPercents)
    {
        // The size comes from the layout's own width and the percentage, not from the previous
        // round, so rounding does not build up.
        const auto size = WindowSizing::sizeFor (layout.width, aspect, percent);
        editor->setSize (size.getWidth(), size.getHeight());
        settle();
        const auto file = folder.getChildFile (fileNameFor (percent));
        // A scale of 1.0 gives one image pixel per unit of editor size, whatever the display's
        // scaling.
        if (const auto error =
                PngFileWriter::write (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), file);
            error.isNotEmpty())
            return { FileRenderer::kExitFailed, error };
        // Reports the size the editor really has after settling, not the one requested.
        written.add (file.getFullPathName() + " (" + juce::String (editor->getWidth()) + " x " +
                     juce::String (editor->getHeight()) + ")");
    }

    editor.reset();
    if (! options.quiet)
        std::fputs ((written.joinIntoString ("\n") + "\n").toRawUTF8(), stdout);
    return {};
}
