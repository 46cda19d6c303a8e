// The launcher's menu as main builds it, around a stand-in game, for the
// launcher's window tests; and events sent to its window as other clients
// (a window manager, the X server's input) would send them.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Launch.h"
#include "window_helpers.h"

// After SFML: Xlib's macros (None) would clash with its names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace launch_test {

using tk_test::waitFor;

// Counts the update passes that reach it.
struct PassCount : GuiElement {
    void Update(sf::RenderWindow*, GuiElement*) override {
        ++passes;
        at.push_back(std::chrono::steady_clock::now());
    }
    int passes = 0;
    std::vector<std::chrono::steady_clock::time_point> at;  // when each began
};

// The launcher's menu as main builds it, with stand-in pictures, run by the
// real menu loop on the test's main thread around a stand-in game. A script
// on another thread works the pointer; what must happen on the window's
// thread it hands to the next frame.
struct Menu {
    Menu() : events(&window), gui(&window, nullptr), divider(&gui, 0, 0, GuiElement::Absolute) {
        OpenMenuWindow(window, "Lanternhall");
        gui.SetEventStack(&events);
        // Made once: a table of cases builds many menus.
        static const std::string tune = tk_test::makeTune("menu.wav", 1);
        static const std::string background = tk_test::makePicture("background.png", 800, 600, sf::Color(40, 40, 70));
        static const std::string button = tk_test::makePicture("button.png", 150, 220, sf::Color(200, 120, 40));
        gui.SetMusic(tune);
        divider.SetGraphic(background);
        gui.AddGuiDivider("main", &divider);
        for (int i = 0; i < LaunchCount; ++i) {
            const LaunchEntry& entry = LaunchTable[i];
            buttons[i].emplace(&gui, entry.x, entry.y, Callback(SetString, std::make_pair(&choice, entry.key)),
                               GuiElement::Absolute);
            buttons[i]->SetGraphic(button);
            divider.AddGuiElement(entry.key, &*buttons[i]);
        }
        divider.AddGuiElement("passes", &passes);
    }
    ~Menu() {
        gui.Disable(true);
        if (script.joinable())
            script.join();
    }

    // Runs the menu until the script has ended it; returns the keys started.
    std::vector<std::string> run(const std::function<void()>& body,
                                 const std::function<void()>& duringGame = nullptr) {
        script = std::thread([&, body] {
            body();
            onWindowThread([&] {
                if (window.isOpen()) {
                    closedByScript = true;
                    events.PutBack(closeRequest());
                }
            });
        });
        MenuSeams seams;
        seams.run = [&](const LaunchEntry& entry) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                started.push_back(entry.key);
            }
            if (duringGame)
                duringGame();
            gameOver = true;
            ++games;
        };
        seams.draw = [&] {
            if (gameOver.exchange(false) && firstFrameAfterGame)
                firstFrameAfterGame();
            std::function<void()> job;
            {
                std::lock_guard<std::mutex> lock(mutex);
                job.swap(task);
            }
            if (job) {
                job();
                ++tasksDone;
            }
            DrawMenu(window, gui);
            {
                std::lock_guard<std::mutex> lock(mutex);
                frameTimes.push_back(std::chrono::steady_clock::now());
            }
            ++frames;
        };
        if (stepHook)
            seams.step = stepHook;
        if (rest)
            seams.rest = *rest;
        RunMenu(window, events, gui, choice, seams);
        menuDone = true;
        script.join();
        std::lock_guard<std::mutex> lock(mutex);
        return started;
    }

    static sf::Event closeRequest() {
        sf::Event e;
        e.type = sf::Event::Closed;
        return e;
    }
    // Has the next frame run job on the window's thread before it draws.
    void onWindowThread(std::function<void()> job) {
        const int done = tasksDone;
        {
            std::lock_guard<std::mutex> lock(mutex);
            task = std::move(job);
        }
        ASSERT_TRUE(waitFor([&] { return tasksDone > done || menuDone; }));
    }
    int passCount() {
        sf::Lock lock(gui.widgetLock);
        return passes.passes;
    }
    bool morePasses(int n) {
        const int from = passCount();
        return waitFor([&] { return passCount() >= from + n; });
    }
    // The middle of a game's button, in the window.
    static sf::Vector2i middle(const char* key) {
        const LaunchEntry& e = FindLaunchEntry(key);
        return sf::Vector2i(e.x + 75, e.y + 110);
    }
    // Puts the pointer there (a window of 800 x 600 lies at a known place
    // only to the window itself, so this runs on its thread).
    void pointAt(const char* key) {
        const sf::Vector2i at = middle(key);
        onWindowThread([this, at] { sf::Mouse::setPosition(at, window); });
        ASSERT_TRUE(waitFor([&] { return sf::Mouse::getPosition(window) == at; }));
    }

    sf::RenderWindow window;
    EventStack events;
    GUI gui;
    GuiDivider divider;
    std::string choice = "none";
    std::optional<ClickButton> buttons[LaunchCount];
    PassCount passes;
    std::thread script;
    std::mutex mutex;
    std::vector<std::string> started;
    std::function<void()> task;
    std::function<void()> firstFrameAfterGame;  // runs before that frame is drawn
    std::function<void(MenuStep)> stepHook;
    std::vector<std::chrono::steady_clock::time_point> frameTimes;  // under mutex
    std::optional<std::chrono::milliseconds> rest;
    std::atomic<bool> gameOver{false};
    std::atomic<int> tasksDone{0}, frames{0}, games{0};
    std::atomic<bool> menuDone{false};      // RunMenu has returned
    std::atomic<bool> closedByScript{false};  // the script's own close ended it
};

}  // namespace launch_test

namespace launch_test {

// Sends a window events through the X server and returns once the server
// has queued them for the window's program: its next take-in sees them.
inline void sendToWindow(sf::WindowHandle window, std::vector<XEvent> sent) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    for (XEvent& e : sent) {
        e.xany.display = display;
        e.xany.window = window;
        XSendEvent(display, window, False, NoEventMask, &e);
    }
    XSync(display, False);
    XCloseDisplay(display);
}

// Whether the window shows on the screen (mapped, and its parents too).
inline bool shown(sf::WindowHandle window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XWindowAttributes attributes{};
    const bool ok = XGetWindowAttributes(display, window, &attributes) != 0;
    XCloseDisplay(display);
    return ok && attributes.map_state == IsViewable;
}

// Events as the X server hands them to the window's program, to be sent
// one at a time or queued together behind one another.

// The close box's request, as a window manager sends it.
inline std::vector<XEvent> closeRequestEvents() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XCloseDisplay(display);
    return {e};
}

// A left click at a window pixel: a press and its release.
inline std::vector<XEvent> clickEvents(sf::Vector2i at) {
    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.button = Button1;
    press.xbutton.x = at.x;
    press.xbutton.y = at.y;
    press.xbutton.same_screen = True;
    XEvent release = press;
    release.xbutton.type = ButtonRelease;
    release.xbutton.state = Button1Mask;
    return {press, release};
}

// A key pressed and let go.
inline std::vector<XEvent> keyEvents(KeySym key = XK_Return) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    XEvent press{};
    press.xkey.type = KeyPress;
    press.xkey.keycode = XKeysymToKeycode(display, key);
    press.xkey.same_screen = True;
    XCloseDisplay(display);
    XEvent release = press;
    release.xkey.type = KeyRelease;
    return {press, release};
}

// Events queued one after the other.
inline std::vector<XEvent> inOrder(std::initializer_list<std::vector<XEvent>> parts) {
    std::vector<XEvent> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The pointer moved across the window, over buttons and between them.
inline std::vector<XEvent> pointerMoves() {
    std::vector<XEvent> moves;
    for (const sf::Vector2i at : {sf::Vector2i(10, 10), sf::Vector2i(105, 170), sf::Vector2i(400, 300),
                                  sf::Vector2i(600, 445), sf::Vector2i(790, 590)}) {
        XEvent e{};
        e.xmotion.type = MotionNotify;
        e.xmotion.x = at.x;
        e.xmotion.y = at.y;
        e.xmotion.same_screen = True;
        moves.push_back(e);
    }
    return moves;
}

// What a user's hand queues in passing: pointer moves and keys, each
// turned into one or more events by the window (a key also gives a text
// event).
inline std::vector<XEvent> movesAndKeys() {
    return inOrder({pointerMoves(), keyEvents(XK_a), keyEvents(XK_Return), keyEvents(XK_Escape), pointerMoves()});
}

inline void sendCloseRequest(sf::WindowHandle window) { sendToWindow(window, closeRequestEvents()); }

inline void sendClick(sf::WindowHandle window, sf::Vector2i at) { sendToWindow(window, clickEvents(at)); }

// Return pressed and let go.
inline void sendKey(sf::WindowHandle window) { sendToWindow(window, keyEvents()); }

}  // namespace launch_test
