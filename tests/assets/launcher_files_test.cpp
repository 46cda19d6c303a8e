// The launcher's files are where it looks for them, decode, and have the
// sizes its layout expects; its tune plays through SFML.
#include <SFML/Audio.hpp>
#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string root() {
    const char* r = std::getenv("BC_COLLECTION");
    return std::string(r ? r : "collection") + "/";
}

struct Picture {
    const char* path;
    unsigned w, h;
};

TEST(LauncherFiles, PicturesDecodeAtTheirSizes) {
    const Picture pictures[] = {
        {"Resources/Graphics/background.png", 800, 600},
        {"Resources/Graphics/hedgewander.png", 150, 220},
        {"Resources/Graphics/tessmark.png", 150, 220},
        {"Resources/Graphics/tobbin.png", 150, 220},
        {"Resources/Graphics/rallix war.png", 150, 220},
        {"Resources/Graphics/corvahl.png", 150, 220},
        {"Resources/Graphics/zudad.png", 150, 220},
        {"Resources/Graphics/shooter.png", 150, 220},
        {"Resources/Graphics/icon.png", 32, 32},
    };
    for (const auto& p : pictures) {
        sf::Image img;
        ASSERT_TRUE(img.loadFromFile(root() + p.path)) << p.path;
        EXPECT_EQ(img.getSize().x, p.w) << p.path;
        EXPECT_EQ(img.getSize().y, p.h) << p.path;
    }
}

TEST(LauncherFiles, ButtonsDoNotOverlapInTheWindow) {
    // Top-left corners from the launch table; a 150 x 220 picture at each.
    const int xy[][2] = {{30, 60}, {230, 60}, {430, 60}, {630, 60}, {125, 335}, {325, 335}, {525, 335}};
    for (auto& a : xy) {
        EXPECT_LE(a[0] + 150, 800);
        EXPECT_LE(a[1] + 220, 600);
        for (auto& b : xy)
            if (&a != &b) {
                EXPECT_FALSE(a[0] < b[0] + 150 && b[0] < a[0] + 150 && a[1] < b[1] + 220 && b[1] < a[1] + 220);
            }
    }
}

TEST(LauncherFiles, MenuMusicPlays) {
    sf::Music music;
    ASSERT_TRUE(music.openFromFile(root() + "Resources/Audio/music.wav"));
    float secs = music.getDuration().asSeconds();
    EXPECT_GE(secs, 10.f);
    EXPECT_LE(secs, 30.f);
    music.play();
    EXPECT_EQ(music.getStatus(), sf::Music::Playing);
    // It moves on, however slowly a busy machine lets it.
    const sf::Clock clock;
    while (music.getPlayingOffset() == sf::Time::Zero && clock.getElapsedTime() < sf::seconds(20))
        sf::sleep(sf::milliseconds(10));
    EXPECT_GT(music.getPlayingOffset().asMilliseconds(), 0);
    music.stop();
}

}  // namespace
