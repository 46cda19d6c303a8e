// The launch sequence around a stand-in game: the menu's window, music and
// update thread while the game runs and after it has ended.
#include <gtest/gtest.h>

#include <SFML/Audio.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Launch.h"

namespace {

bool waitFor(const std::function<bool()>& pred, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Three seconds of a quiet tone, as menu music.
std::string makeTune() {
    std::vector<sf::Int16> samples(44100 * 3);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<sf::Int16>(3000 * std::sin(i * 0.05));
    sf::SoundBuffer buffer;
    EXPECT_TRUE(buffer.loadFromSamples(samples.data(), samples.size(), 1, 44100));
    char dir[] = "/tmp/bc-launch-XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/tune.wav";
    EXPECT_TRUE(buffer.saveToFile(path));
    return path;
}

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
    gui.SetMusic(makeTune());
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
