// A real window on the test's own X server with a GUI over it, pumped and
// drawn by the test's main thread as a program would.
#ifndef TOOLKIT_WINDOW_HELPERS_H
#define TOOLKIT_WINDOW_HELPERS_H

#include "GUI.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace tk_test {

inline bool near(sf::Color a, sf::Color b, int tol = 3) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

inline sf::Color overlaid(sf::Color base, sf::Color over) {
    auto mix = [&](int b, int o) { return static_cast<sf::Uint8>((o * over.a + b * (255 - over.a)) / 255); };
    return sf::Color(mix(base.r, over.r), mix(base.g, over.g), mix(base.b, over.b));
}

struct Scene {
    Scene(unsigned w, unsigned h)
        : window(sf::VideoMode(w, h), "toolkit test", sf::Style::Titlebar | sf::Style::Close),
          events(&window),
          gui(&window, nullptr),
          divider(&gui, 0, 0, GuiElement::Absolute) {
        gui.SetEventStack(&events);
    }
    ~Scene() {
        xdotool({"mouseup", "1"});
        gui.Disable(true);
    }

    // One frame of the program's loop: events in under widgetLock, drained,
    // then the GUI drawn.
    void frame(bool present = true) {
        {
            sf::Lock lock(gui.widgetLock);
            events.Update();
        }
        sf::Event e;
        while (events.Poll(e)) {
        }
        window.clear(sf::Color::Black);
        gui.Draw();
        ++frames;
        if (present)
            window.display();
    }

    // Enables the GUI: presses taken in from here on count.
    bool enable() {
        gui.Enable(false);
        return gui.enabled;
    }

    sf::Image shot() {
        frame(false);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        sf::Image img = window.capture();
#pragma GCC diagnostic pop
        window.display();
        return img;
    }

    // Puts the pointer on a window pixel and waits until the window sees it there.
    bool pointTo(int x, int y) {
        const sf::Vector2i want(x, y);
        return waitFor([&] { return sf::Mouse::getPosition(window) == want; },
                       [&] {
                           sf::Mouse::setPosition(want, window);
                           frame();
                       });
    }

    sf::RenderWindow window;
    EventStack events;
    GUI gui;
    GuiDivider divider;
    int frames = 0;
};

// Taps the left button at each window pixel in turn and takes the taps into
// the queue (draining it), all without a pass between them when the caller
// holds widgetLock: they reach the next pass together.
inline bool tapsTakenInTogether(sf::RenderWindow& window, EventStack& events,
                                const std::vector<sf::Vector2i>& pixels) {
    for (const sf::Vector2i at : pixels) {
        sf::Mouse::setPosition(at, window);
        if (!waitFor([&] { return sf::Mouse::getPosition(window) == at; }) || !xdotool({"click", "1"}))
            return false;
    }
    std::size_t releases = 0;
    return waitFor([&] {
        events.Update();
        sf::Event e;
        while (events.Poll(e))
            releases += e.type == sf::Event::MouseButtonReleased;
        return releases == pixels.size();
    });
}

// Counts passes: one is added before and one after the button under test.
// Read under widgetLock they are equal between passes and differ by one
// while the pass waits inside the button with the lock let go.
struct PassMark : GuiElement {
    void Update(sf::RenderWindow*, GuiElement*) override {
        ++passes;
        thread = std::this_thread::get_id();
    }
    bool HasInput() override { return input; }
    int passes = 0;
    bool input = false;
    std::thread::id thread;
};

// Stops the GUI before the widgets of a test go (declare it after them).
struct StopFirst {
    explicit StopFirst(GUI& gui) : gui(gui) {}
    ~StopFirst() {
        xdotool({"mouseup", "1"});
        gui.Disable(false);
    }
    GUI& gui;
};

// Ends the test program with a message when a test has not finished in
// time: a frozen GUI blocks the test's own thread on widgetLock.
struct Watchdog {
    Watchdog(int seconds, const char* what)
        : thread([this, seconds, what] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!done.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished; })) {
                  std::fprintf(stderr, "FAILED: %s (no end after %d s)\n", what, seconds);
                  std::_Exit(1);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        done.notify_all();
        thread.join();
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread thread;
};

}  // namespace tk_test

#endif
