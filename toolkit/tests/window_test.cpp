// Toolkit tests on a real window under Xvfb: textures, mouse tests, real
// clicks through XTest, the picture cursor and the window's events.
#include "window_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cmath>
#include <thread>

using tk_test::PassMark;
using tk_test::Scene;
using tk_test::StopFirst;
using tk_test::makePicture;
using tk_test::near;
using tk_test::waitFor;
using tk_test::xdotool;

namespace {

const sf::Color kRed(200, 30, 30), kGrey(90, 90, 90), kGreen(30, 180, 60);

struct Record {
    std::atomic<int> runs{0};
    sf::Mutex mutex;
    std::thread::id thread;
};
void record(Record* r) {
    sf::Lock lock(r->mutex);
    r->thread = std::this_thread::get_id();
    ++r->runs;
}

struct ClickRig {
    ClickRig()
        : scene(400, 300),
          button(&scene.gui, 50, 60, Callback(&record, &rec), GuiElement::Absolute),
          stop(scene.gui) {
        scene.divider.SetGraphic(makePicture("bg.png", 400, 300, kGrey));
        button.SetGraphic(makePicture("red.png", 100, 80, kRed));
        scene.divider.AddGuiElement("before", &before);
        scene.divider.AddGuiElement("button", &button);
        scene.divider.AddGuiElement("after", &after);
        scene.gui.AddGuiDivider("main", &scene.divider);
        EXPECT_TRUE(scene.enable());
    }
    // True while a pass is inside the button with widgetLock let go; with an
    // event queue no pass ever waits there.
    bool waiting() {
        sf::Lock lock(scene.gui.widgetLock);
        return before.passes == after.passes + 1;
    }
    int passes() {
        sf::Lock lock(scene.gui.widgetLock);
        return after.passes;
    }
    // Waits until n more whole passes have run.
    bool morePasses(int n) {
        const int from = passes();
        return waitFor([&] { return passes() >= from + n; }, [&] { scene.frame(); });
    }
    // A press held while frames take it in and passes go over it.
    bool holdPress() {
        return xdotool({"mousedown", "1"}) &&
               waitFor([] { return sf::Mouse::isButtonPressed(sf::Mouse::Left); }) && morePasses(2);
    }
    // A press at `press` and its release at `release` that both fall between
    // two passes (no pass runs while the test holds widgetLock), each taken
    // into the queue, which is emptied after the press or after the release
    // when asked.
    enum class Empty { Never, AfterPress, AfterRelease };
    void tapBetweenPasses(sf::Vector2i press, sf::Vector2i release, Empty empty = Empty::Never) {
        ASSERT_TRUE(scene.pointTo(press.x, press.y));
        sf::Lock hold(scene.gui.widgetLock);
        ASSERT_TRUE(xdotool({"mousedown", "1"}));
        if (empty == Empty::AfterPress) {
            ASSERT_TRUE(takeIn(sf::Event::MouseButtonPressed));
            scene.events.Empty();
        }
        if (release != press) {
            ASSERT_TRUE(scene.pointTo(release.x, release.y));
        }
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
        ASSERT_TRUE(takeIn(sf::Event::MouseButtonReleased));
        if (empty == Empty::AfterRelease)
            scene.events.Empty();
    }

    // Takes the window's events into the queue, and drains it, until one of
    // the given type has come (with widgetLock held, no pass sees it happen).
    bool takeIn(sf::Event::EventType type) {
        return waitFor([&] {
            bool seen = false;
            scene.events.Update();
            sf::Event e;
            while (scene.events.Poll(e))
                seen = seen || e.type == type;
            return seen;
        });
    }

    Scene scene;
    Record rec;
    PassMark before, after;
    ClickButton button;
    StopFirst stop;
};

}  // namespace

struct TextButton : Button {
    using Button::Button;
    sf::Vector2f textAt() const { return text->getPosition(); }
};

TEST(Textures, StoreLoadsOncePerPathAndHelpersScale) {
    const std::string wide = makePicture("wide.png", 100, 50, kRed);
    ResourceManager<sf::Texture>* store = new ResourceManager<sf::Texture>();
    EXPECT_EQ(store->AddUri(wide), 0);
    EXPECT_EQ(store->AddUri(wide), 0);
    sf::Texture* t = store->GetUri(wide);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(getTextureWidth(*t), 100);
    EXPECT_EQ(getTextureHeight(*t), 50);
    // Another string for the same file is another texture.
    EXPECT_EQ(store->AddUri(tk_test::tempDir() + "/./wide.png"), 1);
    EXPECT_NE(store->GetUri(tk_test::tempDir() + "/./wide.png"), t);
    // A missing file leaves an empty texture, held like any other.
    EXPECT_EQ(store->AddUri("no/such/picture.png"), 2);
    sf::Texture* empty = store->GetUri("no/such/picture.png");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(getTextureWidth(*empty), 0);

    sf::Sprite s(*t);
    resizeSprite(s, 200, 100);
    EXPECT_EQ(s.getScale(), sf::Vector2f(2, 2));
    EXPECT_EQ(getSpriteSize(s), sf::Vector2f(200, 100));
    sf::Sprite e(*empty);
    resizeSprite(e, 200, 100);  // no infinite scale
    EXPECT_EQ(e.getScale(), sf::Vector2f(1, 1));
    EXPECT_EQ(getSpriteSize(e), sf::Vector2f(0, 0));

    testing::internal::CaptureStdout();
    delete store;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(tk_test::maskAddresses(out),
              "~ResourceManager()\nType: N2sf7TextureE\nClearing resources from: ADDR\nReturn\n");
}

TEST(Button, SizeScaleAndTextOnARealPicture) {
    GUI gui(nullptr, nullptr);
    Button b(&gui, 20, 30, GuiElement::Absolute);
    b.SetGraphic(makePicture("square.png", 200, 200, kGreen));
    b.SetSize(100, 50);
    EXPECT_EQ(b.GetSize(), sf::Vector2f(100, 50));
    b.SetGraphic(makePicture("small.png", 50, 50, kRed));  // keeps the scale
    EXPECT_EQ(b.GetSize(), sf::Vector2f(25, 12.5f));

    sf::Font font;
    ASSERT_TRUE(font.loadFromFile(tk_test::fontPath()));
    GuiText label(GuiText::Center, GuiText::End);
    label.setFont(font);
    label.setCharacterSize(14);
    label.setString("Play");
    const sf::Vector2f ts = label.getSize();
    ASSERT_GT(ts.x, 0);
    TextButton tb(&gui, 20, 30, GuiElement::Absolute);
    tb.SetGraphic(makePicture("square.png", 200, 200, kGreen));
    tb.SetSize(100, 50);
    tb.SetText(label);
    tb.positionText();
    // Centred across, on the bottom edge, on whole pixels.
    EXPECT_EQ(tb.textAt(), sf::Vector2f(std::trunc(20 + 50 - ts.x / 2), std::trunc(30 + 50 - ts.y)));
    // A Keep text moves to whole numbers at its first placement and stays.
    GuiText keep;
    keep.setFont(font);
    keep.setString("Keep");
    keep.setPosition(10.7f, 20.2f);
    tb.SetText(keep);
    tb.Update(nullptr, nullptr);
    EXPECT_EQ(tb.textAt(), sf::Vector2f(10, 20));
    tb.SetPosition(200, 100, GuiElement::Absolute);
    tb.Update(nullptr, nullptr);
    EXPECT_EQ(tb.textAt(), sf::Vector2f(10, 20));
}

TEST(Button, UnderThePointerStrictlyInsideItsPicture) {
    Scene s(400, 300);
    Button b(&s.gui, 30, 60, GuiElement::Absolute);
    b.SetGraphic(makePicture("tall.png", 150, 200, kRed));
    Button bare(&s.gui, 0, 0, GuiElement::Absolute);
    bare.SetSize(400, 300);  // no picture: never under the pointer
    struct Row {
        int x, y;
        bool over;
    };
    const Row rows[] = {{31, 61, true},   {179, 259, true}, {30, 100, false}, {180, 100, false},
                        {100, 60, false}, {100, 260, false}, {100, 150, true}};
    for (const Row& r : rows) {
        ASSERT_TRUE(s.pointTo(r.x, r.y));
        EXPECT_EQ(b.MouseOver(&s.window), r.over)
            << r.x << "," << r.y << " seen at " << sf::Mouse::getPosition(s.window).x << ","
            << sf::Mouse::getPosition(s.window).y;
        EXPECT_FALSE(b.Pressed(&s.window));
        EXPECT_FALSE(bare.MouseOver(&s.window));
    }
    // The pointer is mapped through the window's view.
    s.window.setView(sf::View(sf::FloatRect(100, 0, 800, 600)));
    ASSERT_TRUE(s.pointTo(10, 50));  // view (120, 100)
    EXPECT_TRUE(b.MouseOver(&s.window));
    ASSERT_TRUE(s.pointTo(50, 50));  // view (200, 100)
    EXPECT_FALSE(b.MouseOver(&s.window));
}

TEST(ClickButton, RealClickRunsOnceOnTheButtonsThreadWhileDrawingGoesOn) {
    ClickRig rig;
    Scene& s = rig.scene;
    ASSERT_TRUE(s.pointTo(100, 100));
    ASSERT_TRUE(rig.holdPress());

    // Held: passes and frames go on, nothing waits inside the button, and
    // the button shows pressed.
    ASSERT_TRUE(rig.morePasses(3));
    EXPECT_FALSE(rig.waiting());
    const sf::Image held = s.shot();
    EXPECT_TRUE(near(held.getPixel(100, 100), tk_test::overlaid(kRed, sf::Color(0, 0, 0, 80))));
    EXPECT_TRUE(near(held.getPixel(300, 250), kGrey));
    EXPECT_EQ(rig.rec.runs, 0);

    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(waitFor([&] { return rig.rec.runs == 1; }, [&] { s.frame(); }));
    ASSERT_TRUE(rig.morePasses(3));
    EXPECT_EQ(rig.rec.runs, 1);
    {
        sf::Lock widgets(s.gui.widgetLock);
        sf::Lock lock(rig.rec.mutex);
        EXPECT_NE(rig.rec.thread, std::this_thread::get_id());
        EXPECT_NE(rig.rec.thread, rig.after.thread);
    }

    // Released, the pointer still over it: the hover overlay.
    const sf::Image hover = s.shot();
    EXPECT_TRUE(near(hover.getPixel(100, 100), tk_test::overlaid(kRed, sf::Color(255, 255, 255, 80))));
}

// While a press is held over a button, frames and passes go on: nothing
// waits for the release, which comes only after them.
TEST(ClickButton, AHeldPressHoldsUpNeitherFramesNorPasses) {
    ClickRig rig;
    Scene& s = rig.scene;
    ASSERT_TRUE(s.pointTo(100, 100));
    ASSERT_TRUE(rig.holdPress());
    const int passesBefore = rig.passes();
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    std::chrono::steady_clock::duration longest{};
    // At least 600 ms of frames, and until a few passes have run: a pass that
    // waited for the release would run no pass at all and hold a frame up
    // until the release. A loaded machine may slow a frame, never by seconds.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(600) ||
           (rig.passes() <= passesBefore + 3 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))) {
        s.frame();
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, now - last);
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(rig.passes(), passesBefore + 3);
    EXPECT_LT(longest, std::chrono::seconds(5));
    EXPECT_EQ(rig.rec.runs, 0);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_TRUE(waitFor([&] { return rig.rec.runs == 1; }, [&] { s.frame(); }));

    // A click, then at once a press held: the click runs while the press is
    // held, and Disable does not wait for its release.
    {
        sf::Lock hold(s.gui.widgetLock);
        ASSERT_TRUE(xdotool({"click", "1"}));
        ASSERT_TRUE(xdotool({"mousedown", "1"}));
        ASSERT_TRUE(rig.takeIn(sf::Event::MouseButtonPressed));
    }
    ASSERT_TRUE(waitFor([&] { return rig.rec.runs == 2; }, [&] { s.frame(); }));
    ASSERT_TRUE(rig.morePasses(3));
    EXPECT_EQ(rig.rec.runs, 2);
    const auto disabling = std::chrono::steady_clock::now();
    s.gui.Disable(false);
    // Waiting for the release would never end: it comes only after this.
    EXPECT_LT(std::chrono::steady_clock::now() - disabling, std::chrono::seconds(5));
    EXPECT_TRUE(sf::Mouse::isButtonPressed(sf::Mouse::Left));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
}

TEST(ClickButton, WhereThePressEndsDecides) {
    ClickRig rig;
    Scene& s = rig.scene;

    // Pressed on the button, released off it: nothing runs.
    ASSERT_TRUE(s.pointTo(100, 100));
    ASSERT_TRUE(rig.holdPress());
    ASSERT_TRUE(s.pointTo(300, 250));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(rig.morePasses(3));
    EXPECT_EQ(rig.rec.runs, 0);

    // Pressed off the button, slid onto it and released there: one run.
    ASSERT_TRUE(rig.holdPress());
    ASSERT_TRUE(s.pointTo(100, 100));
    ASSERT_TRUE(rig.morePasses(2));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(waitFor([&] { return rig.rec.runs == 1; }, [&] { s.frame(); }));

    // While a sibling holds the input a click runs nothing.
    {
        sf::Lock lock(s.gui.widgetLock);
        rig.before.input = true;
    }
    ASSERT_TRUE(rig.holdPress());
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(rig.morePasses(3));
    EXPECT_EQ(rig.rec.runs, 1);

    // Only the left button clicks.
    {
        sf::Lock lock(s.gui.widgetLock);
        rig.before.input = false;
    }
    for (const char* other : {"2", "3"}) {
        ASSERT_TRUE(xdotool({"click", other}));
        ASSERT_TRUE(rig.morePasses(3));
        EXPECT_EQ(rig.rec.runs, 1) << "button " << other;
    }
}

// Without an event queue a held press keeps the pass waiting for its release
// (drawing goes on) and clicks where it ends; a Disable meanwhile ends the
// wait at once, clicking nothing.
TEST(ClickButton, WithoutEventsAHeldPressWaitsUntilTheGuiIsDisabled) {
    tk_test::Watchdog watchdog(60, "Disable waited for a held press");
    ClickRig rig;
    Scene& s = rig.scene;
    s.gui.Disable(false);
    s.gui.SetEventStack(nullptr);
    ASSERT_TRUE(s.enable());
    ASSERT_TRUE(s.pointTo(100, 100));

    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(waitFor([&] { return rig.waiting(); }, [&] { s.frame(); }));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(waitFor([&] { return rig.rec.runs == 1; }, [&] { s.frame(); }));

    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(waitFor([&] { return rig.waiting(); }, [&] { s.frame(); }));
    const auto start = std::chrono::steady_clock::now();
    s.gui.Disable(false);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "Disable waited for the release";
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_FALSE(rig.waiting());
    ASSERT_TRUE(s.enable());
    ASSERT_TRUE(rig.morePasses(3));
    EXPECT_EQ(rig.rec.runs, 1);
}

// A press and release that both fall between two passes (a tap) are seen
// in the window's events and click the button under the release: where the
// press began does not matter, as for a press that a pass sees held.
TEST(ClickButton, ShortClickBetweenTwoPassesCountsOnce) {
    ClickRig rig;
    Scene& s = rig.scene;
    struct Row {
        sf::Vector2i press, release;
        int runs;
    };
    const Row rows[] = {
        {{100, 100}, {300, 250}, 0},  // released off the button
        {{300, 250}, {100, 100}, 1},  // pressed off it, released on it
        {{100, 100}, {120, 110}, 2},
        {{60, 70}, {60, 70}, 3},
    };
    for (const Row& row : rows) {
        rig.tapBetweenPasses(row.press, row.release);
        if (row.runs > 0) {
            EXPECT_TRUE(waitFor([&] { return rig.rec.runs == row.runs; }, [&] { s.frame(); }))
                << "press at " << row.press.x << "," << row.press.y;
        }
        ASSERT_TRUE(rig.morePasses(3));
        EXPECT_EQ(rig.rec.runs, row.runs) << "press at " << row.press.x << "," << row.press.y;
    }
    // A click held across passes: still once.
    {
        const int before = rig.rec.runs;
        ASSERT_TRUE(rig.holdPress());
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
        ASSERT_TRUE(waitFor([&] { return rig.rec.runs == before + 1; }, [&] { s.frame(); }));
        ASSERT_TRUE(rig.morePasses(5));
        EXPECT_EQ(rig.rec.runs, before + 1);
    }

    // A click counts where its release was, though the pointer has moved on
    // before the program takes the events in.
    {
        const int before = rig.rec.runs;
        ASSERT_TRUE(s.pointTo(100, 100));
        {
            sf::Lock hold(s.gui.widgetLock);
            ASSERT_TRUE(xdotool({"mousedown", "1"}));
            ASSERT_TRUE(xdotool({"mouseup", "1"}));
            sf::Mouse::setPosition(sf::Vector2i(300, 250), s.window);
            ASSERT_TRUE(waitFor([&] { return sf::Mouse::getPosition(s.window) == sf::Vector2i(300, 250); }));
            ASSERT_TRUE(rig.takeIn(sf::Event::MouseButtonReleased));
        }
        EXPECT_TRUE(waitFor([&] { return rig.rec.runs == before + 1; }, [&] { s.frame(); }));
        ASSERT_TRUE(rig.morePasses(3));
        EXPECT_EQ(rig.rec.runs, before + 1);
        ASSERT_TRUE(s.pointTo(100, 100));
    }

    // Emptying the queue forgets a tap taken in before it, or its press.
    const int before = rig.rec.runs;
    for (const ClickRig::Empty empty : {ClickRig::Empty::AfterPress, ClickRig::Empty::AfterRelease}) {
        rig.tapBetweenPasses({100, 100}, {100, 100}, empty);
        ASSERT_TRUE(rig.morePasses(3));
        EXPECT_EQ(rig.rec.runs, before) << (empty == ClickRig::Empty::AfterPress ? "after the press" : "after the release");
    }
}

// A press that began before Enable (in a game that has just ended, say) and
// ends over a button clicks nothing; the next press does.
TEST(ClickButton, PressFromBeforeEnableClicksNothing) {
    ClickRig rig;
    Scene& s = rig.scene;
    ASSERT_TRUE(s.pointTo(100, 100));
    for (const bool pressAgainAtOnce : {false, true}) {
        SCOPED_TRACE(pressAgainAtOnce ? "pressed again before a pass saw the release" : "released");
        s.gui.Disable(false);
        const int before = rig.rec.runs;
        ASSERT_TRUE(xdotool({"mousedown", "1"}));
        ASSERT_TRUE(waitFor([] { return sf::Mouse::isButtonPressed(sf::Mouse::Left); }));
        s.gui.Enable(false);
        ASSERT_TRUE(rig.morePasses(2));
        if (pressAgainAtOnce) {
            // Released and pressed again between two passes: the new press,
            // held, clicks.
            {
                sf::Lock hold(s.gui.widgetLock);
                ASSERT_TRUE(xdotool({"mouseup", "1"}));
                ASSERT_TRUE(xdotool({"mousedown", "1"}));
                ASSERT_TRUE(rig.takeIn(sf::Event::MouseButtonPressed));
            }
            ASSERT_TRUE(rig.morePasses(2));
            ASSERT_TRUE(xdotool({"mouseup", "1"}));
            EXPECT_TRUE(waitFor([&] { return rig.rec.runs == before + 1; }, [&] { s.frame(); }));
            continue;
        }
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
        ASSERT_TRUE(rig.morePasses(3));
        EXPECT_EQ(rig.rec.runs, before);

        ASSERT_TRUE(rig.holdPress());
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
        EXPECT_TRUE(waitFor([&] { return rig.rec.runs == before + 1; }, [&] { s.frame(); }));
    }
}

// A click whose release the program has not yet taken in when the GUI is
// disabled, then a press held across Enable: the held press clicks nothing,
// however the old release and the new press reach the GUI.
TEST(ClickButton, PressHeldAcrossEnableWithAnOldReleaseQueuedClicksNothing) {
    ClickRig rig;
    Scene& s = rig.scene;
    ASSERT_TRUE(s.pointTo(100, 100));
    ASSERT_TRUE(rig.holdPress());
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    // No frame: the release stays in the window's own queue.
    ASSERT_TRUE(waitFor([] { return !sf::Mouse::isButtonPressed(sf::Mouse::Left); }));
    s.gui.Disable(false);
    const int runsAtDisable = rig.rec.runs;

    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(waitFor([] { return sf::Mouse::isButtonPressed(sf::Mouse::Left); }));
    s.gui.Enable(false);
    ASSERT_TRUE(rig.morePasses(2));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(rig.morePasses(3));
    EXPECT_EQ(rig.rec.runs, runsAtDisable);

    // The next click counts.
    ASSERT_TRUE(rig.holdPress());
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_TRUE(waitFor([&] { return rig.rec.runs == runsAtDisable + 1; }, [&] { s.frame(); }));
}

// A press held outside the window (on the desktop, another program) while
// passes see the button down, then a tap on the button between two passes:
// the tap clicks.
TEST(ClickButton, TapAfterAPressOutsideTheWindowClicks) {
    ClickRig rig;
    Scene& s = rig.scene;
    const sf::Vector2i corner = s.window.getPosition();
    const sf::Vector2u size = s.window.getSize();
    const std::string outX = std::to_string(corner.x + static_cast<int>(size.x) + 40);
    const std::string outY = std::to_string(corner.y + static_cast<int>(size.y) + 40);
    ASSERT_TRUE(xdotool({"mousemove", "--sync", outX, outY}));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(rig.morePasses(3));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(rig.morePasses(1));

    rig.tapBetweenPasses({100, 100}, {100, 100});
    EXPECT_TRUE(waitFor([&] { return rig.rec.runs == 1; }, [&] { s.frame(); }));
    ASSERT_TRUE(rig.morePasses(3));
    EXPECT_EQ(rig.rec.runs, 1);
}

namespace {
// Holds its run until the gate opens, so that Running() shows which buttons
// a pass has clicked.
void heldRun(std::atomic<bool>* gate) {
    while (!*gate)
        sf::sleep(sf::milliseconds(1));
}
// After the buttons in a pass: notes, at the first pass that clicked any,
// which of them it clicked.
struct ClickedMark : GuiElement {
    void Update(sf::RenderWindow*, GuiElement*) override {
        if (seen)
            return;
        for (std::size_t i = 0; i < buttons.size(); ++i)
            running[i] = buttons[i]->Running();
        seen = running[0] || running[1];
    }
    std::vector<ClickButton*> buttons;
    bool running[2] = {false, false};
    bool seen = false;
};
}  // namespace

// Two clicks that reach one pass run in the order made, whatever the order
// of the buttons: the pass runs the earlier, a later pass the other. Where
// two buttons lie under one click, only the first runs.
TEST(ClickButton, TwoClicksInOnePassRunInTheirOrderAndEachRunsOneButton) {
    std::atomic<bool> gate{false};
    struct Row {
        const char* what;
        sf::Vector2i second;  // where the second button lies
        sf::Vector2i clicks[2];
        bool firstPass[2];  // which buttons the first pass with a click runs
        bool ranAtAll[2];
    };
    const Row rows[] = {
        {"the later button clicked first", {220, 60}, {{270, 100}, {100, 100}}, {false, true}, {true, true}},
        {"the earlier button clicked first", {220, 60}, {{100, 100}, {270, 100}}, {true, false}, {true, true}},
        {"two buttons under one click", {50, 60}, {{100, 100}, {100, 100}}, {true, false}, {true, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        gate = false;
        Scene s(400, 300);
        s.divider.SetGraphic(makePicture("bg.png", 400, 300, kGrey));
        ClickButton a(&s.gui, 50, 60, Callback(&heldRun, &gate), GuiElement::Absolute);
        ClickButton b(&s.gui, row.second.x, row.second.y, Callback(&heldRun, &gate), GuiElement::Absolute);
        a.SetGraphic(makePicture("red.png", 100, 80, kRed));
        b.SetGraphic(makePicture("green.png", 100, 80, kGreen));
        ClickedMark mark;
        mark.buttons = {&a, &b};
        PassMark after;
        s.divider.AddGuiElement("a", &a);
        s.divider.AddGuiElement("b", &b);
        s.divider.AddGuiElement("mark", &mark);
        s.divider.AddGuiElement("after", &after);
        s.gui.AddGuiDivider("main", &s.divider);
        StopFirst stop(s.gui);
        // Whatever fails, the runs end before the buttons go.
        struct OpenAtEnd {
            std::atomic<bool>& gate;
            ~OpenAtEnd() { gate = true; }
        } openAtEnd{gate};
        ASSERT_TRUE(s.enable());
        const auto passes = [&] {
            sf::Lock lock(s.gui.widgetLock);
            return after.passes;
        };
        // Both taps taken in together, between two passes.
        {
            sf::Lock hold(s.gui.widgetLock);
            ASSERT_TRUE(tk_test::tapsTakenInTogether(s.window, s.events, {row.clicks[0], row.clicks[1]}));
        }
        const int from = passes();
        ASSERT_TRUE(waitFor([&] { return passes() >= from + 4; }, [&] { s.frame(); }));
        {
            sf::Lock lock(s.gui.widgetLock);
            ASSERT_TRUE(mark.seen);
            EXPECT_EQ(mark.running[0], row.firstPass[0]);
            EXPECT_EQ(mark.running[1], row.firstPass[1]);
            EXPECT_EQ(a.Running(), row.ranAtAll[0]);
            EXPECT_EQ(b.Running(), row.ranAtAll[1]);
        }
    }
}

namespace {
// A callback that works until its gate opens and then takes widgetLock, as a
// program's callback that changes a widget does.
struct Gate {
    GUI* gui = nullptr;
    std::atomic<int> started{0}, done{0};
    std::atomic<bool> open{false};
};
void workThenLock(Gate* g) {
    ++g->started;
    while (!g->open)
        sf::sleep(sf::milliseconds(1));
    sf::Lock lock(g->gui->widgetLock);
    ++g->done;
}

struct CountedButton : ClickButton {
    CountedButton(GUI* gui, Gate* gate, std::atomic<int>* doneAtDeath)
        : ClickButton(gui, 50, 60, Callback(&workThenLock, gate), GuiElement::Absolute),
          gate(gate),
          doneAtDeath(doneAtDeath) {}
    ~CountedButton() override {
        ClickButton::thread->wait();
        *doneAtDeath = gate->done.load();
    }
    Gate* gate;
    std::atomic<int>* doneAtDeath;
};

// A rig whose button's callback takes widgetLock; the pass marks around it
// show where the update thread is.
struct LockingRig {
    LockingRig() : scene(400, 300), stop(scene.gui) {
        gate.gui = &scene.gui;
        scene.divider.SetGraphic(makePicture("bg.png", 400, 300, kGrey));
        button = new CountedButton(&scene.gui, &gate, &doneAtDeath);
        button->SetGraphic(makePicture("red.png", 100, 80, kRed));
        scene.divider.AddGuiElement("before", &before);
        scene.divider.AddGuiElement("button", button);
        scene.divider.AddGuiElement("after", &after);
        scene.gui.AddGuiDivider("main", &scene.divider);
        EXPECT_TRUE(scene.enable());
    }
    ~LockingRig() {
        scene.gui.Disable(false);
        delete button;  // unless removed: the GUI deleted it then
    }
    bool morePasses(int n) {
        const auto passes = [&] {
            sf::Lock lock(scene.gui.widgetLock);
            return after.passes;
        };
        const int from = passes();
        return waitFor([&] { return passes() >= from + n; }, [&] { scene.frame(); });
    }
    // A press taken in and held over passes.
    void heldPress() {
        ASSERT_TRUE(xdotool({"mousedown", "1"}));
        ASSERT_TRUE(morePasses(2));
    }
    void heldClick() {
        heldPress();
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
    }
    // A click on the button whose callback has then begun its work.
    void firstRunStarted() {
        ASSERT_TRUE(scene.pointTo(100, 100));
        heldClick();
        ASSERT_TRUE(waitFor([&] { return gate.started == 1; }, [&] { scene.frame(); }));
    }

    Scene scene;
    Gate gate;
    std::atomic<int> doneAtDeath{-1};
    PassMark before, after;
    CountedButton* button;  // null once removed (the GUI deletes it)
    StopFirst stop;
};
}  // namespace

// Two clicks while the first run still works: the second runs after the
// first, and nothing waits for a run that needs widgetLock.
TEST(ClickButton, SecondClickWhileACallbackThatTakesTheLockRuns) {
    tk_test::Watchdog watchdog(60, "the menu froze on a double click");
    LockingRig rig;
    Scene& s = rig.scene;
    rig.firstRunStarted();
    rig.heldClick();
    // Not a wait for a state: it lets the pass reach the second click while
    // the first run still works, the order that used to freeze the menu.
    sf::sleep(sf::milliseconds(150));
    rig.gate.open = true;
    const int framesBefore = s.frames;
    ASSERT_TRUE(waitFor([&] { return rig.gate.done == 2; }, [&] { s.frame(); }));
    EXPECT_GT(s.frames, framesBefore);
    EXPECT_EQ(rig.gate.started, 2);
}

// Removing a button whose callback runs (and will want widgetLock) returns at
// once; the button is deleted only after its run, outside the lock: removed
// between two clicks, or while a press on it is held.
TEST(ClickButton, RemovingAButtonWhoseCallbackRunsIsSafe) {
    tk_test::Watchdog watchdog(120, "removing a running button froze the menu");
    for (const bool duringPass : {false, true}) {
        SCOPED_TRACE(duringPass ? "removed while pressed" : "removed between clicks");
        LockingRig rig;
        Scene& s = rig.scene;
        rig.firstRunStarted();
        if (duringPass)
            rig.heldPress();
        std::atomic<bool> removed{false};
        std::thread remover([&] {
            sf::Lock lock(s.gui.widgetLock);
            s.divider.RemoveGuiElement("button");
            rig.button = nullptr;
            removed = true;
        });
        EXPECT_TRUE(waitFor([&] { return removed.load(); }, nullptr, 10));
        {
            sf::Lock lock(s.gui.widgetLock);
            EXPECT_EQ(s.divider.GetGuiElement("button"), nullptr);
        }
        EXPECT_EQ(rig.doneAtDeath, -1);  // alive while its callback runs
        if (duringPass) {
            // Released over where it was: a button taken out clicks no more.
            ASSERT_TRUE(xdotool({"mouseup", "1"}));
        }
        rig.gate.open = true;
        EXPECT_TRUE(waitFor([&] { return rig.doneAtDeath >= 0; }, [&] { s.frame(); }));
        EXPECT_EQ(rig.doneAtDeath, 1);
        remover.join();
        EXPECT_EQ(rig.gate.done, 1);
        EXPECT_EQ(rig.gate.started, 1);
    }
}

// The program disables the GUI while a button that was taken out still runs
// its callback: Disable returns once that run has ended and the button is gone.
TEST(ClickButton, DisableWaitsForARemovedButtonsRunAndDeletesIt) {
    tk_test::Watchdog watchdog(60, "Disable with a removed button running froze");
    LockingRig rig;
    Scene& s = rig.scene;
    rig.firstRunStarted();
    {
        sf::Lock lock(s.gui.widgetLock);
        s.divider.RemoveGuiElement("button");
        rig.button = nullptr;
    }
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        rig.gate.open = true;
    });
    s.gui.Disable(false);
    EXPECT_EQ(rig.gate.done, 1);
    EXPECT_EQ(rig.doneAtDeath, 1);
    opener.join();
}

namespace {
// A callback that takes its own button out of the menu and then puts the
// whole GUI away, as a program's "close this page" button might.
struct SelfRemoval {
    GUI* gui = nullptr;
    GuiDivider* divider = nullptr;
    PassMark* mark = nullptr;  // when set: disable only once a pass has run
    std::atomic<bool> done{false};
};
void removeSelfThenDisable(SelfRemoval* r) {
    int passes = 0;
    {
        sf::Lock lock(r->gui->widgetLock);
        r->divider->RemoveGuiElement("self");
        passes = r->mark != nullptr ? r->mark->passes : 0;
    }
    while (r->mark != nullptr) {
        sf::sleep(sf::milliseconds(2));
        sf::Lock lock(r->gui->widgetLock);
        if (r->mark->passes > passes)
            break;
    }
    r->gui->Disable(false);
    r->done = true;
}
struct DyingButton : ClickButton {
    DyingButton(GUI* gui, SelfRemoval* r, std::atomic<int>* deaths)
        : ClickButton(gui, 50, 60, Callback(&removeSelfThenDisable, r), GuiElement::Absolute), deaths(deaths) {}
    ~DyingButton() override { ++*deaths; }
    std::atomic<int>* deaths;
};
}  // namespace

// The button is deleted once its callback has ended: by the next pass, or
// with the GUI when no pass comes; also when a pass has run between the
// removal and the Disable.
TEST(ClickButton, ACallbackThatRemovesItsButtonAndDisablesTheGui) {
    tk_test::Watchdog watchdog(60, "a callback that disables the GUI froze it");
    struct Row {
        bool enableAgain, passBetween;
    };
    for (const Row row : {Row{true, false}, Row{false, false}, Row{true, true}, Row{false, true}}) {
        SCOPED_TRACE(std::string(row.enableAgain ? "enabled again" : "left disabled") +
                     (row.passBetween ? ", a pass between" : ""));
        const bool enableAgain = row.enableAgain;
        std::atomic<int> deaths{0};
        {
            PassMark mark;  // outlives the GUI's passes
            Scene s(400, 300);
            SelfRemoval removal;
            removal.gui = &s.gui;
            removal.divider = &s.divider;
            removal.mark = row.passBetween ? &mark : nullptr;
            s.divider.AddGuiElement("mark", &mark);
            s.divider.SetGraphic(makePicture("bg.png", 400, 300, kGrey));
            DyingButton* button = new DyingButton(&s.gui, &removal, &deaths);
            button->SetGraphic(makePicture("red.png", 100, 80, kRed));
            s.divider.AddGuiElement("self", button);
            s.gui.AddGuiDivider("main", &s.divider);
            ASSERT_TRUE(s.enable());
            ASSERT_TRUE(s.pointTo(100, 100));
            ASSERT_TRUE(xdotool({"mousedown", "1"}));
            ASSERT_TRUE(xdotool({"mouseup", "1"}));
            ASSERT_TRUE(waitFor([&] { return removal.done.load(); }, [&] { s.frame(); }));
            {
                sf::Lock lock(s.gui.widgetLock);
                EXPECT_EQ(s.divider.GetGuiElement("self"), nullptr);
            }
            if (enableAgain) {
                s.gui.Enable(false);
                EXPECT_TRUE(waitFor([&] { return deaths == 1; }, [&] { s.frame(); }));
            }
        }
        EXPECT_EQ(deaths, 1);
    }
}

namespace {
struct MouseProbe : GameMouse {
    bool showsDefault() const { return sprite.getTexture() == &defaultTexture; }
    bool showsHover() const { return sprite.getTexture() == &mouseTexture; }
    int holdLeft() const { return hold; }
    sf::IntRect rect() const { return sprite.getTextureRect(); }
    sf::Vector2f at() const { return sprite.getPosition(); }
};
}  // namespace

TEST(GameMouse, HoverPictureFallsBackAfterSixDraws) {
    const std::string arrow = makePicture("arrow.png", 8, 8, kRed);
    const std::string hand = makePicture("hand.png", 16, 24, kGreen);
    MouseProbe m;
    EXPECT_TRUE(m.showsDefault());
    m.Draw();  // nothing loaded, no window: harmless
    m.SetDefaultGraphic(arrow);
    EXPECT_EQ(m.rect(), sf::IntRect(0, 0, 8, 8));
    m.SetMouseGraphic(hand);
    EXPECT_EQ(m.rect(), sf::IntRect(0, 0, 16, 24));
    for (int i = 1; i <= 6; ++i) {
        EXPECT_TRUE(m.showsHover()) << "draw " << i;
        m.Draw();
    }
    EXPECT_TRUE(m.showsDefault());
    EXPECT_EQ(m.rect(), sf::IntRect(0, 0, 8, 8));

    // A leftover hold restarts from 5; the default picture cuts a hover short.
    m.SetMouseGraphic(hand);
    m.Draw();
    m.Draw();
    EXPECT_EQ(m.holdLeft(), 3);
    m.SetMouseGraphic(hand);
    EXPECT_EQ(m.holdLeft(), 5);
    m.SetDefaultGraphic(arrow);
    EXPECT_TRUE(m.showsDefault());
    m.Draw();
    EXPECT_EQ(m.holdLeft(), 5);  // nothing counted on the default picture
}

TEST(GameMouse, DrawnAtThePointerInViewCoordinates) {
    Scene s(400, 300);
    MouseProbe m;
    m.SetWindow(&s.window);
    m.SetDefaultGraphic(makePicture("arrow.png", 8, 8, kRed));
    s.window.setView(sf::View(sf::FloatRect(50, 20, 800, 600)));
    ASSERT_TRUE(s.pointTo(100, 40));
    EXPECT_EQ(m.GetPosition(), sf::Vector2f(250, 100));
    s.window.clear(sf::Color::Black);
    m.Draw();
    EXPECT_EQ(m.at(), sf::Vector2f(250, 100));
    sf::Texture t;
    t.create(400, 300);
    t.update(s.window);
    const sf::Image img = t.copyToImage();
    // The picture's corner sits on the pointer's pixel.
    EXPECT_TRUE(near(img.getPixel(101, 41), kRed, 40));
    EXPECT_TRUE(near(img.getPixel(98, 38), sf::Color::Black));
    m.SetWindow(nullptr);
}

TEST(EventStack, TakesInTheWindowsEventsAndThoseOfARecreatedWindow) {
    sf::RenderWindow window(sf::VideoMode(200, 150), "events");
    EventStack q(&window);
    auto movedTo = [&](sf::Vector2i at) {
        return waitFor([&] {
            q.Update();
            sf::Event e;
            bool seen = false;
            while (q.Poll(e))
                if (e.type == sf::Event::MouseMoved && e.mouseMove.x == at.x && e.mouseMove.y == at.y)
                    seen = true;
            return seen;
        }, [&] { sf::Mouse::setPosition(at, window); });
    };
    EXPECT_TRUE(movedTo({20, 30}));
    // Update then Empty discards what the window had pending.
    sf::Mouse::setPosition({40, 50}, window);
    ASSERT_TRUE(waitFor([&] { return sf::Mouse::getPosition(window) == sf::Vector2i(40, 50); }));
    q.Update();
    q.Empty();
    sf::Event e;
    EXPECT_FALSE(q.Poll(e));

    window.close();
    window.create(sf::VideoMode(200, 150), "events again");
    EXPECT_TRUE(movedTo({60, 70}));
}
