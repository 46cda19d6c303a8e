// The launch sequence around a stand-in game: the menu's window, music and
// update thread while the game runs and after it has ended.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Launch.h"
#include "test_helpers.h"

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
