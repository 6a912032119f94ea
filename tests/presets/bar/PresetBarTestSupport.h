#pragma once

// Helpers for the preset bar tests: a stand-in for the bar's dialogs that
// keeps every menu and box with the callback the bar gave it, so a test can
// read them and answer them (also after the bar is gone), the menu's lines
// as plain values, and the tips and help sections the editor hands in.

#include "helpers/ComponentDriver.h"
#include "helpers/PluginStateHelpers.h"

#include "editor/HelpContent.h"
#include "presets/bar/PresetBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#if JUCE_LINUX
#include <dlfcn.h>
#endif

namespace larchmere::test
{
// Outlives the bar, so that answers can come after the bar was deleted.
struct DialogLog
{
    struct Menu
    {
        juce::PopupMenu menu;
        juce::PopupMenu::Options options;
        std::function<void (int)> onChoice;
    };
    struct Box
    {
        juce::MessageBoxOptions options;
        std::function<void (int)> onButton;
    };
    struct Window
    {
        std::unique_ptr<juce::AlertWindow> window;
        std::function<void (int)> onButton;
    };

    std::vector<Menu> menus;
    std::vector<Box> boxes;
    std::vector<Window> windows;
    std::vector<juce::File> revealedFolders;

    size_t count() const { return menus.size() + boxes.size() + windows.size(); }
};

class RecordingDialogs : public presets::PresetBarDialogs
{
public:
    explicit RecordingDialogs (DialogLog& logToFill) : log (logToFill) {}

    void showMenu (juce::PopupMenu menu,
                   const juce::PopupMenu::Options& options,
                   std::function<void (int)> onChoice) override
    {
        log.menus.push_back ({ std::move (menu), options, std::move (onChoice) });
    }

    void showMessageBox (const juce::MessageBoxOptions& options, std::function<void (int)> onButton) override
    {
        log.boxes.push_back ({ options, std::move (onButton) });
    }

    void showAlertWindow (std::unique_ptr<juce::AlertWindow> window, std::function<void (int)> onButton) override
    {
        log.windows.push_back ({ std::move (window), std::move (onButton) });
    }

    void revealFolder (const juce::File& folder) override { log.revealedFolders.push_back (folder); }

private:
    DialogLog& log;
};

// One line of a pop-up menu, flattened for comparison.
struct MenuLine
{
    enum Kind
    {
        item,
        header,
        separator,
        subMenu
    };

    Kind kind = item;
    juce::String text;
    int id = 0;
    bool enabled = true;
    bool ticked = false;
};

inline std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& entry = it.getItem();
        auto kind = MenuLine::item;
        if (entry.isSectionHeader)
            kind = MenuLine::header;
        else if (entry.isSeparator)
            kind = MenuLine::separator;
        else if (entry.subMenu != nullptr)
            kind = MenuLine::subMenu;
        lines.push_back ({ kind, entry.text, entry.itemID, entry.isEnabled, entry.isTicked });
    }
    return lines;
}

inline const juce::PopupMenu* subMenuOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().subMenu.get();
    return nullptr;
}

// The tips and help sections the editor hands to the bar.
inline void addEditorHelp (presets::PresetBar& bar)
{
    HelpContent::addTo (bar);
}

// The framework installs its X error handlers only in standalone apps and
// leaves them to the host in a plug-in. On a bare virtual display, with no
// window manager, some window-manager atoms do not exist yet, and Xlib's
// default handler would end the test process over the first window. Like a
// host, the tests ignore such errors. Call before creating any window.
inline void ignoreXErrorsAsAHostWould()
{
#if JUCE_LINUX
    static const bool installed = []
    {
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
            if (auto* setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });
        return true;
    }();
    juce::ignoreUnused (installed);
#endif
}

// Lets timers and asynchronous calls run for a while.
inline void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

} // namespace larchmere::test
