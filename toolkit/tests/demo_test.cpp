// A container of picture buttons in a real window: the toolkit as a program
// uses it, with a screenshot kept in the build tree.
#include "window_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>

using tk_test::Scene;
using tk_test::StopFirst;
using tk_test::near;
using tk_test::waitFor;

namespace {

// A card: a rounded panel of one colour with a light emblem in the middle.
std::string makeCard(const std::string& name, sf::Color fill, int emblem) {
    const unsigned w = 160, h = 120;
    sf::Image img;
    img.create(w, h, sf::Color::Transparent);
    const float r = 14.f;
    for (unsigned y = 0; y < h; ++y) {
        for (unsigned x = 0; x < w; ++x) {
            const float cx = std::min(std::max(static_cast<float>(x), r), w - 1 - r);
            const float cy = std::min(std::max(static_cast<float>(y), r), h - 1 - r);
            const float d = std::hypot(x - cx, y - cy);
            if (d > r)
                continue;
            const float shade = 1.f - 0.35f * static_cast<float>(y) / h;
            sf::Color c(static_cast<sf::Uint8>(fill.r * shade), static_cast<sf::Uint8>(fill.g * shade),
                        static_cast<sf::Uint8>(fill.b * shade));
            if (d > r - 3)
                c = sf::Color(fill.r / 3, fill.g / 3, fill.b / 3);
            // Emblem around (80, 48): circle, square, triangle, diamond, ring, cross.
            const float ex = static_cast<float>(x) - 80.f, ey = static_cast<float>(y) - 48.f;
            bool mark = false;
            switch (emblem) {
            case 0: mark = std::hypot(ex, ey) < 22; break;
            case 1: mark = std::abs(ex) < 20 && std::abs(ey) < 20; break;
            case 2: mark = ey > -22 && ey < 20 && std::abs(ex) < (ey + 22) * 0.55f; break;
            case 3: mark = std::abs(ex) + std::abs(ey) < 24; break;
            case 4: mark = std::hypot(ex, ey) < 23 && std::hypot(ex, ey) > 13; break;
            default: mark = (std::abs(ex) < 7 && std::abs(ey) < 23) || (std::abs(ey) < 7 && std::abs(ex) < 23);
            }
            if (mark)
                c = sf::Color(250, 245, 230);
            img.setPixel(x, y, c);
        }
    }
    const std::string path = tk_test::tempDir() + "/" + name;
    img.saveToFile(path);
    return path;
}

std::string makeBackground() {
    sf::Image img;
    img.create(640, 480);
    for (unsigned y = 0; y < 480; ++y)
        for (unsigned x = 0; x < 640; ++x)
            img.setPixel(x, y, sf::Color(20 + y / 16, 28 + y / 12, 48 + y / 8));
    const std::string path = tk_test::tempDir() + "/demo-bg.png";
    img.saveToFile(path);
    return path;
}

std::atomic<int> chosen{-1};
void choose(int which) {
    chosen = which;
}

}  // namespace

TEST(Demo, ContainerOfPictureButtons) {
    sf::Font font;
    ASSERT_TRUE(font.loadFromFile(tk_test::fontPath()));
    Scene s(640, 480);
    s.divider.SetGraphic(makeBackground());
    GuiText title(GuiText::Center, GuiText::Begin);
    title.setFont(font);
    title.setCharacterSize(30);
    title.setString("Toolkit demo");
    s.divider.SetText(title);
    s.divider.positionText();

    const sf::Color colours[] = {{200, 60, 50}, {60, 150, 210}, {70, 170, 90},
                                 {220, 160, 40}, {150, 80, 190}, {60, 170, 170}};
    const char* names[] = {"Ember", "Tide", "Grove", "Dune", "Dusk", "Reef"};
    std::vector<std::unique_ptr<ClickButton>> buttons;
    for (int i = 0; i < 6; ++i) {
        const int x = 40 + (i % 3) * 200, y = 90 + (i / 3) * 180;
        buttons.emplace_back(new ClickButton(&s.gui, x, y, Callback(&choose, i), GuiElement::Absolute));
        buttons.back()->SetGraphic(makeCard(std::string(names[i]) + ".png", colours[i], i));
        GuiText label(GuiText::Center, GuiText::End);
        label.setFont(font);
        label.setCharacterSize(20);
        label.setOutlineThickness(2.f);
        label.setOutlineColor(sf::Color(20, 20, 30));
        label.setString(names[i]);
        label.setPosition(0.f, -14.f);
        buttons.back()->SetText(label);
    }
    for (int i = 0; i < 6; ++i)
        s.divider.AddGuiElement(names[i], buttons[i].get());
    s.gui.AddGuiDivider("main", &s.divider);
    StopFirst stop(s.gui);
    ASSERT_TRUE(s.enable());

    // Point at "Grove" so the shot shows its hover overlay. The window may
    // not show the first frames yet on a busy machine: take shots until one
    // shows everything expected below.
    ASSERT_TRUE(s.pointTo(500, 120));
    const auto cardAt = [&](int i) {
        return sf::Vector2u(40 + (i % 3) * 200 + 20, 90 + (i / 3) * 180 + 12);
    };
    const auto sum = [](sf::Color c) { return c.r + c.g + c.b; };
    // Every card shows in its own colour; the hovered one clearly lighter.
    const auto cardRight = [&](const sf::Image& img, int i) {
        const sf::Color c = img.getPixel(cardAt(i).x, cardAt(i).y);
        return i == 2 ? sum(c) > sum(colours[i]) + 60 : near(c, colours[i], 30);
    };
    // Labels drawn on the cards: light glyph pixels in the bottom band.
    const auto labelPixels = [](const sf::Image& img) {
        int light = 0;
        for (unsigned x = 40; x < 200; ++x)
            for (unsigned y = 180; y < 208; ++y)
                if (img.getPixel(x, y).r > 230 && img.getPixel(x, y).g > 230)
                    ++light;
        return light;
    };
    sf::Image img;
    const bool shown = waitFor([&] {
        img = s.shot();
        for (int i = 0; i < 6; ++i)
            if (!cardRight(img, i))
                return false;
        return labelPixels(img) > 20;
    }, [&] { s.frame(); });
    const char* dir = std::getenv("BC_SHOTS");
    const std::string shot = std::string(dir ? dir : tk_test::tempDir().c_str()) + "/toolkit_demo.png";
    EXPECT_TRUE(img.saveToFile(shot));
    EXPECT_TRUE(shown);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(cardRight(img, i)) << names[i];
    EXPECT_GT(labelPixels(img), 20);

    // And a real click on "Dusk" picks it.
    ASSERT_TRUE(s.pointTo(320, 330));
    ASSERT_TRUE(tk_test::xdotool({"mousedown", "1"}));
    ASSERT_TRUE(tk_test::xdotool({"mouseup", "1"}));
    ASSERT_TRUE(waitFor([&] { return chosen == 4; }, [&] { s.frame(); }));
}
