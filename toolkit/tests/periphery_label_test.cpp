// Label values, copied or bound, without a window.
#include "GuiDivider.h"
#include "Label.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct ProbeLabel : Label
{
    using Label::Label;
    std::string Shown() const { return text->getString().toAnsiString(); }
    sf::Vector2f TextAt() const { return text->getPosition(); }
    int Mode() const { return dataMode; }
};

// A parent whose position the relative label follows.
struct Parent : GuiElement
{
    sf::Vector2f at;
    sf::Vector2<float> GetPosition() override { return at; }
};

} // namespace

TEST(PeripheryLabel, FormatsEachValueType)
{
    ProbeLabel label(nullptr, 5, 6, GuiElement::Absolute);
    EXPECT_EQ(label.Shown(), "");
    EXPECT_EQ(label.Mode(), 0);

    struct Case
    {
        const char* what;
        void (*set)(Label&);
        const char* shown;
    } cases[] = {
        {"int", [](Label& l) { l.SetData(7); }, "7"},
        {"negative int", [](Label& l) { l.SetData(-42); }, "-42"},
        {"float 0.1", [](Label& l) { l.SetData(0.1f); }, "0.1"},
        {"float 1.0", [](Label& l) { l.SetData(1.0f); }, "1"},
        {"float 2.5", [](Label& l) { l.SetData(2.5f); }, "2.5"},
        {"float third", [](Label& l) { l.SetData(1.0f / 3.0f); }, "0.333333"},
        {"float large", [](Label& l) { l.SetData(1234567.0f); }, "1.23457e+06"},
        {"char", [](Label& l) { l.SetData('Q'); }, "Q"},
        {"literal", [](Label& l) { l.SetData("score: 10"); }, "score: 10"},
        {"string", [](Label& l) { l.SetData(std::string("a b")); }, "a b"},
        {"null text", [](Label& l) { l.SetData(static_cast<const char*>(nullptr)); }, ""},
    };
    for (const Case& k : cases)
    {
        k.set(label);
        EXPECT_EQ(label.Shown(), k.shown) << k.what;
        EXPECT_EQ(label.Mode(), 1) << k.what;
        label.Update(nullptr, nullptr); // a copy stays as it was
        EXPECT_EQ(label.Shown(), k.shown) << k.what;
    }
}

TEST(PeripheryLabel, BoundVariablesFollowAtEachUpdate)
{
    ProbeLabel label(nullptr, 0, 0, GuiElement::Absolute);
    int score = 3;
    label.SetData(score); // a copy: later changes do not show
    score = 4;
    label.Update(nullptr, nullptr);
    EXPECT_EQ(label.Shown(), "3");

    label.SetData(&score); // bound: shown from the next update on
    EXPECT_EQ(label.Shown(), "3");
    EXPECT_EQ(label.Mode(), 2);
    label.Update(nullptr, nullptr);
    EXPECT_EQ(label.Shown(), "4");
    score = -17;
    label.Update(nullptr, nullptr);
    EXPECT_EQ(label.Shown(), "-17");

    float speed = 2.5f;
    label.SetData(&speed);
    label.Update(nullptr, nullptr);
    EXPECT_EQ(label.Shown(), "2.5");
    speed = 100.f;
    label.Update(nullptr, nullptr);
    EXPECT_EQ(label.Shown(), "100");

    std::string name = "Ada";
    label.SetData(&name);
    label.Update(nullptr, nullptr);
    EXPECT_EQ(label.Shown(), "Ada");
    name = "Grace";
    label.Update(nullptr, nullptr);
    EXPECT_EQ(label.Shown(), "Grace");

    char letters[] = "xyz"; // a writable array binds its first character only
    label.SetData(letters);
    label.Update(nullptr, nullptr);
    EXPECT_EQ(label.Shown(), "x");
    letters[0] = 'k';
    label.Update(nullptr, nullptr);
    EXPECT_EQ(label.Shown(), "k");

    // Back to a copy: the bound variable is the caller's and stays alive.
    label.SetData(std::string("done"));
    EXPECT_EQ(label.Shown(), "done");
    EXPECT_EQ(letters[0], 'k');
}

TEST(PeripheryLabel, DataFontAndPlacement)
{
    ProbeLabel label(nullptr, 0, 0, GuiElement::Relative);
    label.SetData(12);
    GuiText style(GuiText::Keep, GuiText::Keep);
    style.setPosition(10.7f, 20.2f);
    style.setString("ignored");
    label.SetDataFont(style);
    EXPECT_EQ(label.Shown(), "12"); // the string shown stays

    // A relative label follows its parent; its Keep text is cut to whole pixels.
    Parent parent;
    parent.at = sf::Vector2f(100.f, 50.f);
    label.SetPosition(5, 5, GuiElement::Relative);
    label.Update(nullptr, &parent);
    EXPECT_EQ(label.TextAt(), sf::Vector2f(10.f, 20.f));
    EXPECT_EQ(label.GetPosition(), sf::Vector2f(0.f, 0.f)); // the base's answer

    // Centred on a picture without texture at (105, 55): the text's own size is 0 here.
    label.SetDataFont(GuiText(GuiText::Center, GuiText::End));
    label.Update(nullptr, &parent);
    EXPECT_EQ(label.TextAt(), sf::Vector2f(105.f, 55.f));
    parent.at = sf::Vector2f(200.f, 0.f);
    label.Update(nullptr, &parent);
    EXPECT_EQ(label.TextAt(), sf::Vector2f(205.f, 5.f));
}
