// The launch sequence stepped through: at one of its steps an event reaches
// the menu's window (sent at that very step, so the outcome does not depend
// on the machine's speed), and what follows is fixed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "menu_rig.h"

using launch_test::Menu;
using tk_test::waitFor;

namespace {

// What reaches the window at the step. The last two queue a close request
// (and a click on another game) behind pointer moves and keys, all in the
// window's queue before its next take-in: that take-in must honour the close
// as it would a close alone, not a frame or a step later.
enum class Poke {
    Close,
    ClickOnAnotherGame,
    ClickOnTheBackground,
    Key,
    CloseBehindMovesAndKeys,
    ClickAndCloseBehindMovesAndKeys,
};

const Poke pokes[] = {Poke::Close, Poke::ClickOnAnotherGame, Poke::ClickOnTheBackground, Poke::Key,
                      Poke::CloseBehindMovesAndKeys, Poke::ClickAndCloseBehindMovesAndKeys};

const char* pokeName(Poke p) {
    switch (p) {
    case Poke::Close: return "a close request";
    case Poke::ClickOnAnotherGame: return "a click on another game";
    case Poke::ClickOnTheBackground: return "a click on the background";
    case Poke::Key: return "a key";
    case Poke::CloseBehindMovesAndKeys: return "a close request behind pointer moves and keys";
    case Poke::ClickAndCloseBehindMovesAndKeys: return "a click and a close request behind pointer moves and keys";
    }
    return "?";
}

bool closes(Poke p) {
    return p == Poke::Close || p == Poke::CloseBehindMovesAndKeys || p == Poke::ClickAndCloseBehindMovesAndKeys;
}

const char* stepName(MenuStep s) {
    switch (s) {
    case MenuStep::FirstFrame: return "FirstFrame";
    case MenuStep::Enable: return "Enable";
    case MenuStep::Disable: return "Disable";
    case MenuStep::HideWindow: return "HideWindow";
    case MenuStep::Game: return "Game";
    case MenuStep::OpenWindow: return "OpenWindow";
    case MenuStep::Opened: return "Opened";
    case MenuStep::Frame: return "Frame";
    }
    return "?";
}

std::string names(const std::vector<MenuStep>& steps) {
    std::string s;
    for (const MenuStep step : steps)
        s += std::string(s.empty() ? "" : ", ") + stepName(step);
    return "[" + s + "]";
}

// The events of a poke, as the window's queue holds them.
std::vector<XEvent> xEvents(Poke p) {
    using namespace launch_test;
    switch (p) {
    case Poke::Close: return closeRequestEvents();
    case Poke::ClickOnAnotherGame: return clickEvents(Menu::middle("slide"));
    case Poke::ClickOnTheBackground: return clickEvents(sf::Vector2i(400, 30));
    case Poke::Key: return keyEvents();
    case Poke::CloseBehindMovesAndKeys: return inOrder({movesAndKeys(), closeRequestEvents()});
    case Poke::ClickAndCloseBehindMovesAndKeys:
        return inOrder({movesAndKeys(), clickEvents(Menu::middle("slide")), movesAndKeys(), closeRequestEvents()});
    }
    return {};
}

// The same as the window's own events, for a window that has none.
std::vector<sf::Event> sfEvents(Poke p) {
    const auto make = [](sf::Event::EventType type) {
        sf::Event e;
        e.type = type;
        if (type == sf::Event::MouseButtonReleased)
            e.mouseButton = sf::Event::MouseButtonEvent{sf::Mouse::Left, 300, 200};
        if (type == sf::Event::MouseMoved)
            e.mouseMove = sf::Event::MouseMoveEvent{100, 100};
        return e;
    };
    std::vector<sf::Event> noise;
    if (p == Poke::CloseBehindMovesAndKeys || p == Poke::ClickAndCloseBehindMovesAndKeys)
        noise = {make(sf::Event::MouseMoved), make(sf::Event::KeyPressed), make(sf::Event::KeyReleased),
                 make(sf::Event::MouseMoved)};
    if (p == Poke::ClickAndCloseBehindMovesAndKeys)
        noise.push_back(make(sf::Event::MouseButtonReleased));
    if (closes(p))
        noise.push_back(make(sf::Event::Closed));
    else
        noise.push_back(make(p == Poke::Key ? sf::Event::KeyPressed : sf::Event::MouseButtonReleased));
    return noise;
}

// Sends the events to the window, hidden or not, all queued before the
// sequence's next take-in; were there no window, they stand for what the
// queue holds.
void poke(Menu& m, Poke p) {
    if (!m.window.isOpen()) {
        for (const sf::Event& e : sfEvents(p))
            m.events.PutBack(e);
        return;
    }
    launch_test::sendToWindow(m.window.getSystemHandle(), xEvents(p));
}

struct Step {
    MenuStep step;
    int occurrence;  // FirstFrame and Enable come at start-up, then after the game
    bool beforeTheGame;
    const char* what;
    // The steps that still come after a close request at this step: those
    // up to the next take-in of the window's events, which honours it.
    std::vector<MenuStep> afterClose;
};

const Step steps[] = {
    {MenuStep::FirstFrame, 1, true, "start-up, before the first frame", {MenuStep::Enable}},
    {MenuStep::Enable, 1, true, "start-up, the first frame drawn, before Enable", {}},
    {MenuStep::Disable, 1, true, "a game chosen, before Disable", {MenuStep::HideWindow}},
    {MenuStep::HideWindow, 1, true, "disabled, before the window is hidden", {}},
    {MenuStep::Game, 1, false, "the game running", {MenuStep::OpenWindow}},
    {MenuStep::OpenWindow, 1, false, "the game over, before the window is made anew", {}},
    {MenuStep::Opened, 1, false, "the window open again, before its first take-in", {}},
    {MenuStep::FirstFrame, 2, false, "before the new window's first frame", {MenuStep::Enable, MenuStep::Frame}},
    {MenuStep::Enable, 2, false, "the new window drawn, before Enable", {MenuStep::Frame}},
};

void PrintTo(const Step& s, std::ostream* os) { *os << s.what; }

}  // namespace

// Each step x each poke. A close request ends the launcher at the next
// take-in, also behind other events, with no game after it (none at all
// when it came before the game); anything else leaves the one game clicked
// first, "maze", as the only game started. That click too comes behind
// pointer moves and keys. One test per step: each runs as a shard of its own.
class LaunchSteps : public ::testing::TestWithParam<Step> {};

TEST_P(LaunchSteps, EachStepMeetsACloseAClickAndAKey) {
    const Step& s = GetParam();
    for (const Poke p : pokes) {
        SCOPED_TRACE(std::string(pokeName(p)) + " at: " + s.what);
        tk_test::Watchdog watchdog(120, "the stepped launch sequence did not end");
        Menu m;
        int seen = 0;
        bool poked = false;
        std::vector<MenuStep> after;
        m.stepHook = [&](MenuStep at) {
            if (poked) {
                after.push_back(at);
            } else if (at == s.step && ++seen == s.occurrence) {
                poked = true;
                poke(m, p);
            }
        };
        const auto started = m.run([&] {
            ASSERT_TRUE(waitFor([&] { return m.menuDone || m.passCount() >= 2; }));
            if (m.menuDone)
                return;
            m.onWindowThread([&] {
                launch_test::sendToWindow(
                    m.window.getSystemHandle(),
                    launch_test::inOrder({launch_test::movesAndKeys(), launch_test::clickEvents(Menu::middle("maze"))}));
            });
            ASSERT_TRUE(waitFor([&] { return m.menuDone || m.games == 1; }));
            // The menu back, and time for a wrong game to start.
            const int from = m.passCount();
            ASSERT_TRUE(waitFor([&] { return m.menuDone || m.passCount() >= from + 4; }));
            m.onWindowThread([] {});
        });
        EXPECT_TRUE(poked);
        EXPECT_FALSE(m.window.isOpen());
        if (closes(p)) {
            EXPECT_FALSE(m.closedByScript) << "the close request was lost";
            EXPECT_EQ(names(after), names(s.afterClose)) << "the steps after the close request";
            EXPECT_EQ(started, s.beforeTheGame ? std::vector<std::string>{}
                                               : std::vector<std::string>{"maze"});
        } else {
            EXPECT_TRUE(m.closedByScript);
            EXPECT_EQ(started, std::vector<std::string>{"maze"});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LaunchSteps, ::testing::ValuesIn(steps));
