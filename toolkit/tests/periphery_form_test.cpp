// The labels, draggable buttons, check boxes and text inputs in a real
// window on the test's own X server, driven through X like a user would.
#include "CheckBox.h"
#include "DragableButton.h"
#include "GUI.h"
#include "Label.h"
#include "TextArea.h"
#include "TextBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace
{

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct ProbeBox : TextBox
{
    using TextBox::TextBox;
    int Caret() const { return caret; }
    unsigned InputSize() const { return inputText->getCharacterSize(); }
    std::wstring Displayed() const { return inputText->getString().toWideString(); }
    float CaretHeight() const { return caretShape.getSize().y; }
};

struct MouseProbe : GameMouse
{
    bool ShowsHover() const { return sprite.getTexture() == &mouseTexture; }
};

sf::Event typed(sf::Uint32 ch)
{
    sf::Event e;
    e.type = sf::Event::TextEntered;
    e.text.unicode = ch;
    return e;
}

struct ProbeArea : TextArea
{
    using TextArea::TextArea;
    int Caret() const { return caret; }
    int Shown() const { return displayCaret; }
    std::wstring Displayed() const { return inputText->getString().toWideString(); }
    int Blink() const { return blink; }
};

struct ProbeBase : TextBase
{
    using TextBase::TextBase;
    int Caret() const { return caret; }
};

struct ProbeCheck : CheckBox
{
    using CheckBox::CheckBox;
    sf::Vector2f TextAt() const { return text->getPosition(); }
    sf::Vector2f TextSize() const { return text->getSize(); }
};

// Counts the update passes that reach it.
struct PassCount : GuiElement
{
    void Update(sf::RenderWindow*, GuiElement*) override { ++passes; }
    int passes = 0;
};

struct ProbeLabel : Label
{
    using Label::Label;
    std::string Shown() const { return text->getString().toAnsiString(); }
    sf::IntRect Rect() const { return sprite.getTextureRect(); }
};

// What the enter button's callback saw. It reads the box under the widget
// lock, as a program's callback would.
struct EnterProbe
{
    GUI* gui = nullptr;
    TextBox* box = nullptr;
    std::atomic<int> runs{0};
    std::wstring seen;
};

void onEnter(EnterProbe* probe)
{
    {
        sf::Lock lock(probe->gui->widgetLock);
        probe->seen = probe->box->GetContent();
    }
    probe->runs++;
}

void savePicture(const std::string& path, unsigned w, unsigned h, sf::Color fill, sf::Color edge,
                 const std::function<void(sf::Image&)>& extra = nullptr)
{
    sf::Image image;
    image.create(w, h, fill);
    for (unsigned i = 0; i < w; ++i)
        for (unsigned t = 0; t < 2; ++t)
        {
            image.setPixel(i, t, edge);
            image.setPixel(i, h - 1 - t, edge);
        }
    for (unsigned j = 0; j < h; ++j)
        for (unsigned t = 0; t < 2; ++t)
        {
            image.setPixel(t, j, edge);
            image.setPixel(w - 1 - t, j, edge);
        }
    if (extra)
        extra(image);
    ASSERT_TRUE(image.saveToFile(path));
}

// A window with one container "form" on a GUI with an event queue.
class Form : public ::testing::Test
{
protected:
    std::string dir;
    sf::Font font;
    sf::RenderWindow window;
    EventStack events{&window};
    GUI gui{&window, nullptr};
    GuiDivider* form = nullptr;
    sf::Image lastFrame;

    const sf::Color kPanel{214, 222, 235};
    const sf::Color kTick{40, 160, 70};

    std::string pic(const char* name) const { return dir + "/" + name + ".png"; }

    void SetUp() override
    {
        char tmpl[] = "/tmp/periphery-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_TRUE(font.loadFromFile(kFont));
        savePicture(pic("panel"), 480, 360, kPanel, sf::Color(90, 100, 130));
        savePicture(pic("field"), 220, 32, sf::Color::White, sf::Color(70, 70, 70));
        savePicture(pic("area"), 220, 100, sf::Color::White, sf::Color(70, 70, 70));
        savePicture(pic("box"), 24, 24, sf::Color::White, sf::Color(40, 40, 40));
        savePicture(pic("checked"), 24, 24, sf::Color::White, sf::Color(40, 40, 40), [&](sf::Image& im) {
            for (unsigned j = 5; j < 19; ++j)
                for (unsigned i = 5; i < 19; ++i)
                    im.setPixel(i, j, kTick);
        });
        savePicture(pic("button"), 80, 32, sf::Color(60, 110, 200), sf::Color(30, 50, 110));
        savePicture(pic("handle"), 90, 24, sf::Color(235, 150, 50), sf::Color(140, 80, 20));

        window.create(sf::VideoMode(480, 360), "Periphery", sf::Style::Titlebar | sf::Style::Close);
        gui.SetEventStack(&events);
        form = new GuiDivider(&gui, 0, 0, GuiElement::Absolute);
        form->SetGraphic(pic("panel"));
        gui.AddGuiDivider("form", form);
    }

    void TearDown() override
    {
        gui.Disable(false);
        if (form != nullptr)
        {
            form->ClearGuiElements();
            gui.ClearGuiDividers();
        }
        window.close();
        std::filesystem::remove_all(dir);
    }

    sf::Text style(unsigned size = 20)
    {
        sf::Text t;
        t.setFont(font);
        t.setCharacterSize(size);
        t.setFillColor(sf::Color(20, 20, 30));
        return t;
    }

    GuiText caption(const std::string& s, GuiText::POS h, GuiText::POS v, unsigned size = 16)
    {
        GuiText t(h, v);
        t.setFont(font);
        t.setCharacterSize(size);
        t.setFillColor(sf::Color(30, 30, 50));
        t.setString(s);
        return t;
    }

    // One frame of the program: take the window's events in, keep for the
    // inputs only what they read (text is kept only while one has the focus),
    // draw.
    bool programTakesEvents = true;

    void frame(bool capture = false)
    {
        if (programTakesEvents)
        {
            sf::Lock lock(gui.widgetLock);
            events.Update();
            std::vector<sf::Event> keep;
            sf::Event e;
            while (events.Poll(e))
                if (e.type == sf::Event::TextEntered || e.type == sf::Event::KeyPressed)
                    keep.push_back(e);
            for (const sf::Event& k : keep)
                events.PutBack(k);
        }
        window.clear(sf::Color::Black);
        gui.Draw();
        if (capture)
        {
            sf::Texture shot;
            shot.create(window.getSize().x, window.getSize().y);
            shot.update(window);
            lastFrame = shot.copyToImage();
        }
        window.display();
        sf::sleep(sf::milliseconds(10));
    }

    // Keeps the program running until `done` holds (read under the lock).
    bool waitFor(const std::function<bool()>& done, double seconds = 30.0)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            frame();
            sf::Lock lock(gui.widgetLock);
            if (done())
                return true;
        }
        return false;
    }

    // Runs xdotool while the program keeps running.
    void xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ), 0);
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (waitpid(pid, &status, WNOHANG) == 0)
        {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "xdotool hangs";
            frame();
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args[1];
    }

    void pointTo(int x, int y)
    {
        sf::Mouse::setPosition(sf::Vector2i(x, y), window);
        ASSERT_TRUE(waitFor([&] { return sf::Mouse::getPosition(window) == sf::Vector2i(x, y); }));
    }

    void press() { xdo({"mousedown", "1"}); }
    void release() { xdo({"mouseup", "1"}); }

    // Press and hold at (x, y) until `taken` holds, then release.
    void click(int x, int y, const std::function<bool()>& taken)
    {
        pointTo(x, y);
        press();
        EXPECT_TRUE(waitFor(taken)) << "press at " << x << "," << y;
        release();
        ASSERT_TRUE(waitFor([] { return !sf::Mouse::isButtonPressed(sf::Mouse::Left); }));
    }

    // A pass count read between passes.
    int counted(const PassCount& mark)
    {
        sf::Lock lock(gui.widgetLock);
        return mark.passes;
    }

    void start()
    {
        gui.Enable(false);
    }

    void keepShot(const char* name)
    {
        const char* shots = std::getenv("BC_SHOTS");
        if (shots == nullptr)
            return;
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(lastFrame.saveToFile(std::string(shots) + "/" + name));
    }
};

// A press gives the focus with the caret under the pointer; typing arrives
// through the queue; Enter clicks the enter button once and drops the focus.
TEST_F(Form, TextBoxFocusTypingAndEnter)
{
    ProbeBox* box = new ProbeBox(&gui, 20, 20, GuiElement::Absolute, pic("field"), style(20), L"abcdef");
    box->SetEnterButton("ok");
    EnterProbe probe;
    probe.gui = &gui;
    probe.box = box;
    ClickButton* ok = new ClickButton(&gui, 260, 20, Callback(&onEnter, &probe), GuiElement::Absolute);
    ok->SetGraphic(pic("button"));
    form->AddGuiElement("name", box);
    form->AddGuiElement("ok", ok);
    start();

    // 25 pixels in at size 20: column 2.
    click(20 + 25, 36, [&] { return box->HasInput(); });
    {
        sf::Lock lock(gui.widgetLock);
        EXPECT_EQ(box->Caret(), 2);
    }
    // A press inside the focused box leaves the caret where it is.
    click(20 + 55, 36, [&] { return true; });
    {
        sf::Lock lock(gui.widgetLock);
        EXPECT_TRUE(box->HasInput());
        EXPECT_EQ(box->Caret(), 2);
    }

    xdo({"type", "--delay", "40", "xy"});
    EXPECT_TRUE(waitFor([&] { return box->GetContent() == L"abxycdef"; })) << "typing";
    xdo({"key", "BackSpace"});
    EXPECT_TRUE(waitFor([&] { return box->GetContent() == L"abxcdef"; })) << "backspace";

    // A held Right steps the caret once every 6 passes up to the end; the
    // key's own event is left in the queue.
    const auto held = std::chrono::steady_clock::now();
    xdo({"keydown", "Right"});
    EXPECT_TRUE(waitFor([&] { return box->Caret() == 7; })) << "held Right";
    const auto took = std::chrono::steady_clock::now() - held;
    xdo({"keyup", "Right"});
    EXPECT_GE(took, std::chrono::milliseconds(3 * 6 * 25)); // 4 steps from 3: 3 waits of 6 passes
    {
        sf::Lock lock(gui.widgetLock);
        EXPECT_EQ(box->Caret(), 7);
    }

    xdo({"key", "Return"});
    EXPECT_TRUE(waitFor([&] { return probe.runs == 1 && !box->HasInput(); })) << "enter";
    EXPECT_EQ(probe.seen, L"abxcdef");

    // Without the focus typing no longer reaches the box, and nothing clicks again.
    xdo({"type", "--delay", "40", "zz"});
    for (int i = 0; i < 20; ++i)
        frame();
    sf::Lock lock(gui.widgetLock);
    EXPECT_EQ(box->GetContent(), L"abxcdef");
    EXPECT_EQ(probe.runs, 1);
}

// Two Enters handled in one pass click twice; the second click waits for the
// first callback, which needs the widget lock, and must not deadlock the pass.
TEST_F(Form, DoubleEnterInOnePassFinishes)
{
    ProbeBox* box = new ProbeBox(&gui, 20, 20, GuiElement::Absolute, pic("field"), style(20), L"go");
    box->SetEnterButton("ok");
    EnterProbe probe;
    probe.gui = &gui;
    probe.box = box;
    ClickButton* ok = new ClickButton(&gui, 260, 20, Callback(&onEnter, &probe), GuiElement::Absolute);
    ok->SetGraphic(pic("button"));
    form->AddGuiElement("name", box);
    form->AddGuiElement("ok", ok);
    start();
    click(30, 36, [&] { return box->HasInput(); });
    {
        // Both in the queue before the next pass.
        sf::Lock lock(gui.widgetLock);
        sf::Event enter;
        enter.type = sf::Event::TextEntered;
        enter.text.unicode = 13;
        events.PutBack(enter);
        events.PutBack(enter);
    }
    EXPECT_TRUE(waitFor([&] { return probe.runs == 2; }));
    sf::Lock lock(gui.widgetLock);
    EXPECT_FALSE(box->HasInput());
    EXPECT_EQ(box->GetContent(), L"go");
}

// A drag with the container following moves both by the drag; Reset puts
// them back. A relative check box rides along with the container.
TEST_F(Form, DragWithContainerAndReset)
{
    DragableButton* handle = new DragableButton(&gui, 300, 20);
    handle->SetGraphic(pic("handle"));
    handle->SetDividerFollow(true);
    CheckBox* rider = new CheckBox(&gui, 40, 200, GuiElement::Relative);
    rider->SetGraphic(pic("box"));
    form->AddGuiElement("handle", handle);
    form->AddGuiElement("rider", rider);
    start();

    pointTo(310, 30);
    press();
    ASSERT_TRUE(waitFor([&] { return handle->HasInput() && form->HasInput(); }));
    pointTo(350, 60);
    EXPECT_TRUE(waitFor([&] { return handle->GetPosition() == sf::Vector2f(340.f, 50.f); }));
    {
        sf::Lock lock(gui.widgetLock);
        EXPECT_EQ(form->GetPosition(), sf::Vector2f(40.f, 30.f));
    }
    release();
    EXPECT_TRUE(waitFor([&] { return !handle->HasInput(); }));
    EXPECT_TRUE(waitFor([&] { return rider->GetPosition() == sf::Vector2f(80.f, 230.f); }));

    sf::Lock lock(gui.widgetLock);
    EXPECT_EQ(handle->OriginalPosition(), sf::Vector2f(300.f, 20.f));
    handle->Reset(form);
    EXPECT_EQ(handle->GetPosition(), sf::Vector2f(300.f, 20.f));
    EXPECT_EQ(form->GetPosition(), sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(rider->GetPosition(), sf::Vector2f(40.f, 200.f));
}

struct ProbeHandle : DragableButton
{
    using DragableButton::DragableButton;
    bool* gone = nullptr;
    ~ProbeHandle() override { *gone = true; }
};

// The drag lets the widget lock go between its steps. A container change
// made meanwhile, here removing the dragged button and the container itself,
// must not pull either from under the drag: both go once the pass is over.
TEST_F(Form, ContainerChangedDuringADrag)
{
    bool handleGone = false;
    ProbeHandle* handle = new ProbeHandle(&gui, 300, 20);
    handle->gone = &handleGone;
    handle->SetGraphic(pic("handle"));
    handle->SetDividerFollow(true);
    form->AddGuiElement("handle", handle);
    start();

    pointTo(310, 30);
    press();
    ASSERT_TRUE(waitFor([&] { return handle->HasInput(); }));
    {
        sf::Lock lock(gui.widgetLock);
        form->RemoveGuiElement("handle");
        gui.ClearGuiDividers();
        form = nullptr;
        EXPECT_FALSE(handleGone); // still being dragged
    }
    pointTo(330, 50);
    for (int i = 0; i < 5; ++i)
        frame();
    release();
    EXPECT_TRUE(waitFor([&] { return handleGone; }));
    sf::Lock lock(gui.widgetLock);
    EXPECT_EQ(gui.GetGuiDivider("form"), nullptr);
}

// The GUI put away while a button is dragged: Disable ends the drag where it
// is and does not wait for the mouse to be let go.
TEST_F(Form, DisableDuringADragDoesNotWaitForTheRelease)
{
    DragableButton* handle = new DragableButton(&gui, 300, 20);
    handle->SetGraphic(pic("handle"));
    form->AddGuiElement("handle", handle);
    start();

    pointTo(310, 30);
    press();
    ASSERT_TRUE(waitFor([&] { return handle->HasInput(); }));
    std::atomic<bool> disabled{false};
    std::thread program([&] {
        gui.Disable(false);
        disabled = true;
    });
    const bool prompt = waitFor([&] { return disabled.load(); }, 10.0);
    release();
    program.join();
    EXPECT_TRUE(prompt) << "Disable waited for the release";
    EXPECT_FALSE(handle->HasInput());
}

// A click toggles the box and shows its checked picture; a press that leaves
// the box before the release changes nothing.
TEST_F(Form, CheckBoxTogglesOnClick)
{
    ProbeCheck* box = new ProbeCheck(&gui, 100, 100, GuiElement::Absolute);
    box->SetGraphic(pic("box"));
    box->SetCheckedGfc(pic("checked"));
    box->SetText(caption("Sound", GuiText::End, GuiText::Center));
    ProbeCheck* before = new ProbeCheck(&gui, 300, 100, GuiElement::Absolute);
    before->SetGraphic(pic("box"));
    before->SetText(caption("Music", GuiText::Begin, GuiText::End));
    // Counts the passes that have gone over the box.
    PassCount* left = new PassCount();
    form->AddGuiElement("sound", box);
    form->AddGuiElement("left", left);
    form->AddGuiElement("music", before);
    // A press held while passes go on (none waits for the release).
    const auto heldTwoPasses = [&] {
        const int from = counted(*left);
        return [this, left, from] { return counted(*left) >= from + 2; };
    };
    start();
    ASSERT_TRUE(waitFor([&] { return left->passes > 0; })); // a pass has placed the texts
    {
        // The text stands outside the box: after it, or before it and below.
        sf::Lock lock(gui.widgetLock);
        EXPECT_EQ(box->TextAt().x, 124.f);
        EXPECT_EQ(box->TextAt().y, std::trunc(100.f + 12.f - box->TextSize().y / 2.f));
        EXPECT_EQ(before->TextAt().x, std::trunc(300.f - before->TextSize().x));
        EXPECT_EQ(before->TextAt().y, 124.f);
    }

    click(112, 112, heldTwoPasses());
    ASSERT_TRUE(waitFor([&] { return box->Checked(); }));
    pointTo(300, 300); // off the box: no hover overlay on the picture
    frame(true);
    const sf::Color mid = lastFrame.getPixel(112, 112);
    EXPECT_EQ(mid, kTick);

    click(112, 112, heldTwoPasses());
    ASSERT_TRUE(waitFor([&] { return !box->Checked(); }));

    pointTo(112, 112);
    press();
    ASSERT_TRUE(waitFor(heldTwoPasses()));
    pointTo(200, 112);
    release();
    const int passes = counted(*left);
    ASSERT_TRUE(waitFor([&] { return left->passes >= passes + 3; }));
    sf::Lock lock(gui.widgetLock);
    EXPECT_FALSE(box->Checked());
}

// A press in the area puts the caret at the row and column under it; typed
// text wraps; then the whole form is kept as a screenshot.
TEST_F(Form, TextAreaCaretAndWrapInAForm)
{
    ProbeLabel* title = new ProbeLabel(&gui, 20, 14, GuiElement::Relative);
    title->SetDataFont(caption("", GuiText::Begin, GuiText::Begin, 18));
    int typed = 0;
    title->SetData(&typed);

    ProbeBox* box = new ProbeBox(&gui, 20, 50, GuiElement::Relative, pic("field"), style(20), L"Ada");
    box->SetClickArea(sf::Rect<int>(6, 4, 208, 26));
    box->SetDisplayText(caption("Name ", GuiText::End, GuiText::Center));

    // 100 x 60 click area at size 20: 9 columns, 3 rows.
    ProbeArea* area = new ProbeArea(&gui, 20, 100, GuiElement::Relative, pic("area"), style(20),
                                    L"ab\ncd", -1, -1);
    area->SetClickArea(sf::Rect<int>(6, 4, 100, 60));
    area->SetContent(L"ab\ncd");

    CheckBox* check = new CheckBox(&gui, 20, 220, GuiElement::Relative);
    check->SetGraphic(pic("box"));
    check->SetCheckedGfc(pic("checked"));
    check->SetText(caption("  Remember me", GuiText::End, GuiText::Center));
    check->Checked() = true;

    DragableButton* handle = new DragableButton(&gui, 370, 10);
    handle->SetGraphic(pic("handle"));
    GuiText grip = caption("drag me", GuiText::Center, GuiText::Center, 14);
    handle->SetText(grip);

    EnterProbe probe;
    probe.gui = &gui;
    probe.box = box;
    ClickButton* ok = new ClickButton(&gui, 20, 270, Callback(&onEnter, &probe), GuiElement::Relative);
    ok->SetGraphic(pic("button"));
    ok->SetText(caption("OK", GuiText::Center, GuiText::Center));

    for (auto [name, widget] : {std::pair<const char*, GuiElement*>{"title", title}, {"name", box},
                                {"notes", area}, {"remember", check}, {"handle", handle}, {"ok", ok}})
        form->AddGuiElement(name, widget);
    start();
    EXPECT_TRUE(waitFor([&] { return title->Shown() == "0"; }));

    // Row: 20 pixels below the top is row 1 (16 to 46 at size 20); column 5
    // is past that row's end, so the caret goes to the content's end.
    const int left = 20 + 6, top = 100 + 4;
    click(left + 55, top + 2, [&] { return area->HasInput(); });
    {
        sf::Lock lock(gui.widgetLock);
        EXPECT_EQ(area->Caret(), 2); // row 0, past its end: in front of the break
    }
    click(left + 15, top + 20, [&] { return area->Caret() == 4; }); // row 1, column 1
    click(left + 95, top + 20, [&] { return area->Caret() == 5; }); // row 1 past its end

    // The first press of a pass gave the area the focus; the box elsewhere never had it.
    xdo({"type", "--delay", "40", " hello world"});
    EXPECT_TRUE(waitFor([&] { return area->GetContent() == L"ab\ncd hello world"; })) << "typing";
    {
        sf::Lock lock(gui.widgetLock);
        EXPECT_EQ(area->Displayed(), L"ab\ncd hello\n world");
        EXPECT_EQ(area->Caret(), 17);
        EXPECT_EQ(area->Shown(), 18);
        typed = 17;
    }
    EXPECT_TRUE(waitFor([&] { return title->Shown() == "17"; }));

    // Keep a frame where the caret shows.
    pointTo(400, 300);
    bool shown = false;
    for (int i = 0; i < 120 && !shown; ++i)
    {
        frame(true);
        sf::Lock lock(gui.widgetLock);
        const int b = area->Blink();
        shown = b >= 1 && b <= 19;
    }
    EXPECT_TRUE(shown);
    keepShot("periphery_form.png");

    // The caret is drawn black at the typed text's end, inside the area.
    int dark = 0;
    for (unsigned y = unsigned(top); y < unsigned(top + 60); ++y)
        for (unsigned x = unsigned(left); x < unsigned(left + 100); ++x)
            if (lastFrame.getPixel(x, y) == sf::Color::Black)
                ++dark;
    EXPECT_GT(dark, 10);
}

// An input whose text has no font puts its caret at the start of its click
// area, not at the window's corner.
TEST_F(Form, CaretWithoutFontStaysInTheArea)
{
    sf::Text plain;
    plain.setCharacterSize(20);
    ProbeBox* box = new ProbeBox(&gui, 200, 150, GuiElement::Absolute, pic("field"), plain, L"abc");
    box->SetClickArea(sf::Rect<int>(10, 4, 200, 24));
    form->AddGuiElement("plain", box);
    start();
    click(260, 165, [&] { return box->HasInput(); });
    pointTo(5, 5);
    int found = 0;
    for (int i = 0; i < 120 && found == 0; ++i)
    {
        frame(true);
        if (lastFrame.getPixel(211, 160) == sf::Color::Black)
            found = 1;
    }
    EXPECT_EQ(found, 1);
    EXPECT_NE(lastFrame.getPixel(1, 5), sf::Color::Black) << "caret at the window's corner";
}

// A focused input holds its container's input: a check box or a draggable
// button lying over its click area ignores presses meanwhile.
TEST_F(Form, FocusedInputBlocksPressesInItsContainer)
{
    ProbeBox* box = new ProbeBox(&gui, 20, 20, GuiElement::Absolute, pic("field"), style(20), L"");
    CheckBox* check = new CheckBox(&gui, 200, 24, GuiElement::Absolute);
    check->SetGraphic(pic("box"));
    DragableButton* handle = new DragableButton(&gui, 100, 24);
    handle->SetGraphic(pic("handle"));
    form->AddGuiElement("check", check);
    form->AddGuiElement("handle", handle);
    form->AddGuiElement("name", box);
    start();

    click(40, 36, [&] { return box->HasInput(); });
    click(212, 36, [] { return true; }); // on the check box, inside the box's area
    for (int i = 0; i < 5; ++i)
        frame();
    {
        sf::Lock lock(gui.widgetLock);
        EXPECT_TRUE(box->HasInput());
        EXPECT_FALSE(check->Checked());
    }
    pointTo(110, 30); // on the handle
    press();
    for (int i = 0; i < 5; ++i)
        frame();
    pointTo(130, 40);
    for (int i = 0; i < 5; ++i)
        frame();
    release();
    for (int i = 0; i < 5; ++i)
        frame();
    sf::Lock lock(gui.widgetLock);
    EXPECT_TRUE(box->HasInput());
    EXPECT_EQ(handle->GetPosition(), sf::Vector2f(100.f, 24.f));
}

// The plain input takes text and Left/Right from the queue and leaves every
// other event there, in its order.
TEST_F(Form, PlainInputLeavesOtherEventsQueued)
{
    ProbeBase* input = new ProbeBase(&gui, 20, 20, GuiElement::Absolute, pic("field"), style(20), L"bc");
    form->AddGuiElement("plain", input);
    start();
    click(21, 36, [&] { return input->HasInput(); });
    {
        sf::Lock lock(gui.widgetLock);
        events.Update();
        events.Empty();
    }
    programTakesEvents = false;

    auto key = [](sf::Keyboard::Key code) {
        sf::Event e;
        e.type = sf::Event::KeyPressed;
        e.key = sf::Event::KeyEvent{code, false, false, false, false};
        return e;
    };
    auto text = [](sf::Uint32 ch) {
        sf::Event e;
        e.type = sf::Event::TextEntered;
        e.text.unicode = ch;
        return e;
    };
    sf::Event resized;
    resized.type = sf::Event::Resized;
    resized.size = sf::Event::SizeEvent{480, 360};
    {
        sf::Lock lock(gui.widgetLock);
        events.KeepText(true);
        // Oldest first: A, 'a', Resized, Right, Left, Left, Escape, 9 (tab).
        for (const sf::Event& e : {key(sf::Keyboard::A), text('a'), resized, key(sf::Keyboard::Right),
                                   key(sf::Keyboard::Left), key(sf::Keyboard::Left),
                                   key(sf::Keyboard::Escape), text(9)})
            events.PutBack(e);
    }
    EXPECT_TRUE(waitFor([&] { return input->GetContent() == L"\tabc"; }));
    sf::Lock lock(gui.widgetLock);
    EXPECT_EQ(input->Caret(), 1);
    std::vector<sf::Event> left;
    sf::Event e;
    while (events.Poll(e))
        left.push_back(e);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].type, sf::Event::KeyPressed);
    EXPECT_EQ(left[0].key.code, sf::Keyboard::A);
    EXPECT_EQ(left[1].type, sf::Event::Resized);
    EXPECT_EQ(left[2].key.code, sf::Keyboard::Escape);
}

// A text input asks the GUI's picture cursor for its hover picture while the
// pointer is over its click area; one without a hover picture asks nothing.
TEST_F(Form, TextInputsAskTheCursorForTheirHoverPicture)
{
    savePicture(pic("arrow"), 8, 8, sf::Color::White, sf::Color::Black);
    savePicture(pic("hand"), 12, 16, sf::Color::Yellow, sf::Color::Black);
    MouseProbe mouse;
    mouse.SetDefaultGraphic(pic("arrow"));
    gui.SetMouse(&mouse);
    ProbeBox* box = new ProbeBox(&gui, 20, 20, GuiElement::Absolute, pic("field"), style(20), L"");
    box->SetMouseOverImage(pic("hand"));
    ProbeArea* area = new ProbeArea(&gui, 20, 100, GuiElement::Absolute, pic("area"), style(20), L"", -1, -1);
    area->SetMouseOverImage(pic("hand"));
    ProbeBox* plain = new ProbeBox(&gui, 20, 250, GuiElement::Absolute, pic("field"), style(20), L"");
    PassCount* passes = new PassCount();
    form->AddGuiElement("box", box);
    form->AddGuiElement("area", area);
    form->AddGuiElement("plain", plain);
    form->AddGuiElement("passes", passes);
    start();

    struct Row
    {
        const char* what;
        int x, y;
        bool hover;
    } rows[] = {
        {"text box", 40, 36, true},
        {"text area", 40, 150, true},
        {"box without a hover picture", 40, 266, false},
        {"no input", 400, 300, false},
    };
    for (const Row& row : rows)
    {
        pointTo(row.x, row.y);
        {
            sf::Lock lock(gui.widgetLock);
            mouse.SetDefaultGraphic(pic("arrow"));
        }
        const int from = counted(*passes);
        ASSERT_TRUE(waitFor([&] { return passes->passes >= from + 2; })) << row.what;
        sf::Lock lock(gui.widgetLock);
        EXPECT_EQ(mouse.ShowsHover(), row.hover) << row.what;
    }
    gui.Disable(false);
    gui.SetMouse(nullptr);
}

// The one-line box takes at most SetMaxSize characters (then the width alone
// limits it again), and SetInputTextFont restyles its text, keeping the
// string, with a caret as tall as the new size needs.
TEST_F(Form, TextBoxMaximumAndInputFont)
{
    ProbeBox* box = new ProbeBox(&gui, 20, 20, GuiElement::Absolute, pic("field"), style(20), L"");
    form->AddGuiElement("name", box);
    // The GUI is not enabled: the test feeds the box as a pass would.
    events.KeepText(true);
    const auto type = [&](const std::wstring& text) {
        for (wchar_t ch : text)
            events.PutBack(typed(static_cast<sf::Uint32>(ch)));
        box->updateInput(&events, form);
    };
    const std::wstring alphabet = L"abcdefghijklmnopqrstuvwxyz";

    box->SetMaxSize(3);
    type(L"abcdef");
    EXPECT_EQ(box->GetContent(), L"abc");
    box->SetMaxSize(-1);
    type(alphabet);
    const std::size_t byWidth = box->GetContent().size();
    EXPECT_GT(byWidth, 3u);
    EXPECT_LT(byWidth, 3u + alphabet.size()); // 220 pixels hold fewer
    box->SetMaxSize(5); // below what it holds: nothing more
    type(L"z");
    EXPECT_EQ(box->GetContent().size(), byWidth);

    const std::wstring shown = box->Displayed();
    box->SetInputTextFont(style(30));
    EXPECT_EQ(box->InputSize(), 30u);
    EXPECT_EQ(box->Displayed(), shown);
    EXPECT_FLOAT_EQ(box->CaretHeight(), 30.f * 1.3f);

    // At the larger size the same width holds fewer characters.
    box->SetContent(L"");
    box->SetMaxSize(-1);
    type(alphabet);
    EXPECT_LT(box->GetContent().size(), byWidth);
}

// Enter types a line break only while allowed; without the wrap the area
// shows its content as it is.
TEST_F(Form, TextAreaEnterAndWrapSwitches)
{
    ProbeArea* area = new ProbeArea(&gui, 20, 100, GuiElement::Absolute, pic("area"), style(20), L"", -1, -1);
    area->SetClickArea(sf::Rect<int>(6, 4, 100, 60)); // 9 columns, 3 rows at size 20
    form->AddGuiElement("notes", area);
    events.KeepText(true);
    const auto type = [&](const std::wstring& text) {
        for (wchar_t ch : text)
            events.PutBack(typed(static_cast<sf::Uint32>(ch)));
        area->updateInput(&events);
    };

    type(L"ab\rc");
    EXPECT_EQ(area->GetContent(), L"ab\nc");
    area->SetContent(L"");
    area->SetEnterAllowed(false);
    EXPECT_FALSE(area->EnterAllowed());
    type(L"ab\rc");
    EXPECT_EQ(area->GetContent(), L"abc");

    const std::wstring words = L"aaaa bbbb cccc";
    area->SetContent(words);
    EXPECT_NE(area->Displayed(), words); // wrapped onto two rows
    area->DisableWordWrap();
    EXPECT_FALSE(area->WordWrapEnabled());
    area->SetContent(words);
    EXPECT_EQ(area->Displayed(), words);
    EXPECT_EQ(area->Shown(), area->Caret());
}

// A label's picture: loaded through the texture store, resized, drawn under
// its text; a second picture keeps the first one's rectangle.
TEST_F(Form, LabelPictureSizeAndDraw)
{
    const sf::Color badge(200, 60, 90);
    savePicture(pic("badge"), 40, 20, badge, badge);
    savePicture(pic("dot"), 10, 10, sf::Color::Blue, sf::Color::Blue);
    ProbeLabel* label = new ProbeLabel(&gui, 300, 200, GuiElement::Absolute);
    EXPECT_EQ(label->GetSize(), sf::Vector2f(0.f, 0.f));
    label->SetGraphic(pic("badge"));
    EXPECT_EQ(label->GetSize(), sf::Vector2f(40.f, 20.f));
    label->SetSize(80, 40);
    EXPECT_EQ(label->GetSize(), sf::Vector2f(80.f, 40.f));
    label->SetDataFont(caption("", GuiText::Center, GuiText::Center, 12));
    label->SetData("hi");
    ProbeLabel* bare = new ProbeLabel(&gui, 20, 300, GuiElement::Absolute);
    bare->SetData("no picture");

    ProbeLabel other(&gui, 0, 0, GuiElement::Absolute);
    other.SetGraphic(pic("badge"));
    other.SetGraphic(pic("dot"));
    EXPECT_EQ(other.Rect(), sf::IntRect(0, 0, 40, 20));

    form->AddGuiElement("label", label);
    form->AddGuiElement("bare", bare);
    start();
    pointTo(5, 5);
    ASSERT_TRUE(waitFor([&] { return label->Shown() == "hi"; }));
    frame(true);
    EXPECT_EQ(lastFrame.getPixel(302, 202), badge);
    EXPECT_EQ(lastFrame.getPixel(377, 237), badge); // the far corner of the resized picture
    EXPECT_EQ(lastFrame.getPixel(385, 245), kPanel);
    EXPECT_EQ(lastFrame.getPixel(298, 198), kPanel);
    int glyphs = 0; // the text over the picture
    for (unsigned y = 200; y < 240; ++y)
        for (unsigned x = 300; x < 380; ++x)
            if (lastFrame.getPixel(x, y) != badge)
                ++glyphs;
    EXPECT_GT(glyphs, 5);
}

} // namespace
