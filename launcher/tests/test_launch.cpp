// The launch sequence around a stand-in game: the menu's window, music and
// update thread while the game runs and after it has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Launch.h"
#include "menu_rig.h"
#include "window_helpers.h"

namespace {

using tk_test::waitFor;
using launch_test::Menu;

using launch_test::PassCount;

}  // namespace

TEST(LaunchGame, TheMenuIsAwayWhileTheGameRunsAndBackWithItsMusicFromTheStart) {
    sf::RenderWindow window;
    OpenMenuWindow(window, "Lanternhall");
    EventStack events(&window);
    GUI gui(&window, nullptr);
    GuiDivider divider(&gui, 0, 0, GuiElement::Absolute);
    PassCount passes;
    divider.AddGuiElement("passes", &passes);
    gui.SetEventStack(&events);
    const std::string tune = tk_test::makeTune("menu.wav", 3);
    ASSERT_FALSE(tune.empty());
    gui.SetMusic(tune);
    gui.AddGuiDivider("main", &divider);
    gui.Enable(true);
    // The menu has played a while.
    ASSERT_TRUE(waitFor([&] { return gui.music.getPlayingOffset() > sf::milliseconds(1200); }));

    for (const char* key : {"maze", "zudad", "no such game"}) {
        SCOPED_TRACE(key);
        int resets = 0, runs = 0;
        std::string started;
        MenuSeams seams;
        seams.run = [&](const LaunchEntry& entry) {
            ++runs;
            started = entry.executable;
            // While the game runs: no window shown, no update thread, no music.
            EXPECT_FALSE(launch_test::shown(window.getSystemHandle()));
            EXPECT_FALSE(gui.enabled);
            EXPECT_EQ(gui.music.getStatus(), sf::Music::Stopped);
            int before = 0;
            {
                sf::Lock lock(gui.widgetLock);
                before = passes.passes;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            sf::Lock lock(gui.widgetLock);
            EXPECT_EQ(passes.passes, before) << "a pass ran while the game did";
            EXPECT_EQ(gui.music.getStatus(), sf::Music::Stopped);
        };
        LaunchGame(key, window, events, gui, [&] {
            EXPECT_EQ(runs, 1) << "the choice was reset before the game ended";
            ++resets;
        }, seams);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(started, FindLaunchEntry(key).executable);

        // Back: the window, the music from its beginning, the update passes.
        EXPECT_TRUE(window.isOpen());
        EXPECT_TRUE(launch_test::shown(window.getSystemHandle()));
        EXPECT_EQ(gui.music.getStatus(), sf::Music::Playing);
        EXPECT_LT(gui.music.getPlayingOffset(), sf::milliseconds(900));
        int after = 0;
        {
            sf::Lock lock(gui.widgetLock);
            after = passes.passes;
        }
        EXPECT_TRUE(waitFor([&] {
            sf::Lock lock(gui.widgetLock);
            return passes.passes > after;
        }));
        ASSERT_TRUE(waitFor([&] { return gui.music.getPlayingOffset() > sf::milliseconds(1200); }));
    }
    gui.Disable(true);
}


// A choice and a close request in the same frame: the close wins.
TEST(Menu, ACloseRightAfterAClickStartsNoGame) {
    Menu m;
    const auto started = m.run([&] {
        ASSERT_TRUE(m.morePasses(2));
        m.onWindowThread([&] {
            SetString(std::make_pair(&m.choice, std::string("maze")));
            m.events.PutBack(Menu::closeRequest());
        });
    });
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(m.window.isOpen());
}

// A double or a triple click starts one game, and clicks made while it runs
// start nothing afterwards; the next click does.
TEST(Menu, OneGamePerDoubleOrTripleClick) {
    Menu m;
    const auto started = m.run(
        [&] {
            for (const char* repeat : {"2", "3"}) {
                SCOPED_TRACE(std::string("clicks: ") + repeat);
                const int games = m.games;
                ASSERT_TRUE(m.morePasses(2));
                m.pointAt("maze");
                ASSERT_TRUE(tk_test::xdotool({"click", "--repeat", repeat, "--delay", "40", "1"}));
                ASSERT_TRUE(waitFor([&] { return m.games == games + 1; }));
                ASSERT_TRUE(m.morePasses(6));
                EXPECT_EQ(m.games, games + 1);
            }
            const int games = m.games;
            m.pointAt("tobbin");
            ASSERT_TRUE(tk_test::xdotool({"click", "1"}));
            ASSERT_TRUE(waitFor([&] { return m.games == games + 1; }));
        },
        [&] {
            // The menu's window is gone while a game runs: these land elsewhere.
            tk_test::xdotool({"mousemove", "400", "300", "click", "--repeat", "2", "1"});
        });
    EXPECT_EQ(started, (std::vector<std::string>{"maze", "maze", "tobbin"}));
}

// A click on the menu's new window before its first frame is drawn (where a
// button will show) starts nothing.
TEST(Menu, NoClickCountsBeforeTheMenuIsDrawnAgain) {
    Menu m;
    m.firstFrameAfterGame = [&] {
        const sf::Vector2i at = Menu::middle("slide");
        sf::Mouse::setPosition(at, m.window);
        ASSERT_TRUE(waitFor([&] { return sf::Mouse::getPosition(m.window) == at; }));
        ASSERT_TRUE(tk_test::xdotool({"click", "1"}));
        ASSERT_TRUE(waitFor([] { return !sf::Mouse::isButtonPressed(sf::Mouse::Left); }));
    };
    const auto started = m.run([&] {
        ASSERT_TRUE(m.morePasses(2));
        m.pointAt("maze");
        ASSERT_TRUE(tk_test::xdotool({"click", "1"}));
        ASSERT_TRUE(waitFor([&] { return m.games == 1; }));
        ASSERT_TRUE(m.morePasses(6));
    });
    EXPECT_EQ(started, std::vector<std::string>{"maze"});
}

// Two clicks taken in by one frame, before a pass: the earlier starts its
// game, whichever button comes first in the menu.
TEST(Menu, OfTwoClicksInOnePassTheEarlierWins) {
    for (const auto& order : {std::make_pair("maze", "shoot"), std::make_pair("shoot", "maze")}) {
        SCOPED_TRACE(std::string(order.first) + " then " + order.second);
        Menu m;
        const auto started = m.run([&] {
            ASSERT_TRUE(m.morePasses(2));
            m.onWindowThread([&] {
                // The frame's own take-in then finds them gone from the
                // queue, but the clicks are kept for the pass.
                sf::Lock hold(m.gui.widgetLock);
                ASSERT_TRUE(tk_test::tapsTakenInTogether(
                    m.window, m.events, {Menu::middle(order.first), Menu::middle(order.second)}));
            });
            ASSERT_TRUE(waitFor([&] { return m.games == 1; }));
            ASSERT_TRUE(m.morePasses(6));
        });
        EXPECT_EQ(started, std::vector<std::string>{order.first});
    }
}

// Two clicks on two games with a pass between them, both before the menu's
// loop looks at the choice: the earlier game starts, and only it.
TEST(Menu, OfTwoClicksWithAPassBetweenThemTheEarlierWins) {
    Menu m;
    const auto started = m.run([&] {
        ASSERT_TRUE(m.morePasses(2));
        m.onWindowThread([&] {
            // The loop waits here: each click is taken in, run by a pass
            // and its callback done before the next.
            for (const int i : {0, LaunchCount - 1}) {
                launch_test::sendClick(m.window.getSystemHandle(), Menu::middle(LaunchTable[i].key));
                bool released = false;
                ASSERT_TRUE(waitFor([&] {
                    sf::Lock lock(m.gui.widgetLock);
                    m.events.Update();
                    sf::Event e;
                    while (m.events.Poll(e))
                        released = released || e.type == sf::Event::MouseButtonReleased;
                    return released;
                }));
                ASSERT_TRUE(m.morePasses(2));
                ASSERT_TRUE(waitFor([&] { return !m.buttons[i]->Running(); }));
            }
        });
        ASSERT_TRUE(waitFor([&] { return m.games == 1; }));
        ASSERT_TRUE(m.morePasses(4));
    });
    EXPECT_EQ(started, std::vector<std::string>{LaunchTable[0].key});
}

// A choice wakes the menu's loop from its rest: with a rest of an hour the
// game still starts (the close request then comes as the window reopens).
TEST(Menu, AChoiceWakesTheRestingLoop) {
    tk_test::Watchdog watchdog(60, "the menu's loop slept through a choice");
    Menu m;
    m.rest = std::chrono::hours(1);
    m.stepHook = [&](MenuStep at) {
        if (at == MenuStep::Opened)
            m.events.PutBack(Menu::closeRequest());
    };
    const auto started = m.run([&] {
        ASSERT_TRUE(m.morePasses(2));
        SetString(std::make_pair(&m.choice, std::string("maze")));
        ASSERT_TRUE(waitFor([&] { return m.menuDone.load(); }));
    });
    EXPECT_EQ(started, std::vector<std::string>{"maze"});
    EXPECT_FALSE(m.closedByScript);
}

// The idle menu rests on both of its threads: frames and update passes each
// come at most once per 25 ms (a slow machine only spaces them further).
TEST(Menu, AnIdleMenuRests25msOnEveryThread) {
    EXPECT_EQ(MenuSeams().rest, std::chrono::milliseconds(25));
    Menu m;
    std::vector<std::chrono::steady_clock::time_point> frames, passes;
    m.run([&] {
        ASSERT_TRUE(m.morePasses(2));
        const auto skip = [&] {
            std::lock_guard<std::mutex> lock(m.mutex);
            return m.frameTimes.size();
        }();
        const auto skipPasses = static_cast<std::size_t>(m.passCount());
        ASSERT_TRUE(waitFor([&] { return m.frames >= static_cast<int>(skip) + 20; }));
        ASSERT_TRUE(m.morePasses(20));
        {
            std::lock_guard<std::mutex> lock(m.mutex);
            frames.assign(m.frameTimes.begin() + skip, m.frameTimes.end());
        }
        sf::Lock lock(m.gui.widgetLock);
        passes.assign(m.passes.at.begin() + skipPasses, m.passes.at.end());
    });
    for (const auto* times : {&frames, &passes}) {
        SCOPED_TRACE(times == &frames ? "frames" : "update passes");
        ASSERT_GE(times->size(), 20u);
        for (std::size_t i = 1; i < times->size(); ++i)
            EXPECT_GE((*times)[i] - (*times)[i - 1], std::chrono::microseconds(24500)) << i;
    }
}
