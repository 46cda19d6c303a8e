// The launch sequence stepped through: at one of its steps an event reaches
// the menu's window (sent at that very step, so the outcome does not depend
// on the machine's speed), and what follows is fixed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_rig.h"

using launch_test::Menu;
using tk_test::waitFor;

namespace {

enum class Poke { Close, ClickOnAnotherGame, ClickOnTheBackground, Key };

const char* pokeName(Poke p) {
    switch (p) {
    case Poke::Close: return "a close request";
    case Poke::ClickOnAnotherGame: return "a click on another game";
    case Poke::ClickOnTheBackground: return "a click on the background";
    case Poke::Key: return "a key";
    }
    return "?";
}

// Sends the event to the window, hidden or not; were there none, it stands
// for one the queue holds.
void poke(Menu& m, Poke p) {
    if (!m.window.isOpen()) {
        sf::Event e;
        e.type = p == Poke::Close ? sf::Event::Closed
                                  : p == Poke::Key ? sf::Event::KeyPressed : sf::Event::MouseButtonReleased;
        if (e.type == sf::Event::MouseButtonReleased)
            e.mouseButton = sf::Event::MouseButtonEvent{sf::Mouse::Left, 300, 200};
        m.events.PutBack(e);
        return;
    }
    const sf::WindowHandle window = m.window.getSystemHandle();
    switch (p) {
    case Poke::Close: launch_test::sendCloseRequest(window); break;
    case Poke::ClickOnAnotherGame: launch_test::sendClick(window, Menu::middle("slide")); break;
    case Poke::ClickOnTheBackground: launch_test::sendClick(window, sf::Vector2i(400, 30)); break;
    case Poke::Key: launch_test::sendKey(window); break;
    }
}

struct Step {
    MenuStep step;
    int occurrence;  // FirstFrame and Enable come at start-up, then after the game
    bool beforeTheGame;
    const char* what;
};

const Step steps[] = {
    {MenuStep::FirstFrame, 1, true, "start-up, before the first frame"},
    {MenuStep::Enable, 1, true, "start-up, the first frame drawn, before Enable"},
    {MenuStep::Disable, 1, true, "a game chosen, before Disable"},
    {MenuStep::HideWindow, 1, true, "disabled, before the window is hidden"},
    {MenuStep::Game, 1, false, "the game running"},
    {MenuStep::OpenWindow, 1, false, "the game over, before the window is made anew"},
    {MenuStep::Opened, 1, false, "the window open again, before its first take-in"},
    {MenuStep::FirstFrame, 2, false, "before the new window's first frame"},
    {MenuStep::Enable, 2, false, "the new window drawn, before Enable"},
};

}  // namespace

// Each step x each event. A close request ends the launcher with no game
// after it (none at all when it came before the game); anything else leaves
// the one game clicked first, "maze", as the only game started.
TEST(LaunchSteps, EveryStepMeetsACloseAClickAndAKey) {
    for (const Step& s : steps) {
        for (const Poke p : {Poke::Close, Poke::ClickOnAnotherGame, Poke::ClickOnTheBackground, Poke::Key}) {
            SCOPED_TRACE(std::string(pokeName(p)) + " at: " + s.what);
            tk_test::Watchdog watchdog(120, "the stepped launch sequence did not end");
            Menu m;
            int seen = 0;
            m.stepHook = [&](MenuStep at) {
                if (at == s.step && ++seen == s.occurrence)
                    poke(m, p);
            };
            const auto started = m.run([&] {
                ASSERT_TRUE(waitFor([&] { return m.menuDone || m.passCount() >= 2; }));
                if (m.menuDone)
                    return;
                m.onWindowThread([&] { launch_test::sendClick(m.window.getSystemHandle(), Menu::middle("maze")); });
                ASSERT_TRUE(waitFor([&] { return m.menuDone || m.games == 1; }));
                // The menu back, and time for a wrong game to start.
                const int from = m.passCount();
                ASSERT_TRUE(waitFor([&] { return m.menuDone || m.passCount() >= from + 4; }));
                m.onWindowThread([] {});
            });
            EXPECT_FALSE(m.window.isOpen());
            if (p == Poke::Close) {
                EXPECT_FALSE(m.closedByScript) << "the close request was lost";
                EXPECT_EQ(started, s.beforeTheGame ? std::vector<std::string>{}
                                                   : std::vector<std::string>{"maze"});
            } else {
                EXPECT_TRUE(m.closedByScript);
                EXPECT_EQ(started, std::vector<std::string>{"maze"});
            }
        }
    }
}
