// What each widget and the event queue hold before anything sets them, how
// the null and empty values are taken, and the program's SetContent on a
// text input whose caret the user has put somewhere.
#include "CheckBox.h"
#include "DragableButton.h"
#include "GUI.h"
#include "Label.h"
#include "TextArea.h"
#include "TextBox.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Default stream formatting drops a float's trailing zeros, so a position of 300.f reads
// "(300,20)" rather than "(300.000000,20.000000)", and the expected strings rely on that.
std::string at(sf::Vector2f p) {
    std::ostringstream out;
    out << "(" << p.x << "," << p.y << ")";
    return out.str();
}
// Each channel is cast to int because sf::Color's members are 8-bit and would otherwise print as
// characters; a half-transparent white overlay reads "rgba(255,255,255,80)".
std::string colour(sf::Color c) {
    std::ostringstream out;
    out << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
    return out.str();
}
// Any posType other than the two known kinds reads "?", so a stray value fails the row's
// comparison instead of passing as one of them.
std::string place(int p) {
    return p == GuiElement::Relative ? "relative" : p == GuiElement::Absolute ? "absolute" : "?";
}
// Picks one of two labels, so each reader builds a sentence that the expected text spells out word
// for word.
std::string yes(bool b, const char* on, const char* off) {
    return b ? on : off;
}

// Stands in for the keyboard: an input's keyHeld pointer set to this sees Right as held and every
// other key as up.
bool rightHeld(sf::Keyboard::Key key) {
    return key == sf::Keyboard::Right;
}
bool leftHeld(sf::Keyboard::Key key) {
    return key == sf::Keyboard::Left;
}
// Installed by Peek at construction, so no key on the real keyboard reaches an input until a test
// calls Hold.
bool noneHeld(sf::Keyboard::Key) {
    return false;
}

// Derived only to reach GuiElement's protected fields; a default-built element reads "no GUI 0 0
// relative".
struct PeekElement : GuiElement {
    using GuiElement::GuiElement;
    std::string fields() const {
        return yes(gui == nullptr, "no GUI", "a GUI") + " " + std::to_string(x) + " " + std::to_string(y) + " " +
               place(posType);
    }
};
// Reads the button's size, both overlays' sizes and fill colours, whether it has a text and
// whether it has input, all in one line.
struct PeekButton : Button {
    using Button::Button;
    std::string fields() {
        return at(GetSize()) + " overlays " + at(hoverOverlay.getSize()) + " " + at(pressedOverlay.getSize()) +
               " hover " + colour(hoverOverlay.getFillColor()) + " pressed " + colour(pressedOverlay.getFillColor()) +
               " " + yes(text != nullptr, "a text", "no text") + " " + yes(HasInput(), "input", "no input");
    }
};
// The sprite's texture is compared by address with defaultTexture, so any other texture bound to
// it reads as "hover".
struct PeekMouse : GameMouse {
    std::string fields() const {
        return yes(window == nullptr, "no window", "a window") + " hold " + std::to_string(hold) + " shows " +
               yes(sprite.getTexture() == &defaultTexture, "default", "hover") + " " +
               std::to_string(defaultTexture.getSize().x) + "x" + std::to_string(defaultTexture.getSize().y);
    }
    // True only while the sprite is bound to mouseTexture, the picture SetMouseGraphic loads.
    bool ShowsHover() const { return sprite.getTexture() == &mouseTexture; }
    sf::Vector2u DefaultSize() const { return defaultTexture.getSize(); }
};
// The text pointer is read without a check, so this needs a Label whose text is set; the two
// alignment numbers are joined with no separator, so "00" means both are 0.
struct PeekLabel : Label {
    using Label::Label;
    std::string fields() const {
        return "data " + std::to_string(dataMode) + " '" + text->getString().toAnsiString() + "' " +
               std::to_string(text->horizontal) + std::to_string(text->vertical) + " " +
               yes(sprite.getTexture() == nullptr, "no picture", "a picture");
    }
};
// OriginalPosition and GetPosition are printed side by side, so a fresh handle shows the same
// point twice, e.g. "(300,20) at (300,20)".
struct PeekHandle : DragableButton {
    using DragableButton::DragableButton;
    std::string fields() {
        return at(OriginalPosition()) + " at " + at(GetPosition()) + " follow " + yes(dividerFollow, "on", "off") +
               " " + place(posType) + " " + yes(HasInput(), "input", "no input");
    }
};
// A box built without a checked picture reads "no checked picture" through the sprite's null
// texture.
struct PeekCheck : CheckBox {
    using CheckBox::CheckBox;
    std::string fields() {
        return yes(Checked(), "checked", "unchecked") + " " +
               yes(checkedSprite.getTexture() == nullptr, "no checked picture", "a checked picture");
    }
};

// A text input with its state readable and its keys held by the test.
template <class Input>
struct Peek : Input {
    // Forwards every constructor argument unchanged, so Peek<TextBase>, PeekBox and PeekArea take
    // the same arguments as the inputs they wrap.
    template <class... Args>
    explicit Peek(Args&&... args) : Input(std::forward<Args>(args)...) {
        // Replaces whatever keyHeld the input starts with, so Update sees no held key until Hold
        // says otherwise.
        this->keyHeld = &noneHeld;
    }
    // One line of the shared input state: caret shape, click area, caption, shown text and size,
    // hover picture, focus, caret index and blink count.
    std::string base() const {
        const sf::Rect<int>& a = this->clickArea;
        return "caret " + at(this->caretShape.getSize()) + " " + colour(this->caretShape.getFillColor()) + " area " +
               std::to_string(a.left) + "," + std::to_string(a.top) + "," + std::to_string(a.width) + "x" +
               std::to_string(a.height) + " " + yes(this->displayText != nullptr, "a caption", "no caption") +
               " shows '" + this->inputText->getString().toAnsiString() + "' size " +
               std::to_string(this->inputText->getCharacterSize()) + " hover '" + this->mouseOverImage + "' " +
               yes(this->hasInput, "focus", "no focus") + " at " + std::to_string(this->caret) + " blink " +
               std::to_string(this->blink);
    }
    // These accessors write the protected fields directly, bypassing the input's own handlers, so
    // a test can set the caret or focus the way a click would.
    int Caret() const { return this->caret; }
    void Focus(bool on) { this->hasInput = on; }
    bool Focused() const { return this->hasInput; }
    void Hold(bool (*held)(sf::Keyboard::Key)) { this->keyHeld = held; }
    void PutCaret(int c) { this->caret = c; }
    sf::Rect<int> Area() const { return this->clickArea; }
    // Where a draw in the caret's visible phase puts it.
    sf::Vector2f DrawnCaret(sf::RenderWindow& window) {
        // Setting blink to 20 makes this draw fall in the phase that shows and places the caret,
        // whatever count earlier draws left.
        this->blink = 20;
        this->Draw(&window);
        return this->caretShape.getPosition();
    }
    // Whether a draw is one that shows the caret (it places it only then).
    bool DrawPlacesCaret(sf::RenderWindow& window) {
        // A point no layout reaches: if the draw leaves the caret shape here, it was a draw that
        // did not place the caret.
        const sf::Vector2f away(-1000.f, -1000.f);
        this->caretShape.setPosition(away);
        this->Draw(&window);
        return this->caretShape.getPosition() != away;
    }
    // sf::Text::findCharacterPos clamps an index past the end to the text's size, so
    // CharacterAt(0) on an empty text is where the text starts.
    sf::Vector2f CharacterAt(int index) const { return this->inputText->findCharacterPos(index); }
};
// Adds the TextBox fields: the Enter button's name, the length limit and the key-repeat counter.
struct PeekBox : Peek<TextBox> {
    using Peek<TextBox>::Peek;
    std::string fields() const {
        return "enter '" + enterButton + "' max " + std::to_string(maxSize) + " delay " + std::to_string(keyDelay);
    }
    // For a TextBox the caret drawn is the caret index itself.
    int ShownCaret() const { return caret; }
};
// A TextArea keeps a separate displayCaret besides caret, and fields reports both its limits and
// its current row figures.
struct PeekArea : Peek<TextArea> {
    using Peek<TextArea>::Peek;
    std::string fields() const {
        return "limits " + std::to_string(maxColumns) + "," + std::to_string(maxRows) + " rows " +
               std::to_string(rows) + " row " + std::to_string(rowLength) + " " + yes(wordWrap, "wrap", "no wrap") +
               " " + yes(enterAllowed, "enter", "no enter") + " shown at " + std::to_string(displayCaret) +
               " delay " + std::to_string(keyDelay);
    }
    int ShownCaret() const { return displayCaret; }
    // Maps a column and row to a caret index; calling it also brings rows and rowLength up to
    // date, which one of the NullAndEmpty rows relies on.
    int CaretPos(int column, int row) { return getCaretPos(column, row); }
};

// Counts the update passes that reach it.
struct PassCount : GuiElement {
    // Each Update call from a pass adds one; draws are not counted.
    void Update(sf::RenderWindow*, GuiElement*) override { ++passes; }
    int passes = 0;
};

// Members are built in declaration order: the queue takes the window, the GUI the window, and form
// the GUI, so this order must be kept.
class Values : public ::testing::Test {
protected:
    sf::RenderWindow window{sf::VideoMode(320, 200), "values", sf::Style::Titlebar};
    EventStack events{&window};
    // Built with no cursor; the GUI row below reads this as mouse == nullptr.
    GUI gui{&window, nullptr};
    // The container passed to Update calls, where an input looks up its Enter button by name.
    GuiDivider form{&gui, 0, 0, GuiElement::Absolute};
    sf::Font font;
    // Paths to a white 220x80 field picture, a red 16x12 picture and a picture file that is never
    // created.
    std::string field, small, missing;

    void SetUp() override {
        // Without the font every text would measure and draw differently, so the test stops here.
        ASSERT_TRUE(font.loadFromFile(tk_test::fontPath()));
        field = tk_test::makePicture("field.png", 220, 80, sf::Color::White);
        small = tk_test::makePicture("small.png", 16, 12, sf::Color::Red);
        missing = tk_test::tempDir() + "/no-such-picture.png";
        // Widgets in this GUI read from events, so events a test puts back reach the next Update.
        gui.SetEventStack(&events);
    }
    // A black text in the loaded font at the given size, 20 by default; the caret height of 26 in
    // the TextBase row comes from this size.
    sf::Text style(unsigned size = 20) {
        sf::Text t;
        t.setFont(font);
        t.setCharacterSize(size);
        t.setFillColor(sf::Color::Black);
        return t;
    }
    // Passes until a held key first moves the caret of a focused input
    // (0: not within 20 passes).
    template <class P>
    int firstStep(P& input, bool (*held)(sf::Keyboard::Key)) {
        // Focus is turned on first because only a focused input steps its caret on a held key.
        input.Focus(true);
        input.Hold(held);
        const int from = input.Caret();
        // Each pass is one Update with no window; the first pass whose caret differs from the
        // starting one is returned, so 6 means five passes went by without a step.
        for (int pass = 1; pass <= 20; ++pass) {
            input.Update(nullptr, &form);
            if (input.Caret() != from)
                return pass;
        }
        return 0;
    }
};

// One named reading: read is called at check time and its result compared with expected, with what
// as the failure message.
struct Row {
    const char* what;
    std::string expected;
    std::function<std::string()> read;
};

void check(const std::vector<Row>& rows) {
    for (const Row& row : rows)
        EXPECT_EQ(row.read(), row.expected) << row.what;
}

// Every value a widget or the queue is given at construction, read before
// anything sets it, through the widget's fields or what it does first.
TEST_F(Values, StartingValues) {
    // Every widget is built inside its own lambda, so each row reads a fresh object and no row's
    // state leaks into the next.
    check({
        {"GuiElement()", "no GUI 0 0 relative", [] { return PeekElement().fields(); }},
        {"GuiText()", "00",
         [] {
             GuiText t;
             return std::to_string(t.horizontal) + std::to_string(t.vertical);
         }},
        {"Button", "(0,0) overlays (0,0) (0,0) hover rgba(255,255,255,80) pressed rgba(0,0,0,80) no text no input",
         [&] { return PeekButton(&gui, 5, 6, GuiElement::Relative).fields(); }},
        {"GuiDivider", "no input", [&] {
             GuiDivider d(&gui, 0, 0, GuiElement::Absolute);
             return yes(d.HasInput(), "input", "no input");
         }},
        {"EventStack: its queue", "empty",
         [] {
             // A queue built with a null window is only polled here, never filled from a window.
             EventStack q(nullptr);
             sf::Event e;
             return yes(q.Poll(e), "an event", "empty");
         }},
        // A queue that kept text from the start would pour the keys typed
        // before any input had the focus into the first one pressed.
        {"EventStack: text put back", "dropped",
         [] {
             EventStack q(nullptr);
             sf::Event e;
             e.type = sf::Event::TextEntered;
             e.text.unicode = 'a';
             // PutBack offers a text event, and a queue at its default drops it, so the Poll after
             // it finds nothing.
             q.PutBack(e);
             return yes(q.Poll(e), "kept", "dropped");
         }},
        {"GUI", "its window, no cursor, no queue, 0 containers, disabled, rests 25 ms",
         [&] {
             // A second GUI on the same window, read through its public fields only; its pass rest
             // reads as a millisecond count.
             GUI g(&window, nullptr);
             return yes(g.window == &window, "its window", "?") + ", " + yes(g.mouse == nullptr, "no cursor", "?") +
                    ", " + yes(g.events == nullptr, "no queue", "a queue") + ", " + std::to_string(g.order.size()) +
                    " containers, " + yes(g.enabled, "enabled", "disabled") + ", rests " +
                    std::to_string(g.passRest.count()) + " ms";
         }},
        {"GameMouse", "no window hold 0 shows default 0x0", [] { return PeekMouse().fields(); }},
        {"Label", "data 0 '' 00 no picture", [&] { return PeekLabel(&gui, 1, 2, GuiElement::Absolute).fields(); }},
        {"DragableButton", "(300,20) at (300,20) follow off absolute no input",
         [&] { return PeekHandle(&gui, 300, 20).fields(); }},
        {"CheckBox", "unchecked no checked picture",
         [&] { return PeekCheck(&gui, 1, 2, GuiElement::Absolute).fields(); }},
        {"TextBase",
         "caret (2,26) rgba(0,0,0,255) area 0,0,220x80 no caption shows 'ab' size 20 hover 'none' no focus at 0 "
         "blink 40",
         [&] { return Peek<TextBase>(&gui, 0, 0, GuiElement::Absolute, field, style(), L"ab").base(); }},
        // The caret shows first at the 21st draw after construction.
        {"TextBase: first draw that shows the caret", "21",
         [&] {
             Peek<TextBase> input(&gui, 0, 0, GuiElement::Absolute, field, style(), L"ab");
             input.Focus(true);
             // Forty draws cover a full count down from the starting blink of 40, so "never" means
             // no draw in that span showed the caret.
             for (int draw = 1; draw <= 40; ++draw)
                 if (input.DrawPlacesCaret(window))
                     return std::to_string(draw);
             return std::string("never");
         }},
        {"TextBox", "enter 'none' max -1 delay 0",
         [&] { return PeekBox(&gui, 0, 0, GuiElement::Absolute, field, style(), L"ab").fields(); }},
        // A held arrow key steps once every 6 passes, counted from construction.
        {"TextBox: pass of the first step of a held Right", "6",
         [&] {
             // Built with no limits set and the queue empty, so only the held Right can move the
             // caret.
             PeekBox box(&gui, 0, 0, GuiElement::Absolute, field, style(), L"ab");
             return std::to_string(firstStep(box, &rightHeld));
         }},
        {"TextArea", "limits 7,-1 rows 2 row 3 wrap enter shown at 0 delay 0",
         [&] { return PeekArea(&gui, 0, 0, GuiElement::Absolute, field, style(), L"ab\ncd", 7, -1).fields(); }},
        {"TextArea: pass of the first step of a held Right", "6",
         [&] {
             // Both limits are -1; the TextArea row above shows them stored as given, e.g. "limits
             // 7,-1".
             PeekArea area(&gui, 0, 0, GuiElement::Absolute, field, style(), L"ab", -1, -1);
             return std::to_string(firstStep(area, &rightHeld));
         }},
    });
}

// Draws and updates that it counts.
struct Counted : GuiElement {
    // Counts both kinds of call, so a test can tell a container that was drawn from one that was
    // only updated.
    void Update(sf::RenderWindow*, GuiElement*) override { ++passes; }
    void Draw(sf::RenderWindow*) override { ++draws; }
    int passes = 0;
    int draws = 0;
};

// A TextEntered event for one character; the tests send 13, a carriage return, as the Enter key.
sf::Event typedKey(sf::Uint32 ch) {
    sf::Event e;
    e.type = sf::Event::TextEntered;
    e.text.unicode = ch;
    return e;
}

// Every null or empty value whose handling is laid down: a container stored
// as null, a cursor without a window or picture, a reset without a
// container, a box without its checked picture, an input without a picture
// or text, an Enter button that is not there.
TEST_F(Values, NullAndEmpty) {
    check({
        {"a button whose picture cannot be loaded", "(0,0) not under the pointer",
         [&] {
             // The picture fails to load, so the button keeps a 0x0 size and even the pointer at
             // the window's own corner is not over it.
             Button b(&gui, 0, 0, GuiElement::Absolute);
             b.SetGraphic(missing);
             sf::Mouse::setPosition(sf::Vector2i(0, 0), window);
             return at(b.GetSize()) + yes(b.MouseOver(&window), " under the pointer", " not under the pointer");
         }},
        {"GUI: a container stored as null counts as none", "drawn 1, updated, 'ghost' none",
         [&] {
             GUI g(&window, nullptr);
             Counted counted;
             // The real container holds counted, a local of this lambda, so it must be cleared
             // before the lambda returns.
             GuiDivider* real = new GuiDivider(&g, 0, 0, GuiElement::Absolute);
             real->AddGuiElement("counted", &counted);
             // The null entry is added first, so a pass that stopped at it would never reach the
             // real container behind it.
             g.AddGuiDivider("ghost", nullptr);
             g.AddGuiDivider("real", real);
             g.Draw();
             // The update passes started here may run alongside this thread, so counted.passes is
             // read under widgetLock and waited for up to the default 20 seconds; two passes show
             // the loop went on past the null entry more than once.
             g.Enable(false);
             const bool updated = tk_test::waitFor([&] {
                 sf::Lock lock(g.widgetLock);
                 return counted.passes >= 2;
             });
             // Passes stop before the containers are cleared and before counted goes out of scope.
             g.Disable(false);
             const std::string seen = "drawn " + std::to_string(counted.draws) + yes(updated, ", updated", ", not updated") +
                                      yes(g.GetGuiDivider("ghost") == nullptr, ", 'ghost' none", ", 'ghost' found");
             g.ClearGuiDividers();
             return seen;
         }},
        {"GameMouse without a window: draws that show the hover picture", "hhhhhhd at the desktop pointer",
         [&] {
             PeekMouse m;
             m.SetDefaultGraphic(small);
             m.SetMouseGraphic(field);
             std::string seen;
             // The picture is recorded before each draw, so the seventh letter shows the state the
             // sixth draw left: six hover draws, then default.
             for (int draw = 1; draw <= 7; ++draw) {
                 seen += m.ShowsHover() ? "h" : "d";
                 m.Draw();
             }
             // With no window the cursor follows the desktop pointer, so its position is compared
             // with the pointer's desktop coordinates.
             const sf::Vector2i desk = sf::Mouse::getPosition();
             return seen + yes(m.GetPosition() == sf::Vector2f(float(desk.x), float(desk.y)), " at the desktop pointer",
                               " elsewhere");
         }},
        {"GameMouse: a default picture that cannot be loaded keeps the one before", "16x12",
         [&] {
             PeekMouse m;
             m.SetDefaultGraphic(small);
             // The failed load leaves the 16x12 texture from the first call in place.
             m.SetDefaultGraphic(missing);
             return std::to_string(m.DefaultSize().x) + "x" + std::to_string(m.DefaultSize().y);
         }},
        {"DragableButton::Reset without a container: the button alone goes back", "(300,20) (10,10)",
         [&] {
             // A container at (10,10), built only to show that Reset with no container leaves it
             // where it is.
             GuiDivider d(&gui, 10, 10, GuiElement::Absolute);
             DragableButton b(&gui, 300, 20);
             b.SetPosition(50, 60, GuiElement::Absolute);
             // The button was moved to (50,60); Reset(nullptr) sends it back to its original
             // (300,20).
             b.Reset(nullptr);
             return at(b.GetPosition()) + " " + at(d.GetPosition());
         }},
        {"a checked box without a checked picture: drawn unchecked, then checked", "red black",
         [&] {
             CheckBox box(&gui, 40, 40, GuiElement::Absolute);
             box.SetGraphic(small);
             // The pointer is put in the window's far corner, away from the box, so no hover
             // overlay tints the pixel read.
             sf::Mouse::setPosition(sf::Vector2i(300, 190), window);
             std::string seen;
             for (bool checked : {false, true}) {
                 // Checked() returns a reference, so this sets the state directly without a click.
                 box.Checked() = checked;
                 window.clear(sf::Color::Black);
                 box.Draw(&window);
                 sf::Texture shot;
                 shot.create(window.getSize().x, window.getSize().y);
                 shot.update(window);
                 // The box's 16x12 picture starts at (40,40) with a one-pixel frame, so (46,45) is
                 // inside its red fill; black there means nothing was drawn over the cleared
                 // window.
                 const sf::Color c = shot.copyToImage().getPixel(46, 45);
                 seen += std::string(seen.empty() ? "" : " ") + (c == sf::Color::Red ? "red" : c == sf::Color::Black ? "black" : colour(c));
             }
             return seen;
         }},
        {"a text input with a hover picture in a GUI without a cursor, the pointer over it", "no cursor, no focus",
         [&] {
             PeekBox box(&gui, 10, 10, GuiElement::Absolute, field, style(), L"ab");
             box.SetMouseOverImage(small);
             const sf::Vector2i over(50, 40);
             // The pointer is set again and the window's events drained between polls until the
             // window reports it at (50,40), which lies over the box placed at (10,10).
             const bool there = tk_test::waitFor([&] { return sf::Mouse::getPosition(window) == over; },
                                                 [&] {
                                                     sf::Mouse::setPosition(over, window);
                                                     sf::Event e;
                                                     while (window.pollEvent(e)) {
                                                     }
                                                 });
             // With the GUI holding no cursor, the hover picture has nothing to show on, and the
             // update over the box leaves it without focus.
             box.Update(&window, &form);
             return yes(there && gui.mouse == nullptr, "no cursor", "?") + ", " +
                    yes(box.Focused(), "focus", "no focus");
         }},
        {"a text input whose picture cannot be loaded", "(0,0) area 0x0",
         [&] {
             // The field picture is missing, so the input's size and click area are both zero.
             Peek<TextBase> input(&gui, 0, 0, GuiElement::Absolute, missing, style(), L"ab");
             return at(input.GetSize()) + " area " + std::to_string(input.Area().width) + "x" +
                    std::to_string(input.Area().height);
         }},
        {"a text input with an empty text: caret 0, drawn at the text's start", "0 at the start",
         [&] {
             // Empty text, so the caret index is 0 and must be drawn at the position of character
             // 0.
             Peek<TextBase> input(&gui, 10, 10, GuiElement::Absolute, field, style(), L"");
             input.Focus(true);
             return std::to_string(input.Caret()) +
                    yes(input.DrawnCaret(window) == input.CharacterAt(0), " at the start", " elsewhere");
         }},
        {"Enter with an enter button the container does not hold", "no focus, 'ab'",
         [&] {
             PeekBox box(&gui, 0, 0, GuiElement::Absolute, field, style(), L"ab");
             box.SetEnterButton("gone");
             box.Focus(true);
             // The queue keeps the text event only while KeepText is on, and it is turned off
             // right after so later rows start from the default of dropping text.
             events.KeepText(true);
             // 13 is Enter; the box is focused, so its Update handles the key, looks for "gone" in
             // form and finds nothing.
             events.PutBack(typedKey(13));
             box.Update(nullptr, &form);
             events.KeepText(false);
             return yes(box.Focused(), "focus", "no focus") + ", '" + sf::String(box.GetContent()).toAnsiString() + "'";
         }},
        {"Enter with an enter button that is no click button", "no focus, unchecked",
         [&] {
             // A check box, not a button that takes a click, registered in form under the name the
             // box will use as its Enter button.
             CheckBox* other = new CheckBox(&gui, 0, 0, GuiElement::Absolute);
             form.AddGuiElement("check", other);
             PeekBox box(&gui, 0, 0, GuiElement::Absolute, field, style(), L"ab");
             box.SetEnterButton("check");
             box.Focus(true);
             events.KeepText(true);
             events.PutBack(typedKey(13));
             box.Update(nullptr, &form);
             events.KeepText(false);
             const std::string seen =
                 yes(box.Focused(), "focus", "no focus") + ", " + yes(other->Checked(), "checked", "unchecked");
             // Removed so that later rows sharing form do not find it.
             form.RemoveGuiElement("check");
             return seen;
         }},
        {"a text area with an empty text: rows, row length, caret for a press anywhere", "limits -1,-1 rows 1 row 0 at 0",
         [&] {
             PeekArea area(&gui, 0, 0, GuiElement::Absolute, field, style(), L"", -1, -1);
             const std::string f = area.fields();
             // The fields are cut before " wrap", leaving "limits -1,-1 rows 1 row 0"; a press at
             // column 3, row 2 past an empty text still gives caret 0.
             return f.substr(0, f.find(" wrap")) + " at " + std::to_string(area.CaretPos(3, 2));
         }},
        {"a text area whose text ends with a line break, caret at the end", "rows 2 row 0",
         [&] {
             PeekArea area(&gui, 0, 0, GuiElement::Absolute, field, style(), L"ab\n", -1, -1);
             // Caret 3 sits after the line break in "ab\n", on the empty second row, so rows is 2
             // and the row length 0.
             area.PutCaret(3);
             area.CaretPos(0, 0);  // brings the row info up to date
             const std::string f = area.fields();
             const std::size_t from = f.find("rows");
             return f.substr(from, f.find(" wrap") - from);
         }},
    });
}

// The program's SetContent on an input whose caret the user has put: a text
// shorter than the caret's place puts the caret at the new end, a longer one
// leaves it; focus or not. The caret is drawn there, and a Left that follows
// steps from there.
TEST_F(Values, SetContentUnderTheUsersCaret) {
    // One run: an input type, whether it is focused, its text before, the caret the user put, the
    // text the program sets, and the caret expected after.
    struct Case {
        const char* input;  // "plain", "box" or "area"
        bool focused;
        std::wstring before;
        int caret;
        std::wstring after;
        int expected;
    };
    // For example "abcdef" with the caret at 5 given "ab" puts the caret at the new end, 2; "ab"
    // at 1 given "abcdef" keeps it at 1.
    const std::vector<Case> cases = {
        {"plain", true, L"abcdef", 5, L"ab", 2},   {"plain", false, L"abcdef", 5, L"ab", 2},
        {"plain", true, L"ab", 1, L"abcdef", 1},   {"plain", true, L"abc", 3, L"", 0},
        {"box", true, L"abcdef", 5, L"ab", 2},     {"box", false, L"abcdef", 5, L"ab", 2},
        {"box", true, L"ab", 1, L"abcdef", 1},     {"box", false, L"abc", 3, L"", 0},
        {"area", true, L"abcdef", 5, L"ab", 2},    {"area", false, L"abcdef", 5, L"ab", 2},
        {"area", true, L"ab", 1, L"abcdef", 1},    {"area", true, L"hello world", 11, L"hello", 5},
    };
    // Generic, so the same steps run on Peek<TextBase>, PeekBox and PeekArea.
    const auto play = [&](auto& input, const Case& c, bool heldKeys) {
        input.SetContent(c.before);
        input.PutCaret(c.caret);
        // Focus is set before the second SetContent, so each case tests that SetContent keeps the
        // caret rule and the focus in both states.
        input.Focus(c.focused);
        input.SetContent(c.after);
        std::string seen = "caret " + std::to_string(input.Caret()) +
                           yes(input.DrawnCaret(window) == input.CharacterAt(c.expected), ", drawn there",
                               ", drawn elsewhere") +
                           yes(input.Focused(), ", focus", ", no focus");
        // A Left only follows when there is a focused caret with room to step; the expected text
        // below adds "Left to" under the same test.
        if (c.focused && input.Caret() > 0) {
            // TextBox and TextArea step on a held key through firstStep; the plain input is sent a
            // KeyPressed Left event through the queue instead.
            if (heldKeys) {
                firstStep(input, &leftHeld);
            } else {
                sf::Event left;
                left.type = sf::Event::KeyPressed;
                // The four flags after the key code are alt, control, shift and system, all off.
                left.key = sf::Event::KeyEvent{sf::Keyboard::Left, false, false, false, false};
                events.PutBack(left);
                input.Update(nullptr, &form);
            }
            seen += ", Left to " + std::to_string(input.Caret());
        }
        return seen;
    };
    for (const Case& c : cases) {
        // Built the same way as play's text, so a passing case reads e.g. "caret 2, drawn there,
        // focus, Left to 1".
        std::string expected = "caret " + std::to_string(c.expected) + ", drawn there" +
                               (c.focused ? ", focus" : ", no focus");
        if (c.focused && c.expected > 0)
            expected += ", Left to " + std::to_string(c.expected - 1);
        std::string seen;
        // A fresh input with empty text per case, so no earlier case's caret or focus carries
        // over.
        if (std::string(c.input) == "plain") {
            Peek<TextBase> input(&gui, 10, 10, GuiElement::Absolute, field, style(), L"");
            seen = play(input, c, false);
        } else if (std::string(c.input) == "box") {
            PeekBox input(&gui, 10, 10, GuiElement::Absolute, field, style(), L"");
            seen = play(input, c, true);
        } else {
            PeekArea input(&gui, 10, 10, GuiElement::Absolute, field, style(), L"", -1, -1);
            seen = play(input, c, true);
        }
        // The message names the input type, both texts and the caret the user put.
        EXPECT_EQ(seen, expected) << c.input << " '" << sf::String(c.before).toAnsiString() << "' at " << c.caret
                                  << " given '" << sf::String(c.after).toAnsiString() << "'";
    }
}

}  // namespace
