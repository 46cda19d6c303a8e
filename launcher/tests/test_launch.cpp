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
#include "window_helpers.h"

namespace {

using tk_test::waitFor;

// Counts the update passes that reach it.
struct PassCount : GuiElement {
    void Update(sf::RenderWindow*, GuiElement*) override { ++passes; }
    int passes = 0;
};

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
        LaunchGame(key, window, events, gui, [&] {
            EXPECT_EQ(runs, 1) << "the choice was reset before the game ended";
            ++resets;
        }, [&](const LaunchEntry& entry) {
            ++runs;
            started = entry.executable;
            // While the game runs: no window, no update thread, no music.
            EXPECT_FALSE(window.isOpen());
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
        });
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(started, FindLaunchEntry(key).executable);

        // Back: the window, the music from its beginning, the update passes.
        EXPECT_TRUE(window.isOpen());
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

namespace {

// The launcher's menu as main builds it, with stand-in pictures, run by the
// real menu loop on the test's main thread around a stand-in game. A script
// on another thread works the pointer; what must happen on the window's
// thread it hands to the next frame.
struct Menu {
    Menu() : events(&window), gui(&window, nullptr), divider(&gui, 0, 0, GuiElement::Absolute) {
        OpenMenuWindow(window, "Lanternhall");
        gui.SetEventStack(&events);
        divider.SetGraphic(tk_test::makePicture("background.png", 800, 600, sf::Color(40, 40, 70)));
        gui.AddGuiDivider("main", &divider);
        for (int i = 0; i < LaunchCount; ++i) {
            const LaunchEntry& entry = LaunchTable[i];
            buttons[i].emplace(&gui, entry.x, entry.y, Callback(SetString, std::make_pair(&choice, entry.key)),
                               GuiElement::Absolute);
            buttons[i]->SetGraphic(tk_test::makePicture("button.png", 150, 220, sf::Color(200, 120, 40)));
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
        gui.Enable(false);
        script = std::thread([&, body] {
            body();
            onWindowThread([&] {
                if (window.isOpen())
                    events.PutBack(closeRequest());
            });
        });
        RunMenu(window, events, gui, choice, [&](const LaunchEntry& entry) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                started.push_back(entry.key);
            }
            if (duringGame)
                duringGame();
            gameOver = true;
            ++games;
        }, [&] {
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
            ++frames;
        });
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
        ASSERT_TRUE(waitFor([&] { return tasksDone > done || !window.isOpen(); }));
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
    std::atomic<bool> gameOver{false};
    std::atomic<int> tasksDone{0}, frames{0}, games{0};
};

}  // namespace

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
