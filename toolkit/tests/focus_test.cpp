// Focus in a form, driven through X like a user would: each way the text
// inputs gain and lose it, and what the form's other widgets do meanwhile.
// Also a press that slides off a click button: the rest of the GUI goes on.
// Every wait is for a state (a pass has seen the press, a value is shown).
#include "CheckBox.h"
#include "GUI.h"
#include "Label.h"
#include "TextArea.h"
#include "TextBox.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

using tk_test::makePicture;
using tk_test::xdotool;

namespace {

template <class Input>
struct Probe : Input {
    using Input::Input;
    int Caret() const { return this->caret; }
};

// The queue's text-keeping switch, read under its own lock.
struct Queue : EventStack {
    using EventStack::EventStack;
    bool KeepsText() {
        sf::Lock lock(mutex);
        return keepText;
    }
};

// Counts the update passes that reach it.
struct PassCount : GuiElement {
    void Update(sf::RenderWindow*, GuiElement*) override { ++passes; }
    int passes = 0;
};

struct ProbeLabel : Label {
    using Label::Label;
    std::string Shown() const { return text->getString().toAnsiString(); }
};

void count(std::atomic<int>* runs) {
    ++*runs;
}

const sf::Color kPanel(214, 222, 235);

// A window with one container "form" on a GUI whose passes the update
// thread runs; the test's thread is the program: it takes the window's
// events in, keeps the text events for the inputs (the queue keeps them only
// while an input has turned text keeping on) and draws.
class Focus : public ::testing::Test {
protected:
    sf::RenderWindow window{sf::VideoMode(480, 360), "focus", sf::Style::Titlebar};
    Queue events{&window};
    GUI gui{&window, nullptr};
    GuiDivider form{&gui, 0, 0, GuiElement::Absolute};
    sf::Font font;
    std::vector<GuiElement*> widgets;

    void SetUp() override {
        ASSERT_TRUE(font.loadFromFile(tk_test::fontPath()));
        form.SetGraphic(makePicture("panel.png", 480, 360, kPanel));
        gui.SetEventStack(&events);
        gui.AddGuiDivider("form", &form);
    }
    void TearDown() override {
        xdotool({"mouseup", "1"});
        gui.Disable(false);
        for (GuiElement* w : widgets)
            delete w;
    }

    template <class W>
    W* add(const std::string& name, W* widget) {
        form.AddGuiElement(name, widget);
        widgets.push_back(widget);
        return widget;
    }

    sf::Text style() {
        sf::Text t;
        t.setFont(font);
        t.setCharacterSize(20);
        t.setFillColor(sf::Color::Black);
        return t;
    }

    void frame() {
        {
            sf::Lock lock(gui.widgetLock);
            events.Update();
            std::vector<sf::Event> text;
            sf::Event e;
            while (events.Poll(e))
                if (e.type == sf::Event::TextEntered)
                    text.push_back(e);
            for (const sf::Event& t : text)
                events.PutBack(t);
        }
        window.clear(sf::Color::Black);
        gui.Draw();
        window.display();
        sf::sleep(sf::milliseconds(5));
    }

    // Runs the program until `done` holds, read under widgetLock.
    bool waitFor(const std::function<bool()>& done, double seconds = 30.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            frame();
            sf::Lock lock(gui.widgetLock);
            if (done())
                return true;
        }
        return false;
    }

    template <class T>
    T read(const std::function<T()>& what) {
        sf::Lock lock(gui.widgetLock);
        return what();
    }

    // Whole passes run from now on, read between passes.
    std::function<bool()> passesFrom(PassCount& mark, int n) {
        const int from = read<int>([&] { return mark.passes; });
        return [&mark, from, n] { return mark.passes >= from + n; };
    }

    bool pointTo(int x, int y) {
        sf::Mouse::setPosition(sf::Vector2i(x, y), window);
        return waitFor([&] { return sf::Mouse::getPosition(window) == sf::Vector2i(x, y); });
    }

    // Runs xdotool while the program goes on.
    bool xdo(const std::vector<std::string>& args) {
        bool ok = false;
        std::atomic<bool> done{false};
        std::thread run([&] {
            ok = xdotool(args);
            done = true;
        });
        waitFor([&] { return done.load(); }, 60.0);
        run.join();
        return ok;
    }

    // A press at (x, y) held until `seen` holds, then let go; false when it never held.
    bool press(int x, int y, const std::function<bool()>& seen) {
        if (!pointTo(x, y) || !xdo({"mousedown", "1"}))
            return false;
        const bool held = waitFor(seen);
        return xdo({"mouseup", "1"}) && waitFor([] { return !sf::Mouse::isButtonPressed(sf::Mouse::Left); }) &&
               held;
    }
};

// The three inputs in one form, each with a check box lying over its click
// area; outside them a check box and a click button, which the box's Enter
// clicks too. Per input, in turn: a press inside gives the focus (and the
// caret under the pointer), typing reaches it, the pointer leaving without a
// press changes nothing, a press on the check box over it leaves the box
// alone (a focused input keeps presses from its container), a press outside
// takes the focus away and the widget pressed answers, a press on the click
// button does the same, and Enter does what it means to that input.
// Meanwhile the other inputs stay without focus.
TEST_F(Focus, GainedAndLostInEveryWay) {
    std::atomic<int> okRuns{0};
    auto* plain = add("plain", new Probe<TextBase>(&gui, 20, 20, GuiElement::Absolute,
                                                   makePicture("field.png", 220, 32, sf::Color::White),
                                                   style(), L"abcdef"));
    auto* box = add("box", new Probe<TextBox>(&gui, 20, 70, GuiElement::Absolute,
                                              makePicture("field.png", 220, 32, sf::Color::White), style(),
                                              L"abcdef"));
    box->SetEnterButton("ok");
    auto* area = add("area", new Probe<TextArea>(&gui, 20, 120, GuiElement::Absolute,
                                                 makePicture("area.png", 220, 100, sf::Color::White), style(),
                                                 L"abcdef", -1, -1));
    const std::string tick = makePicture("tick.png", 24, 24, sf::Color(40, 160, 70));
    const std::string square = makePicture("square.png", 24, 24, sf::Color::White);
    std::vector<CheckBox*> over;
    for (int top : {24, 74, 124}) {
        CheckBox* c = add("over" + std::to_string(top), new CheckBox(&gui, 200, top, GuiElement::Absolute));
        c->SetGraphic(square);
        c->SetCheckedGfc(tick);
        over.push_back(c);
    }
    CheckBox* outside = add("outside", new CheckBox(&gui, 300, 20, GuiElement::Absolute));
    outside->SetGraphic(square);
    outside->SetCheckedGfc(tick);
    ClickButton* ok = add("ok", new ClickButton(&gui, 300, 70, Callback(&count, &okRuns), GuiElement::Absolute));
    ok->SetGraphic(makePicture("ok.png", 80, 32, sf::Color(60, 110, 200)));
    PassCount* mark = add("mark", new PassCount());
    gui.Enable(false);

    struct Row {
        const char* what;
        TextBase* input;
        std::function<int()> caret;
        int top;
        bool switchesText;      // turns the queue's text keeping on and off
        int caretAfterOver;     // after the press on the check box over it
        std::wstring afterEnter;  // the content after Enter at caret 2 ("" : Enter not typed)
        bool enterKeepsFocus;
    } rows[] = {
        {"plain input", plain, [&] { return plain->Caret(); }, 20, false, 3, L"", true},
        {"text box", box, [&] { return box->Caret(); }, 70, true, 3, L"", false},
        // A press inside the focused area puts its caret there: past the row's end.
        {"text area", area, [&] { return area->Caret(); }, 120, true, 7, L"ab\nxcdef", true},
    };
    TextBase* inputs[] = {plain, box, area};
    for (std::size_t i = 0; i < 3; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.what);
        const auto othersUnfocused = [&] {
            for (TextBase* other : inputs)
                if (other != row.input && other->HasInput())
                    return false;
            return true;
        };
        // The plain input turns no text keeping on: its program does.
        if (!row.switchesText)
            events.KeepText(true);

        // A press inside, 25 pixels in: column 2 at size 20.
        ASSERT_TRUE(press(20 + 25, row.top + 6, [&] { return row.input->HasInput(); }));
        EXPECT_EQ(read<int>(row.caret), 2);
        EXPECT_TRUE(events.KeepsText());
        EXPECT_TRUE(read<bool>(othersUnfocused));
        ASSERT_TRUE(xdo({"type", "x"}));
        EXPECT_TRUE(waitFor([&] { return row.input->GetContent() == L"abxcdef"; }));
        EXPECT_EQ(read<int>(row.caret), 3);

        // The pointer going away without a press leaves the focus where it is.
        ASSERT_TRUE(pointTo(420, 320));
        ASSERT_TRUE(waitFor(passesFrom(*mark, 3)));
        EXPECT_TRUE(read<bool>([&] { return row.input->HasInput(); })) << "the focus went without a press";

        // The check box over it: the press is the input's, the box stays as it was.
        ASSERT_TRUE(press(212, row.top + 12, passesFrom(*mark, 2)));
        ASSERT_TRUE(waitFor(passesFrom(*mark, 3)));
        EXPECT_TRUE(read<bool>([&] { return row.input->HasInput(); }));
        EXPECT_FALSE(read<bool>([&] { return over[i]->Checked(); }));
        EXPECT_EQ(read<int>(row.caret), row.caretAfterOver);

        // A press outside, on the other check box: the focus goes, the box answers.
        const bool checked = read<bool>([&] { return outside->Checked(); });
        ASSERT_TRUE(press(312, 32, [&] { return !row.input->HasInput(); }));
        EXPECT_TRUE(waitFor([&] { return outside->Checked() != checked; })) << "the check box ignored the press";
        if (row.switchesText) {
            EXPECT_FALSE(events.KeepsText());
            // Typing no longer reaches the input.
            ASSERT_TRUE(xdo({"type", "y"}));
            ASSERT_TRUE(waitFor(passesFrom(*mark, 3)));
            EXPECT_EQ(read<std::wstring>([&] { return row.input->GetContent(); }), L"abxcdef");
        }

        // In again, then a press on the click button: the focus goes, the button runs.
        ASSERT_TRUE(press(20 + 25, row.top + 6, [&] { return row.input->HasInput(); }));
        const int runs = okRuns;
        ASSERT_TRUE(press(340, 86, [&] { return !row.input->HasInput(); }));
        EXPECT_TRUE(waitFor([&] { return okRuns == runs + 1; })) << "the button ignored the press";

        // In again, Enter.
        ASSERT_TRUE(press(20 + 25, row.top + 6, [&] { return row.input->HasInput(); }));
        if (!row.switchesText) {
            events.KeepText(false);
            continue;  // the plain input's Enter is a character like any other
        }
        const int before = okRuns;
        ASSERT_TRUE(xdo({"key", "Return"}));
        if (row.enterKeepsFocus) {
            EXPECT_TRUE(waitFor([&] { return row.input->GetContent() == row.afterEnter; }));
            EXPECT_TRUE(read<bool>([&] { return row.input->HasInput(); }));
        } else {
            // The box lets go and clicks its enter button; text keeping stays as it was.
            EXPECT_TRUE(waitFor([&] { return !row.input->HasInput() && okRuns == before + 1; }));
            EXPECT_TRUE(events.KeepsText());
            EXPECT_EQ(read<std::wstring>([&] { return row.input->GetContent(); }), L"abxcdef");
        }
        EXPECT_TRUE(read<bool>(othersUnfocused));
    }

    // The focus passes from one input to the next by a press held until the
    // next has it, whichever comes first in the container.
    ASSERT_TRUE(press(45, 126, [&] { return area->HasInput(); }));
    for (auto [to, top] : {std::pair<TextBase*, int>{plain, 20}, {box, 70}, {area, 120}}) {
        ASSERT_TRUE(press(45, top + 6, [&] { return to->HasInput(); }));
        EXPECT_EQ(read<int>([&] { return int(plain->HasInput()) + int(box->HasInput()) + int(area->HasInput()); }),
                  1);
    }
}

// A press on a click button that slides off it while still held: the rest
// of the GUI goes on updating (a bound label follows its value) before the
// mouse is let go, and the release off the button runs nothing. With the
// window's events and without them (the button then waits for the press to
// end, and the slide off ends that wait).
TEST_F(Focus, APressThatSlidesOffAButtonFreezesNothing) {
    std::atomic<int> runs{0};
    PassCount* before = add("before", new PassCount());
    ClickButton* button = add("button", new ClickButton(&gui, 300, 70, Callback(&count, &runs), GuiElement::Absolute));
    button->SetGraphic(makePicture("button.png", 80, 32, sf::Color(60, 110, 200)));
    PassCount* after = add("after", new PassCount());
    int value = 0;
    ProbeLabel* label = add("label", new ProbeLabel(&gui, 20, 20, GuiElement::Absolute));
    label->SetData(&value);

    for (const bool withEvents : {true, false}) {
        SCOPED_TRACE(withEvents ? "with events" : "without events");
        gui.Disable(false);
        gui.SetEventStack(withEvents ? &events : nullptr);
        gui.Enable(false);
        // A pass inside the button waiting for the release has counted
        // `before` and not yet `after`.
        const auto inside = [&] { return before->passes == after->passes + 1; };

        ASSERT_TRUE(pointTo(340, 86));
        ASSERT_TRUE(xdo({"mousedown", "1"}));
        if (withEvents)
            ASSERT_TRUE(waitFor(passesFrom(*after, 2)));
        else
            ASSERT_TRUE(waitFor(inside)) << "the pass never waited for the release";
        ASSERT_TRUE(pointTo(340, 200));  // off the button, still held
        {
            sf::Lock lock(gui.widgetLock);
            value = withEvents ? 1 : 2;
        }
        EXPECT_TRUE(waitFor([&] { return label->Shown() == std::to_string(value) && !inside(); }, 10.0))
            << "the GUI froze until the release";
        EXPECT_TRUE(waitFor(passesFrom(*after, 3), 10.0));
        EXPECT_TRUE(sf::Mouse::isButtonPressed(sf::Mouse::Left));
        ASSERT_TRUE(xdo({"mouseup", "1"}));
        ASSERT_TRUE(waitFor(passesFrom(*after, 3)));
        EXPECT_EQ(runs, 0);
    }
}

}  // namespace
