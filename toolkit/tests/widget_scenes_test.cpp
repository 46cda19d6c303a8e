// Widget scenes: small forms of the toolkit's widgets, driven by a script of
// pointer and key events; at each look the whole window is compared pixel
// for pixel with a reference picture kept in toolkit/tests/scenes/.
//
// Nothing here depends on timing. The test runs every update pass itself,
// one at a time, through the GUI's own pass (with its hand-out of clicks);
// the pointer and the left button are set on the test's own X server and
// waited for until the window sees them; typed characters and key presses
// are put into the event queue as the window would; and the caret's blink
// is counted in draws, which only the script makes.
//
// On a mismatch the picture got and a difference picture (the reference
// greyed, differing pixels red) go to <build>/scenes/toolkit_widget_scenes/.
// BC_UPDATE_SCENES=1 writes the references anew (scripts/update-scenes).
#include "CheckBox.h"
#include "DragableButton.h"
#include "GUI.h"
#include "Label.h"
#include "TextArea.h"
#include "TextBox.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const unsigned kWidth = 320, kHeight = 200;
const sf::Color kBackdrop(28, 32, 44);
const sf::Color kInk(24, 28, 40);

// --- Pictures the test makes itself ---

// A picture of one colour with a two-pixel frame and a dark notch in its
// top-left corner, so that a picture drawn turned or cut shows.
std::string makePicture(const std::string& name, unsigned w, unsigned h, sf::Color fill, sf::Color edge) {
    sf::Image image;
    image.create(w, h, fill);
    for (unsigned x = 0; x < w; ++x)
        for (unsigned t = 0; t < 2; ++t) {
            image.setPixel(x, t, edge);
            image.setPixel(x, h - 1 - t, edge);
        }
    for (unsigned y = 0; y < h; ++y)
        for (unsigned t = 0; t < 2; ++t) {
            image.setPixel(t, y, edge);
            image.setPixel(w - 1 - t, y, edge);
        }
    for (unsigned y = 3; y < 6 && y < h; ++y)
        for (unsigned x = 3; x < 6 && x < w; ++x)
            image.setPixel(x, y, edge);
    const std::string path = tk_test::tempDir() + "/" + name + ".png";
    image.saveToFile(path);
    return path;
}

// The check box's tick: a green square with a white cross, larger than the box.
std::string makeTick() {
    sf::Image image;
    image.create(20, 20, sf::Color(40, 150, 70));
    for (unsigned i = 3; i < 17; ++i) {
        image.setPixel(i, i, sf::Color::White);
        image.setPixel(19 - i, i, sf::Color::White);
    }
    const std::string path = tk_test::tempDir() + "/tick.png";
    image.saveToFile(path);
    return path;
}

// A small arrow for the picture cursor, and a text beam as its hover picture.
std::string makeArrow() {
    sf::Image image;
    image.create(9, 13, sf::Color::Transparent);
    for (unsigned y = 0; y < 13; ++y)
        for (unsigned x = 0; x <= y && x < 9; ++x)
            image.setPixel(x, y, x == 0 || x == y || y == 12 ? sf::Color::Black : sf::Color::White);
    const std::string path = tk_test::tempDir() + "/arrow.png";
    image.saveToFile(path);
    return path;
}

std::string makeBeam() {
    sf::Image image;
    image.create(7, 15, sf::Color::Transparent);
    for (unsigned x = 0; x < 7; ++x) {
        image.setPixel(x, 0, sf::Color(200, 30, 30));
        image.setPixel(x, 14, sf::Color(200, 30, 30));
    }
    for (unsigned y = 0; y < 15; ++y)
        image.setPixel(3, y, sf::Color(200, 30, 30));
    const std::string path = tk_test::tempDir() + "/beam.png";
    image.saveToFile(path);
    return path;
}

struct Pictures {
    Pictures()
        : panel(makePicture("panel", 240, 150, sf::Color(205, 214, 228), sf::Color(70, 80, 110))),
          sub(makePicture("sub", 120, 56, sf::Color(232, 220, 190), sf::Color(120, 100, 60))),
          plate(makePicture("plate", 56, 28, sf::Color(150, 90, 170), sf::Color(80, 40, 90))),
          button(makePicture("button", 64, 24, sf::Color(60, 110, 200), sf::Color(30, 50, 110))),
          box(makePicture("box", 16, 16, sf::Color::White, sf::Color(40, 40, 40))),
          tick(makeTick()),
          handle(makePicture("handle", 48, 18, sf::Color(235, 150, 50), sf::Color(140, 80, 20))),
          tag(makePicture("tag", 72, 22, sf::Color(250, 236, 150), sf::Color(150, 130, 40))),
          field(makePicture("field", 130, 34, sf::Color::White, sf::Color(110, 110, 110))),
          area(makePicture("area", 100, 60, sf::Color::White, sf::Color(110, 110, 110))),
          arrow(makeArrow()),
          beam(makeBeam()) {}
    std::string panel, sub, plate, button, box, tick, handle, tag, field, area, arrow, beam;
};

const Pictures& pictures() {
    static const Pictures made;
    return made;
}

const sf::Font& font() {
    static sf::Font loaded;
    static const bool ok = loaded.loadFromFile(tk_test::fontPath());
    EXPECT_TRUE(ok) << "no font at " << tk_test::fontPath();
    return loaded;
}

// The style template of a text input.
sf::Text style(unsigned size) {
    sf::Text t;
    t.setFont(font());
    t.setCharacterSize(size);
    t.setFillColor(kInk);
    return t;
}

// A caption placed on (or beside) its owner's picture.
GuiText caption(const std::string& s, GuiText::POS h, GuiText::POS v, unsigned size = 13, float scale = 1.f) {
    GuiText t(h, v);
    t.setFont(font());
    t.setCharacterSize(size);
    t.setFillColor(kInk);
    t.setString(s);
    t.setScale(scale, scale);
    return t;
}

// --- References ---

bool updating() {
    const char* v = std::getenv("BC_UPDATE_SCENES");
    return v && *v && std::strcmp(v, "0") != 0;
}

void makeDirs(const std::string& path) {
    for (std::size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0755);
}

// Two colours alike. llvmpipe draws these scenes alike to the bit, but
// Mesa's renderers round glyph edges, blends and scaled (filtered) text up
// to two levels apart from one another (llvmpipe against softpipe), so two
// levels per channel are let through. Every mistake that the scenes are for
// moves or colours whole shapes, far beyond that.
bool alike(sf::Color a, sf::Color b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// How many pixels of `got` differ from `want` (both of one size).
long differingPixels(const sf::Image& want, const sf::Image& got) {
    long n = 0;
    for (unsigned y = 0; y < want.getSize().y; ++y)
        for (unsigned x = 0; x < want.getSize().x; ++x)
            n += !alike(want.getPixel(x, y), got.getPixel(x, y));
    return n;
}

// Compares the picture got at look `look` of row `row` with its reference.
void checkLook(const std::string& row, const std::string& look, const sf::Image& got) {
    const std::string name = row + "-" + look;
    const std::string ref = std::string(BC_SCENE_REFS) + "/" + name + ".png";
    sf::Image want;
    struct stat st;
    const bool have = stat(ref.c_str(), &st) == 0 && want.loadFromFile(ref);
    if (updating()) {
        // A reference alike to what is got stays as it is: no renderer's rounding churns it.
        if (!have || want.getSize() != got.getSize() || differingPixels(want, got) != 0) {
            makeDirs(BC_SCENE_REFS);
            EXPECT_TRUE(got.saveToFile(ref)) << "cannot write " << ref;
        }
        return;
    }
    const std::string out = BC_SCENE_OUT;
    makeDirs(out);
    const std::string gotPath = out + "/" + name + ".got.png";
    if (!have) {
        got.saveToFile(gotPath);
        ADD_FAILURE() << "row " << row << ", look " << look << ": no reference " << ref << " (picture got: " << gotPath
                      << "; scripts/update-scenes writes references)";
        return;
    }
    if (want.getSize() != got.getSize()) {
        got.saveToFile(gotPath);
        ADD_FAILURE() << "row " << row << ", look " << look << ": picture is " << got.getSize().x << "x"
                      << got.getSize().y << ", reference " << want.getSize().x << "x" << want.getSize().y;
        return;
    }
    const long differing = differingPixels(want, got);
    if (differing == 0)
        return;
    sf::Image diff;
    diff.create(want.getSize().x, want.getSize().y);
    for (unsigned y = 0; y < want.getSize().y; ++y)
        for (unsigned x = 0; x < want.getSize().x; ++x) {
            const sf::Color a = want.getPixel(x, y);
            const sf::Uint8 grey = static_cast<sf::Uint8>((a.r + a.g + a.b) / 9);
            diff.setPixel(x, y, alike(a, got.getPixel(x, y)) ? sf::Color(grey, grey, grey) : sf::Color(255, 0, 0));
        }
    const std::string diffPath = out + "/" + name + ".diff.png";
    got.saveToFile(gotPath);
    diff.saveToFile(diffPath);
    ADD_FAILURE() << "row " << row << ", look " << look << ": " << differing << " pixels differ from " << ref
                  << "\n  got:  " << gotPath << "\n  diff: " << diffPath;
}

// --- The script ---

class Form;

struct Step {
    enum Kind { Move, Down, Up, Click, Tap, Text, Key, Hold, Let, Pass, Draws, Look, Act } kind;
    int x = 0, y = 0;  // Move, Click, Tap: a window pixel; Pass, Draws: how many (x)
    std::wstring text;
    sf::Keyboard::Key key = sf::Keyboard::Unknown;
    std::string name;
    std::function<void(Form&)> act;
};

Step step(Step::Kind kind, int x = 0, int y = 0) {
    Step s;
    s.kind = kind;
    s.x = x;
    s.y = y;
    return s;
}
// Puts the pointer on a window pixel (during a drag: and waits for the
// dragged button to follow it).
Step move(int x, int y) { return step(Step::Move, x, y); }
// The left button down or up where the pointer is.
Step down() { return step(Step::Down); }
Step up() { return step(Step::Up); }
// A click that passes see pressed and then released: move, down, pass, up, pass.
Step click(int x, int y) { return step(Step::Click, x, y); }
// A tap whose press and release both come before the next pass: move, down, up, pass.
Step tap(int x, int y) { return step(Step::Tap, x, y); }
// Characters typed (each a text event, '\b' Backspace, '\r' Enter), queued for the next pass.
Step type(const std::wstring& text) {
    Step s = step(Step::Text);
    s.text = text;
    return s;
}
// A key press event queued for the next pass.
Step key(sf::Keyboard::Key k) {
    Step s = step(Step::Key);
    s.key = k;
    return s;
}
// A key held down, and let go, on the keyboard (what held arrows read).
Step hold(sf::Keyboard::Key k) {
    Step s = step(Step::Hold);
    s.key = k;
    return s;
}
Step let(sf::Keyboard::Key k) {
    Step s = step(Step::Let);
    s.key = k;
    return s;
}
Step pass(int n = 1) { return step(Step::Pass, n); }
// Frames drawn and not looked at: they count in the caret's blink.
Step draws(int n) { return step(Step::Draws, n); }
// A frame drawn and compared with the reference "<row>-<name>.png".
Step look(const std::string& name) {
    Step s = step(Step::Look);
    s.name = name;
    return s;
}
// The program's own call on its widgets, made with the widget lock held.
Step act(std::function<void(Form&)> f) {
    Step s = step(Step::Act);
    s.act = std::move(f);
    return s;
}

// The event queue with the window's way in open to the script: an event
// pushed here is queued as if the window had delivered it.
struct ScriptedQueue : EventStack {
    using EventStack::EventStack;
    void Push(const sf::Event& e) {
        sf::Lock lock(mutex);
        queue.insert(queue.begin(), e);
    }
};

// Ends the GUI's pass loop after one pass: the last container holds it.
struct PassEnd : GuiElement {
    explicit PassEnd(GUI* gui) : GuiElement(gui, GuiElement::Absolute, 0, 0) {}
    void Update(sf::RenderWindow*, GuiElement*) override { gui->enabled = false; }
};

void countClick(Form* form);

// One row's form: its queue, its GUI and its widgets, and the script's runner.
class Form {
public:
    explicit Form(sf::RenderWindow& window) : window(window), events(&window), gui(&window, nullptr) {
        gui.SetEventStack(&events);
    }
    ~Form() {
        // Leave the pointer's button and the keys up for the next row.
        if (sf::Mouse::isButtonPressed(sf::Mouse::Left))
            tk_test::xdotool({"mouseup", "1"});
        for (const char* k : {"Left", "Right"})
            tk_test::xdotool({"keyup", k});
        if (passer.joinable())
            passer.join();
    }

    // --- Building (before the script runs) ---
    template <class W>
    W* own(W* widget) {
        widgets.emplace_back(widget);
        if (auto* c = dynamic_cast<ClickButton*>(static_cast<GuiElement*>(widget)))
            clickButtons.push_back(c);
        if (auto* d = dynamic_cast<DragableButton*>(static_cast<GuiElement*>(widget)))
            drags.push_back(d);
        return widget;
    }
    // A container with a picture: top-level when `into` is null.
    GuiDivider* container(const std::string& name, int x, int y, GuiElement::PosType pos, const std::string& pic,
                          GuiDivider* into = nullptr) {
        GuiDivider* d = own(new GuiDivider(&gui, x, y, pos));
        d->SetGraphic(pic);
        named[name] = d;
        if (into)
            into->AddGuiElement(name, d);
        else
            gui.AddGuiDivider(name, d);
        return d;
    }
    template <class W>
    W* add(GuiDivider* into, const std::string& name, W* widget) {
        into->AddGuiElement(name, own(widget));
        named[name] = widget;
        return widget;
    }
    // A widget of the row by its name (the names are the row's own).
    template <class W>
    W* get(const std::string& name) {
        W* widget = dynamic_cast<W*>(named.count(name) ? named[name] : nullptr);
        EXPECT_NE(widget, nullptr) << "no widget " << name;
        return widget;
    }
    Callback counter() { return Callback(&countClick, this); }

    // --- Running ---
    void run(const std::string& row, const std::vector<Step>& script) {
        GuiDivider* last = own(new GuiDivider(&gui, 0, 0, GuiElement::Absolute));
        last->AddGuiElement("end", own(new PassEnd(&gui)));
        gui.AddGuiDivider("~end", last);
        // Whatever the window still holds from before is not the script's.
        takeIn();
        events.ForgetClicks();
        for (std::size_t i = 0; i < script.size() && !::testing::Test::HasFatalFailure(); ++i) {
            SCOPED_TRACE("row " + row + ", step " + std::to_string(i + 1));
            perform(row, script[i]);
        }
    }

    sf::RenderWindow& window;
    ScriptedQueue events;
    GUI gui;
    int clicks = 0;        // what the counting callback counts; read and written under widgetLock
    std::string word;      // a string that a label may be bound to
    std::unique_ptr<GameMouse> cursor;
    std::vector<std::unique_ptr<GuiElement>> widgets;  // go before the GUI
    std::map<std::string, GuiElement*> named;

private:
    void perform(const std::string& row, const Step& s) {
        switch (s.kind) {
        case Step::Move: moveTo(s.x, s.y); break;
        case Step::Down: press(); break;
        case Step::Up: release(); break;
        case Step::Click:
            moveTo(s.x, s.y);
            press();
            runPass();
            release();
            runPass();
            break;
        case Step::Tap:
            moveTo(s.x, s.y);
            press();
            release();
            runPass();
            break;
        case Step::Text:
            for (wchar_t ch : s.text) {
                sf::Event e;
                e.type = sf::Event::TextEntered;
                e.text.unicode = static_cast<sf::Uint32>(ch);
                pending.push_back(e);
            }
            break;
        case Step::Key: {
            sf::Event e;
            e.type = sf::Event::KeyPressed;
            e.key.code = s.key;
            e.key.alt = e.key.control = e.key.shift = e.key.system = false;
            pending.push_back(e);
            break;
        }
        case Step::Hold:
        case Step::Let: {
            const bool down = s.kind == Step::Hold;
            ASSERT_TRUE(tk_test::xdotool({down ? "keydown" : "keyup", keyName(s.key)}));
            ASSERT_TRUE(tk_test::waitFor([&] { return sf::Keyboard::isKeyPressed(s.key) == down; }))
                << "the key never went " << (down ? "down" : "up");
            break;
        }
        case Step::Pass:
            for (int i = 0; i < s.x; ++i)
                runPass();
            break;
        case Step::Draws:
            for (int i = 0; i < s.x; ++i)
                frame(false);
            break;
        case Step::Look: checkLook(row, s.name, frame(true)); break;
        case Step::Act: {
            sf::Lock lock(gui.widgetLock);
            s.act(*this);
            break;
        }
        }
    }

    static std::string keyName(sf::Keyboard::Key k) {
        switch (k) {
        case sf::Keyboard::Left: return "Left";
        case sf::Keyboard::Right: return "Right";
        default: ADD_FAILURE() << "no name for key " << k; return "Escape";
        }
    }

    // Takes the window's events into the queue and drains it, as the
    // program's loop does, until one of `type` has come (none: once).
    void takeIn(sf::Event::EventType type = sf::Event::Count) {
        const bool once = type == sf::Event::Count;
        const bool seen = tk_test::waitFor([&] {
            bool found = false;
            sf::Lock lock(gui.widgetLock);
            events.Update();
            sf::Event e;
            while (events.Poll(e))
                found = found || e.type == type;
            return once || found;
        });
        ASSERT_TRUE(seen) << "the window never delivered event " << type;
    }

    void moveTo(int x, int y) {
        const sf::Vector2i at(x, y);
        sf::Mouse::setPosition(at, window);
        ASSERT_TRUE(tk_test::waitFor([&] { return sf::Mouse::getPosition(window) == at; }))
            << "the pointer never reached " << x << "," << y;
        if (dragged != nullptr) {
            const sf::Vector2f want(static_cast<float>(x) - grab.x, static_cast<float>(y) - grab.y);
            ASSERT_TRUE(tk_test::waitFor([&] {
                sf::Lock lock(gui.widgetLock);
                return dragged->GetPosition() == want;
            })) << "the dragged button never followed the pointer";
        }
    }

    void press() {
        ASSERT_TRUE(tk_test::xdotool({"mousedown", "1"}));
        ASSERT_TRUE(tk_test::waitFor([] { return sf::Mouse::isButtonPressed(sf::Mouse::Left); }));
        takeIn(sf::Event::MouseButtonPressed);
    }

    void release() {
        ASSERT_TRUE(tk_test::xdotool({"mouseup", "1"}));
        ASSERT_TRUE(tk_test::waitFor([] { return !sf::Mouse::isButtonPressed(sf::Mouse::Left); }));
        if (passer.joinable()) {
            // The drag ends at its next look at the button; the pass goes on.
            ASSERT_TRUE(tk_test::waitFor([&] { return passDone.load(); })) << "the drag never ended";
            passer.join();
            dragged = nullptr;
        }
        takeIn(sf::Event::MouseButtonReleased);
    }

    // One update pass of the GUI, on a thread of its own as the program's
    // update thread. It returns when the pass is over, or when a drag has
    // begun in it (the pass then goes on until the button is released).
    void runPass() {
        ASSERT_EQ(dragged, nullptr) << "a pass asked for during a drag";
        // A click's callback runs before the next pass looks at what it changed.
        ASSERT_TRUE(tk_test::waitFor([&] {
            for (ClickButton* b : clickButtons)
                if (b->Running())
                    return false;
            return true;
        })) << "a callback never ended";
        takeIn();
        for (const sf::Event& e : pending)
            events.Push(e);
        pending.clear();
        passDone = false;
        gui.enabled = true;
        passer = std::thread([this] {
            gui.updateFunc();
            {
                std::lock_guard<std::mutex> lock(passMutex);
                passDone = true;
            }
            passEnded.notify_all();
        });
        DragableButton* found = nullptr;
        ASSERT_TRUE(tk_test::waitFor([&] {
            // Most passes end at once; one that does not may be in a drag.
            std::unique_lock<std::mutex> wait(passMutex);
            if (passEnded.wait_for(wait, std::chrono::milliseconds(2), [&] { return passDone.load(); }))
                return true;
            wait.unlock();
            sf::Lock lock(gui.widgetLock);
            for (DragableButton* d : drags)
                if (d->HasInput())
                    found = d;
            return found != nullptr;
        })) << "a pass never ended";
        if (passDone) {
            passer.join();
            return;
        }
        sf::Lock lock(gui.widgetLock);
        dragged = found;
        const sf::Vector2i p = sf::Mouse::getPosition(window);
        grab = sf::Vector2f(static_cast<float>(p.x), static_cast<float>(p.y)) - found->GetPosition();
    }

    // One frame of the program: cleared, the GUI drawn, and the cursor over it.
    sf::Image frame(bool capture) {
        window.clear(kBackdrop);
        {
            sf::Lock lock(gui.widgetLock);
            gui.Draw();
            if (cursor)
                cursor->Draw();
        }
        sf::Image shot;
        if (capture) {
            sf::Texture t;
            t.create(kWidth, kHeight);
            t.update(window);
            shot = t.copyToImage();
            // The window has no alpha of its own to speak of.
            for (unsigned y = 0; y < kHeight; ++y)
                for (unsigned x = 0; x < kWidth; ++x) {
                    sf::Color c = shot.getPixel(x, y);
                    c.a = 255;
                    shot.setPixel(x, y, c);
                }
        }
        window.display();
        return shot;
    }

    std::vector<sf::Event> pending;
    std::vector<ClickButton*> clickButtons;
    std::vector<DragableButton*> drags;
    std::thread passer;
    std::atomic<bool> passDone{false};
    std::mutex passMutex;
    std::condition_variable passEnded;
    DragableButton* dragged = nullptr;
    sf::Vector2f grab;
};

void countClick(Form* form) {
    sf::Lock lock(form->gui.widgetLock);
    ++form->clicks;
}

// --- The table ---

struct Row {
    std::string name;
    std::function<void(Form&)> build;
    std::vector<Step> script;
};

using P = GuiElement::PosType;
const P Rel = GuiElement::Relative, Abs = GuiElement::Absolute;
using K = sf::Keyboard;

std::vector<Row> rows() {
    const Pictures& pic = pictures();
    std::vector<Row> table;

    // Picture buttons and click buttons, relative in a container away from
    // the origin and absolute; a label counts the clicks.
    table.push_back(
        {"buttons",
         [&](Form& f) {
             GuiDivider* form = f.container("form", 37, 23, Abs, pic.panel);
             Button* plate = f.add(form, "plate", new Button(&f.gui, 12, 30, Rel));
             plate->SetGraphic(pic.plate);
             plate->SetText(caption("Hi", GuiText::Center, GuiText::Center));
             ClickButton* go = f.add(form, "go", new ClickButton(&f.gui, 100, 8, f.counter(), Rel));
             go->SetGraphic(pic.button);
             go->SetText(caption("Go", GuiText::End, GuiText::End));
             ClickButton* fixed = f.add(form, "fixed", new ClickButton(&f.gui, 190, 140, f.counter(), Abs));
             fixed->SetGraphic(pic.button);
             fixed->SetText(caption("Abs", GuiText::Begin, GuiText::Begin));
             Label* count = f.add(form, "count", new Label(&f.gui, 20, 100, Rel));
             count->SetGraphic(pic.tag);
             count->SetDataFont(caption("", GuiText::Center, GuiText::Center));
             count->SetData(&f.clicks);
         },
         {move(5, 5), pass(), look("normal"),
          // The picture button (49..105 x 53..81) under the pointer, then pressed.
          move(70, 66), pass(), look("plate-over"), down(), pass(), look("plate-pressed"), up(), pass(),
          // The relative click button (137..201 x 31..55): pressed, then released over it.
          move(170, 44), down(), pass(), look("go-pressed"), up(), pass(), pass(), look("go-clicked"),
          // The absolute one (190..254 x 140..164).
          move(220, 150), pass(), look("fixed-over"), down(), pass(), up(), pass(), pass(), look("fixed-clicked"),
          // A press that slides off before its release clicks nothing.
          move(170, 44), down(), pass(), move(5, 5), up(), pass(), pass(), look("go-slid-off")}});

    // Labels: absolute and relative, on a picture or none, each placement,
    // scaled text on a resized picture and on a picture button; fixed values
    // show at once, bound ones at the next pass.
    table.push_back(
        {"labels",
         [&](Form& f) {
             GuiDivider* form = f.container("form", 37, 23, Abs, pic.panel);
             Label* fixed = f.add(form, "fixed", new Label(&f.gui, 8, 176, Abs));
             fixed->SetGraphic(pic.tag);
             fixed->SetDataFont(caption("", GuiText::Center, GuiText::Center));
             fixed->SetData("Fixed");
             Label* number = f.add(form, "number", new Label(&f.gui, 14, 40, Rel));
             number->SetGraphic(pic.tag);
             number->SetDataFont(caption("", GuiText::End, GuiText::End));
             number->SetData(42);
             Label* bound = f.add(form, "bound", new Label(&f.gui, 110, 40, Rel));
             bound->SetGraphic(pic.tag);
             bound->SetDataFont(caption("", GuiText::Begin, GuiText::Begin));
             f.word = "bound";
             bound->SetData(&f.word);
             // Kept where its own text stands, wherever the container is.
             Label* loose = f.add(form, "loose", new Label(&f.gui, 14, 80, Rel));
             GuiText at = caption("", GuiText::Keep, GuiText::Keep);
             at.setPosition(200.7f, 150.2f);
             loose->SetDataFont(at);
             loose->SetData(2.5f);
             Label* big = f.add(form, "big", new Label(&f.gui, 110, 80, Rel));
             big->SetGraphic(pic.tag);
             big->SetSize(96, 30);
             big->SetDataFont(caption("", GuiText::Center, GuiText::Center, 13, 1.5f));
             big->SetData('Z');
             Button* plate = f.add(form, "plate", new Button(&f.gui, 14, 110, Rel));
             plate->SetGraphic(pic.plate);
             plate->SetSize(70, 30);
             plate->SetText(caption("Sc", GuiText::Center, GuiText::End, 13, 1.4f));
         },
         {move(5, 5), pass(), look("placed"),
          act([](Form& f) {
              f.word = "changed";
              f.get<Label>("number")->SetData(-7);
          }),
          look("before-pass"), pass(), look("after-pass")}});

    // Check boxes: the text beside, before and below the box, a box resized
    // (the tick keeps its own size), hovered, pressed (no dark overlay),
    // checked by a click, by the program, and not by a press that slides off.
    table.push_back(
        {"check_boxes",
         [&](Form& f) {
             GuiDivider* form = f.container("form", 37, 23, Abs, pic.panel);
             CheckBox* a = f.add(form, "a", new CheckBox(&f.gui, 60, 40, Abs));
             a->SetGraphic(pic.box);
             a->SetCheckedGfc(pic.tick);
             a->SetText(caption("Sound", GuiText::End, GuiText::Center));
             CheckBox* b = f.add(form, "b", new CheckBox(&f.gui, 130, 20, Rel));
             b->SetGraphic(pic.box);
             b->SetSize(24, 24);
             b->SetCheckedGfc(pic.tick);
             b->SetText(caption("Left", GuiText::Begin, GuiText::Center));
             CheckBox* c = f.add(form, "c", new CheckBox(&f.gui, 30, 90, Rel));
             c->SetGraphic(pic.box);
             c->SetCheckedGfc(pic.tick);
             c->SetText(caption("Below", GuiText::Center, GuiText::End, 13, 1.3f));
         },
         {move(5, 5), pass(), look("unchecked"),
          // b stands at 167..191 x 43..67.
          move(179, 55), pass(), look("over"), down(), pass(), look("pressed"), up(), pass(), look("checked"),
          // c at 67..83 x 113..129.
          click(75, 121), move(5, 5), pass(), look("relative-checked"),
          // a (absolute, 60..76 x 40..56): a press that slides off.
          move(68, 48), down(), pass(), move(5, 5), up(), pass(), look("slid-off"),
          act([](Form& f) { f.get<CheckBox>("a")->Checked() = true; }), look("set"),
          click(179, 55), look("unchecked-again")}});

    // Draggable buttons: one that takes its container (and its relative
    // widgets, not the absolute ones) along and is reset, and one alone.
    table.push_back(
        {"drag",
         [&](Form& f) {
             GuiDivider* form = f.container("form", 37, 23, Abs, pic.panel);
             DragableButton* lead = f.add(form, "lead", new DragableButton(&f.gui, 60, 30));
             lead->SetGraphic(pic.handle);
             lead->SetText(caption("Drag", GuiText::Center, GuiText::Center));
             lead->SetDividerFollow(true);
             CheckBox* rider = f.add(form, "rider", new CheckBox(&f.gui, 20, 70, Rel));
             rider->SetGraphic(pic.box);
             rider->SetText(caption("rider", GuiText::End, GuiText::Center));
             Label* tag = f.add(form, "tag", new Label(&f.gui, 120, 70, Rel));
             tag->SetGraphic(pic.tag);
             tag->SetDataFont(caption("", GuiText::Center, GuiText::Center));
             tag->SetData("tag");
             Button* still = f.add(form, "still", new Button(&f.gui, 200, 150, Abs));
             still->SetGraphic(pic.plate);
             DragableButton* solo = f.add(form, "solo", new DragableButton(&f.gui, 200, 40));
             solo->SetGraphic(pic.handle);
             solo->SetText(caption("Solo", GuiText::Center, GuiText::Center));
         },
         {move(5, 5), pass(), look("start"),
          // lead: 60..108 x 30..48, grabbed 10, 5 in.
          move(70, 35), pass(), look("over"), down(), pass(), look("grabbed"),
          // 23 right and 41 down: the container goes from 37, 23 to 60, 64.
          move(93, 76), look("dragged"), up(), pass(), look("dropped"),
          act([](Form& f) {
              f.get<DragableButton>("lead")->Reset(f.get<GuiDivider>("form"));
          }),
          pass(), look("reset"),
          // solo: 200..248 x 40..58.
          move(210, 45), down(), pass(), move(180, 120), look("solo-dragged"), up(), move(5, 5), pass(),
          look("solo-dropped")}});

    // A container nested relative in another, with relative widgets of its
    // own and an absolute one; all follow when the outer one moves.
    table.push_back(
        {"nested",
         [&](Form& f) {
             GuiDivider* outer = f.container("outer", 37, 23, Abs, pic.panel);
             GuiDivider* inner = f.container("inner", 20, 40, Rel, pic.sub, outer);
             inner->SetText(caption("inner", GuiText::End, GuiText::Begin, 11));
             Button* plate = f.add(inner, "plate", new Button(&f.gui, 8, 6, Rel));
             plate->SetGraphic(pic.plate);
             plate->SetText(caption("In", GuiText::Center, GuiText::Center));
             CheckBox* box = f.add(inner, "box", new CheckBox(&f.gui, 80, 12, Rel));
             box->SetGraphic(pic.box);
             box->SetCheckedGfc(pic.tick);
             Label* note = f.add(inner, "note", new Label(&f.gui, 70, 34, Rel));
             note->SetDataFont(caption("", GuiText::Begin, GuiText::Begin, 11));
             note->SetData("note");
             CheckBox* pinned = f.add(inner, "pinned", new CheckBox(&f.gui, 200, 150, Abs));
             pinned->SetGraphic(pic.box);
             pinned->SetCheckedGfc(pic.tick);
             pinned->Checked() = true;
         },
         {move(5, 5), pass(), look("placed"),
          // The inner plate at 65..121 x 69..97, the inner box at 137..153 x 75..91.
          move(80, 80), pass(), look("inner-over"), click(145, 83), move(5, 5), pass(), look("inner-checked"),
          act([](Form& f) { f.get<GuiDivider>("outer")->Move(sf::Vector2f(17.f, 29.f)); }),
          pass(), look("moved")}});

    // The one-line box: relative (its click area 6, 12 into its picture)
    // and absolute; focus, caret, each editing key, held arrows, the width
    // limit, the blink's phases, presses that a focused box keeps from its
    // container, Enter clicking the enter button. The caret blinks in
    // 40 draws: hidden in the first 20, shown in the next 20.
    table.push_back(
        {"text_box",
         [&](Form& f) {
             GuiDivider* form = f.container("form", 37, 23, Abs, pic.panel);
             TextBox* name = f.add(form, "name", new TextBox(&f.gui, 14, 30, Rel, pic.field, style(16), L"abcdef"));
             name->SetClickArea(sf::IntRect(6, 12, 118, 20));
             name->SetDisplayText(caption("name", GuiText::Begin, GuiText::Begin, 9));
             TextBox* mail = f.add(form, "mail", new TextBox(&f.gui, 50, 130, Abs, pic.field, style(16), L""));
             mail->SetEnterButton("ok");
             ClickButton* ok = f.add(form, "ok", new ClickButton(&f.gui, 160, 100, f.counter(), Rel));
             ok->SetGraphic(pic.button);
             ok->SetText(caption("OK", GuiText::Center, GuiText::Center));
             Label* count = f.add(form, "count", new Label(&f.gui, 160, 70, Rel));
             count->SetGraphic(pic.tag);
             count->SetDataFont(caption("", GuiText::Center, GuiText::Center));
             count->SetData(&f.clicks);
             CheckBox* agree = f.add(form, "agree", new CheckBox(&f.gui, 150, 30, Rel));
             agree->SetGraphic(pic.box);
             agree->SetCheckedGfc(pic.tick);
         },
         {move(5, 5), pass(), look("idle"),  // draw 1
          // name's click area: 57..174 x 65..84; at size 16 a column is 8 pixels.
          click(76, 74), draws(18), look("blink-last-hidden"),  // draw 20: focused, the caret (at 2) not yet shown
          look("focus-middle"),                                 // draw 21: shown
          type(L"xy"), pass(), look("typed"), type(L"\b"), pass(), look("backspace"),
          // A held Left steps at once, then once every 6 passes: 3 steps to the start.
          hold(K::Left), pass(13), let(K::Left), look("start"), type(L"Q"), pass(), look("typed-at-start"),
          // Right, held 5 passes after the last step, steps on the 5th, then every 6th: 7 steps.
          hold(K::Right), pass(41), let(K::Right), look("end"),
          // The width takes 14 characters; the rest is dropped.
          type(L"ghijklmnop"), pass(), look("full"),  // draw 27
          draws(12), look("blink-last-shown"),         // draw 40
          look("blink-off"),                           // draw 41
          // Taps whose press and release fall between two passes, on the box
          // and on the button, while the text box holds the input: ignored.
          draws(19), tap(195, 61), tap(229, 135), look("taps-ignored"),  // draw 61
          // A press elsewhere takes the focus away: no caret in the shown half.
          click(100, 110), look("unfocused"),
          // mail (50..180 x 130..164): focus, typing, Enter clicks OK and drops the focus.
          click(60, 147), type(L"Go"), pass(), look("mail-typed"), type(L"\r"), pass(), pass(),
          look("entered")}});

    // The plain input: every character goes in, Left and Right come as key
    // presses from the queue and stop at both ends.
    table.push_back(
        {"text_base",
         [&](Form& f) {
             GuiDivider* form = f.container("form", 37, 23, Abs, pic.panel);
             TextBase* plain = f.add(form, "plain", new TextBase(&f.gui, 14, 30, Rel, pic.field, style(16), L"bc"));
             plain->SetClickArea(sf::IntRect(6, 12, 118, 20));
             f.add(form, "fixed", new TextBase(&f.gui, 50, 120, Abs, pic.field, style(16), L"fixed"));
         },
         {move(5, 5), pass(), draws(20), look("idle"),
          click(58, 74), look("focus-start"),  // column 0
          type(L"a"), pass(), look("typed"),
          key(K::Right), key(K::Right), key(K::Right), key(K::Right), pass(), look("right-at-end"),
          key(K::Left), key(K::Left), key(K::Left), key(K::Left), pass(), look("left-at-start"),
          key(K::Left), type(L"z"), pass(), look("left-then-char"),
          // fixed: click area 50..180 x 120..154, column 3.
          click(78, 140), look("absolute-focus")}});

    // The text area with its wrap (size 20 on 100 x 60: 9 columns, 3 rows):
    // words moved to new rows, a word removed for want of rows, a press
    // placing the caret, Backspace, a held Right, Enter up to the last row.
    table.push_back(
        {"text_area",
         [&](Form& f) {
             GuiDivider* form = f.container("form", 37, 23, Abs, pic.panel);
             f.add(form, "area", new TextArea(&f.gui, 24, 18, Rel, pic.area, style(20), L"", -1, -1));
             f.add(form, "given",
                   new TextArea(&f.gui, 170, 100, Abs, pic.area, style(20), L"one two three four five six", -1, -1));
         },
         {move(5, 5), pass(), draws(20), look("idle"),
          // area: 61..161 x 41..101.
          click(70, 50), type(L"hello world"), pass(), look("two-rows"), type(L" again and"), pass(),
          look("three-rows"), type(L" "), pass(), look("row-limit"),
          // Row 0 (0..15 pixels down), column 2 (20..29 pixels in).
          // One step left: the caret in the middle of a row that the wrap began.
          hold(K::Left), pass(), let(K::Left), look("wrapped-row-middle"),
          click(86, 48), look("row0-col2"), type(L"\b"), pass(), look("backspace"),
          hold(K::Right), pass(37), let(K::Right), look("held-right"),
          type(L"\r"), pass(), look("enter"), type(L"\r\r"), pass(), look("enter-at-row-limit"),
          // A press at the top-left corner: the caret at the start.
          click(62, 42), look("start")}});

    // Column and row limits of their own (4 columns, 2 rows), and a row
    // limit met by Enter.
    table.push_back(
        {"area_limits",
         [&](Form& f) {
             GuiDivider* form = f.container("form", 37, 23, Abs, pic.panel);
             f.add(form, "narrow", new TextArea(&f.gui, 24, 18, Rel, pic.area, style(20), L"", 4, 2));
             f.add(form, "short", new TextArea(&f.gui, 170, 100, Abs, pic.area, style(20), L"", -1, 2));
         },
         {move(5, 5), pass(), draws(20), click(70, 50), type(L"ab cd ef gh"), pass(), look("narrow"),
          type(L" abcdefg"), pass(), look("narrow-cut"),
          click(180, 110), type(L"ab\rcd\ref"), pass(), look("short")}});

    // Without the wrap: a row full to the width goes on in a new row when
    // Enter is not allowed (Enter itself refused), until the rows run out.
    table.push_back(
        {"area_nowrap",
         [&](Form& f) {
             GuiDivider* form = f.container("form", 37, 23, Abs, pic.panel);
             TextArea* area =
                 f.add(form, "area", new TextArea(&f.gui, 60, 50, Abs, pic.area, style(20), L"", -1, -1));
             area->DisableWordWrap();
             area->SetEnterAllowed(false);
         },
         {move(5, 5), pass(), draws(20), click(70, 60), type(L"abcdefghijkl"), pass(), look("new-row"),
          type(L"\r"), pass(), look("enter-refused"), type(L"mnopqrstuvwxyz12"), pass(), look("full"),
          hold(K::Left), pass(13), let(K::Left), look("caret-back")}});

    // The picture cursor: its own picture at the pointer, the hover picture
    // that a text box asks for, held six draws after the last request.
    table.push_back(
        {"cursor",
         [&](Form& f) {
             f.cursor.reset(new GameMouse);
             f.cursor->SetWindow(&f.window);
             f.cursor->SetDefaultGraphic(pic.arrow);
             f.gui.SetMouse(f.cursor.get());
             GuiDivider* form = f.container("form", 37, 23, Abs, pic.panel);
             TextBox* box = f.add(form, "box", new TextBox(&f.gui, 14, 30, Rel, pic.field, style(16), L"hover"));
             box->SetMouseOverImage(pic.beam);
         },
         {move(40, 100), pass(), look("arrow"), move(100, 70), pass(), look("beam"), move(120, 150), pass(),
          draws(4), look("beam-held"), look("arrow-back")}});

    return table;
}

class WidgetScenes : public ::testing::TestWithParam<Row> {
protected:
    static void SetUpTestSuite() {
        window = new sf::RenderWindow(sf::VideoMode(kWidth, kHeight), "widget scenes",
                                      sf::Style::Titlebar | sf::Style::Close);
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
        std::filesystem::remove_all(tk_test::tempDir());
    }
    static sf::RenderWindow* window;
};

sf::RenderWindow* WidgetScenes::window = nullptr;

TEST_P(WidgetScenes, LooksMatchTheReferences) {
    const Row& row = GetParam();
    Form form(*window);
    row.build(form);
    form.run(row.name, row.script);
}

INSTANTIATE_TEST_SUITE_P(Rows, WidgetScenes, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
