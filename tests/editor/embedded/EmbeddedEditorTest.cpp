// The editor embedded in a host's window, as the plug-in wrappers embed it,
// on an X server with a window manager (with-openbox.sh starts both), the
// mouse and keys sent through the server as a musician's would be. The host
// is a stand-in: a top-level window that keeps its keyboard in a small focus
// window of its own, as GTK hosts do, and records the keys it receives.

#include "helpers/Emulator.h"
#include "helpers/JuceTestSupport.h"
#include "helpers/ScratchEditorSettings.h"
#include "helpers/ScratchHome.h"

#include "editor/LarchmereEffectsAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

// Last: Xlib's macros (None, Bool, Status...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
constexpr int kHostWidth = 1400;
constexpr int kHostHeight = 700;
// How long a wait for the window manager, a focus change or a key may take
// before the test gives up. Each normally ends within milliseconds; with a
// dozen private X servers and window managers starting at once on a busy
// machine, five seconds ran out once in a few hundred runs.
constexpr int kWaitMs = 20000;
constexpr int kSettleMs = 200;
// A key the editor's connection holds is handled within a turn or two of
// the window's display-rate timer (10 ms); left in the queue it waits for
// the next event from the server, a second or more on an idle faceplate.
constexpr int kKeyInFlightMs = 100;
constexpr int kPromptMs = 400;

// The stand-in host: its own connection to the server, its own window.
class HostWindow
{
public:
    HostWindow()
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        const auto root = DefaultRootWindow (display);
        window = XCreateSimpleWindow (display, root, 0, 0, kHostWidth, kHostHeight, 0, 0, 0x202020);
        XStoreName (display, window, "Stand-in host");
        XSelectInput (display, window, StructureNotifyMask | FocusChangeMask);

        // Focus is offered with WM_TAKE_FOCUS and handed to the focus window,
        // which lies outside the area the plug-in's window covers.
        takeFocus = XInternAtom (display, "WM_TAKE_FOCUS", False);
        Atom protocols[] = { XInternAtom (display, "WM_DELETE_WINDOW", False), takeFocus };
        XSetWMProtocols (display, window, protocols, 2);
        XWMHints hints {};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints (display, window, &hints);

        XSetWindowAttributes attributes {};
        attributes.event_mask = KeyPressMask | KeyReleaseMask | FocusChangeMask;
        focusWindow = XCreateWindow (display, window, -1, -1, 1, 1, 0, 0, InputOnly, nullptr, CWEventMask, &attributes);
        XMapWindow (display, focusWindow);
        XMapWindow (display, window);
        XFlush (display);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    // Handles what the server sent the host: focus offers and keys.
    void pump()
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type == ClientMessage && static_cast<Atom> (event.xclient.data.l[0]) == takeFocus)
                focusOwnWindow (static_cast<Time> (event.xclient.data.l[1]));
            else if (event.type == MapNotify && event.xmap.window == window)
                mapped = true;
            else if (event.type == KeyPress)
                keysReceived.push_back (XLookupKeysym (&event.xkey, 0));
        }
    }

    void focusOwnWindow (Time when = CurrentTime)
    {
        XSetInputFocus (display, focusWindow, RevertToParent, when);
        XFlush (display);
    }

    ::Window focusedWindow() const
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus (display, &focus, &revert);
        return focus;
    }

    bool hasFocus() const { return focusedWindow() == focusWindow; }

    bool windowManagerRuns() const
    {
        const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None)
            return false;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty (display,
                            DefaultRootWindow (display),
                            check,
                            0,
                            1,
                            False,
                            XA_WINDOW,
                            &type,
                            &format,
                            &count,
                            &after,
                            &data);
        const bool found = data != nullptr && count == 1;
        if (data != nullptr)
            XFree (data);
        return found;
    }

    // The mouse and the keyboard, through the server.
    void click (juce::Point<int> onScreen)
    {
        XTestFakeMotionEvent (display, -1, onScreen.x, onScreen.y, CurrentTime);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
    }

    void pressKey (KeySym key, bool shifted = false)
    {
        const auto shift = XKeysymToKeycode (display, XK_Shift_L);
        const auto code = XKeysymToKeycode (display, key);
        if (shifted)
            XTestFakeKeyEvent (display, shift, True, CurrentTime);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent (display, shift, False, CurrentTime);
        XFlush (display);
    }

    // Where a point of a window lies on the screen.
    juce::Point<int> onScreen (::Window of, juce::Point<int> local) const
    {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates (display, of, DefaultRootWindow (display), local.x, local.y, &x, &y, &child);
        return { x, y };
    }

    Display* display = nullptr;
    ::Window window = 0;
    ::Window focusWindow = 0;
    bool mapped = false;
    std::vector<KeySym> keysReceived;

private:
    Atom takeFocus = None;
};

// Both wrappers put the editor inside a component of theirs that comes to
// the front on a click, and add that one to the host's window.
class WrapperStandIn : public juce::Component
{
public:
    explicit WrapperStandIn (juce::Component& editor)
    {
        setBroughtToFrontOnMouseClick (true);
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
    }
};

class EmbeddedEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (larchmere::test::kUnderEmulation)
            GTEST_SKIP() << "the X11 focus and event handling under test is the same code on every architecture, "
                            "and under the emulator one of four runs at once once waited 100 s for its window "
                            "manager or its window's mapping; it runs on x86-64";
        ASSERT_NE (host.display, nullptr) << "needs an X display (run through with-openbox.sh)";
        ASSERT_TRUE (waitFor ([&] { return host.windowManagerRuns() && host.mapped; }))
            << "no window manager, or the host's window was never mapped";
        editor.reset (dynamic_cast<LarchmereEffectsAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        wrapper = std::make_unique<WrapperStandIn> (*editor);
        wrapper->setVisible (true);
        wrapper->addToDesktop (0, reinterpret_cast<void*> (host.window));
        ASSERT_TRUE (waitFor ([&] { return wrapper->isShowing(); }));

        // The host has the keyboard before the musician reaches for the plug-in.
        host.focusOwnWindow();
        ASSERT_TRUE (waitFor ([&] { return host.hasFocus(); }));
        settle();
    }

    void TearDown() override
    {
        if (host.display == nullptr)
            return;
        wrapper.reset();
        editor.reset();
        settle();
    }

    // Runs both sides' event loops until `done` or the time runs out.
    bool waitFor (const std::function<bool()>& done, int milliseconds = kWaitMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
        while (juce::Time::getMillisecondCounter() < end)
        {
            host.pump();
            if (done())
                return true;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        host.pump();
        return done();
    }

    // Presses a key and waits for what it does. A key is pressed once: a
    // second press after a slow first would be handled twice.
    bool press (KeySym key, const std::function<bool()>& done)
    {
        host.pressKey (key);
        return waitFor (done);
    }

    // A host may hand its keyboard to the plug-in's window.
    void handTheKeyboardToThePlugin()
    {
        const auto pluginWindow = reinterpret_cast<::Window> (wrapper->getWindowHandle());
        XSetInputFocus (host.display, pluginWindow, RevertToParent, CurrentTime);
        XFlush (host.display);
        ASSERT_TRUE (waitFor ([&] { return host.focusedWindow() == pluginWindow; }));
        // The window learns of its focus from an event of its own, which a
        // busy machine can deliver after the first key: let it arrive first.
        settle();
    }

    void settle()
    {
        waitFor ([] { return false; }, kSettleMs);
    }

    // Where a point of one of the editor's components lies on the screen.
    juce::Point<int> onScreen (juce::Component& component, juce::Point<float> local) const
    {
        const auto inWrapper = wrapper->getLocalPoint (&component, local).roundToInt();
        return host.onScreen (reinterpret_cast<::Window> (wrapper->getWindowHandle()), inWrapper);
    }

    std::map<juce::String, float> parameterValues() const
    {
        std::map<juce::String, float> values;
        for (auto* parameter : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values[ranged->getParameterID()] = ranged->getValue();
        return values;
    }

    larchmere::test::ScratchHome home;
    larchmere::test::ScratchEditorSettings settings;
    HostWindow host;
    std::unique_ptr<LarchmereEffectsAudioProcessor> processor = larchmere::test::makeProcessor();
    std::unique_ptr<LarchmereEffectsAudioProcessorEditor> editor;
    std::unique_ptr<WrapperStandIn> wrapper;
};

juce::Component& switchFor (LarchmereEffectsAudioProcessorEditor& editor, const juce::String& id)
{
    for (auto* lever : editor.getSwitches())
        if (lever->getTitle() == id)
            return *lever;
    ADD_FAILURE() << "no lever for " << id;
    return *editor.getSwitches().getFirst();
}

} // namespace

TEST_F (EmbeddedEditorTest, ClicksOnTheFaceplateLeaveTheKeysWithTheHost)
{
    auto& knob = *editor->getKnobs().getFirst();
    auto& bar = editor->getPresetBar();
    struct Target
    {
        const char* what;
        juce::Point<int> at;
        const char* changes; // the parameter the click switches, if any
    };
    const Target targets[] = {
        { "the IN button",
          onScreen (*editor->getInButtons().getFirst(),
                    editor->getInButtons().getFirst()->getLocalBounds().getCentre().toFloat()),
          "delayOn" },
        { "the SYNC lever",
          onScreen (switchFor (*editor, "delaySync"),
                    switchFor (*editor, "delaySync").getLocalBounds().getCentre().toFloat()),
          "delaySync" },
        { "a knob's cap", onScreen (knob, knob.getCentreInBounds()), nullptr },
        { "the preset bar", onScreen (bar, { 20.0f, static_cast<float> (bar.getHeight()) / 2.0f }), nullptr },
    };

    for (const auto& target : targets)
    {
        SCOPED_TRACE (target.what);
        const auto before = parameterValues();
        host.click (target.at);
        if (target.changes != nullptr)
        {
            EXPECT_TRUE (waitFor (
                [&] { return ! juce::exactlyEqual (parameterValues()[target.changes], before.at (target.changes)); }))
                << "the click did not reach " << target.what;
        }
        settle();

        EXPECT_TRUE (host.hasFocus()) << "the X input focus went to window " << host.focusedWindow();
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr)
            << "a control took the keyboard: " << juce::Component::getCurrentlyFocusedComponent()->getTitle();

        // Space, the transport key, reaches the host and changes nothing here.
        const auto afterClick = parameterValues();
        host.keysReceived.clear();
        EXPECT_TRUE (press (XK_space, [&] { return ! host.keysReceived.empty(); }))
            << "the host never saw the space bar";
        settle();
        EXPECT_EQ (parameterValues(), afterClick);
    }
}

TEST_F (EmbeddedEditorTest, TheSaveDialogsNameFieldTakesTheKeysAndGivesThemBack)
{
    // "SAVE" in the preset bar, with a factory preset current, opens the dialog.
    auto& bar = editor->getPresetBar();
    const float boxLeft = (static_cast<float> (bar.getWidth()) - 610.0f) / 2.0f + 92.0f;
    const auto saveInBar = juce::Point<float> (boxLeft + 422.0f + 29.0f, static_cast<float> (bar.getHeight()) / 2.0f);
    const auto saveInWrapper = wrapper->getLocalPoint (&bar, saveInBar).roundToInt();
    host.click (host.onScreen (reinterpret_cast<::Window> (wrapper->getWindowHandle()), saveInWrapper));

    juce::AlertWindow* dialog = nullptr;
    ASSERT_TRUE (waitFor (
        [&]
        {
            dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
            return dialog != nullptr && dialog->isShowing() && dialog->getTextEditor ("name") != nullptr &&
                   dialog->getTextEditor ("name")->hasKeyboardFocus (false);
        }))
        << "the save dialog did not open with the keyboard in its name field";

    for (const char* key : { "t", "a", "p", "e" })
        host.pressKey (XStringToKeysym (key));
    host.pressKey (XStringToKeysym ("x"), true);
    ASSERT_TRUE (waitFor ([&] { return dialog->getTextEditorContents ("name") == "tapeX"; }))
        << "the name field holds \"" << dialog->getTextEditorContents ("name") << "\"";
    EXPECT_TRUE (host.keysReceived.empty()) << "the host saw keys meant for the dialog";

    host.pressKey (XK_Escape);
    EXPECT_TRUE (waitFor ([&] { return juce::Component::getCurrentlyModalComponent() == nullptr; }))
        << "Escape did not close the dialog";
    EXPECT_TRUE (waitFor ([&] { return host.hasFocus(); })) << "the keyboard did not come back to the host";
}

TEST_F (EmbeddedEditorTest, WithTheKeyboardHandedOverTabReachesEveryControlAndItsKeysWork)
{
    handTheKeyboardToThePlugin();

    std::vector<juce::Component*> controls;
    for (auto* knob : editor->getKnobs())
        controls.push_back (knob);
    for (auto* button : editor->getInButtons())
        controls.push_back (button);
    for (auto* lever : editor->getSwitches())
        controls.push_back (lever);

    // Each Tab is followed to its end before the next.
    const auto tab = [&]
    {
        auto* before = juce::Component::getCurrentlyFocusedComponent();
        return press (XK_Tab, [&] { return juce::Component::getCurrentlyFocusedComponent() != before; });
    };
    std::vector<juce::Component*> reached;
    for (std::size_t i = 0; i <= controls.size(); ++i)
    {
        ASSERT_TRUE (tab()) << "Tab " << i + 1 << " moved the focus nowhere";
        reached.push_back (juce::Component::getCurrentlyFocusedComponent());
    }
    for (auto* control : controls)
    {
        EXPECT_NE (std::find (reached.begin(), reached.end(), control), reached.end())
            << "Tab never reached " << control->getTitle();
    }

    // On a knob reached by Tab the ring shows, and an arrow key turns it.
    auto& knob = *editor->getKnobs().getFirst();
    for (int presses = 0; juce::Component::getCurrentlyFocusedComponent() != &knob; ++presses)
    {
        ASSERT_LT (presses, 2 * int (reached.size())) << "Tab went round twice without reaching the first knob";
        ASSERT_TRUE (tab());
    }
    const auto withRing = knob.createComponentSnapshot (knob.getLocalBounds());
    const auto value = knob.getParameter().getValue();
    EXPECT_TRUE (press (XK_Up, [&] { return knob.getParameter().getValue() > value; })) << "Up did not turn the knob";

    // Focus given any other way shows no ring.
    knob.getParameter().setValueNotifyingHost (value);
    editor->getInButtons().getFirst()->grabKeyboardFocus();
    knob.grabKeyboardFocus();
    settle();
    const auto withoutRing = knob.createComponentSnapshot (knob.getLocalBounds());
    int differing = 0;
    for (int y = 0; y < withRing.getHeight(); ++y)
        for (int x = 0; x < withRing.getWidth(); ++x)
            differing += withRing.getPixelAt (x, y) != withoutRing.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 100) << "the knob looks the same with and without the Tab key's focus ring";
}

TEST_F (EmbeddedEditorTest, AKeyThatArrivesDuringAWaitForTheServerIsHandledWithoutAnotherEvent)
{
    handTheKeyboardToThePlugin();
    auto* before = juce::Component::getCurrentlyFocusedComponent();

    host.pressKey (XK_Tab);
    // The server has the key once it has answered the host, and sends it on
    // to the editor's connection soon after; the message loop is kept still
    // meanwhile, so the key waits there unread. A call of the editor's that
    // waits for the server's reply (a repaint's check for its completion, a
    // mouse query) then reads it into the connection's queue, past the
    // notice of the event loop.
    XSync (host.display, False);
    juce::Thread::sleep (kKeyInFlightMs);
    juce::Desktop::getMousePosition();

    EXPECT_TRUE (waitFor ([&] { return juce::Component::getCurrentlyFocusedComponent() != before; }, kPromptMs))
        << "the Tab waited in the queue for another event";
}
