// Editing in the text inputs over every key that means something to them,
// tapped and held, at the edges of the text. Each table is a session at one
// input: a row is one key (or a fresh start), and after every row the
// content, the caret, the text shown and the place the caret is drawn at are
// checked. The test drives the update passes itself, one at a time, and
// holds keys through the inputs' key-state hook: nothing waits on a clock.
#include "GUI.h"
#include "TextArea.h"
#include "TextBox.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The keys held down now, as the inputs see them (only this thread runs passes).
std::set<sf::Keyboard::Key> held;
bool heldNow(sf::Keyboard::Key key) {
    return held.count(key) > 0;
}

// An input with the focus, its state readable, its keys held by the test.
template <class Input>
struct Probe : Input {
    template <class... Args>
    explicit Probe(Args&&... args) : Input(std::forward<Args>(args)...) {
        this->keyHeld = &heldNow;
        this->hasInput = true;
    }
    int Caret() const { return this->caret; }
    bool Focused() const { return this->hasInput; }
    std::wstring Shown() const { return this->inputText->getString().toWideString(); }
    void Start(const std::wstring& content, int caret) {
        this->SetContent(content);
        this->caret = caret;
    }
    // Where a draw in the caret's visible phase puts it.
    sf::Vector2f DrawnCaret(sf::RenderWindow& window) {
        this->blink = 20;
        this->Draw(&window);
        return this->caretShape.getPosition();
    }
    sf::Vector2f CharacterAt(int index) const { return this->inputText->findCharacterPos(index); }
};

struct AreaProbe : Probe<TextArea> {
    using Probe<TextArea>::Probe;
    int ShownCaret() const { return displayCaret; }
    void Start(const std::wstring& content, int caret) {
        SetContent(content);
        this->caret = caret;
        followCaret();
    }
};

// One row's key, as SFML delivers it: a typing key as its KeyPressed, its
// TextEntered and its KeyReleased; a key that types nothing as KeyPressed,
// held, then KeyReleased; key repeat as a KeyPressed (and TextEntered) each
// pass while held.
struct Key {
    enum Kind { Start, Type, Hold, HoldType } kind;
    std::wstring text;  // Start: the content; Type: the keys typed, one a pass
    int caret = 0;      // Start
    sf::Keyboard::Key code = sf::Keyboard::Unknown;
    int passes = 1;     // Hold, HoldType: passes held
};

Key start(std::wstring content, int caret) {
    return {Key::Start, std::move(content), caret};
}
Key type(std::wstring keys) {
    return {Key::Type, std::move(keys)};
}
// A tap is a key held for one pass.
Key tap(sf::Keyboard::Key code) {
    return {Key::Hold, L"", 0, code, 1};
}
Key hold(sf::Keyboard::Key code, int passes) {
    return {Key::Hold, L"", 0, code, passes};
}
Key holdType(wchar_t ch, int passes) {
    return {Key::HoldType, std::wstring(1, ch), 0, sf::Keyboard::Unknown, passes};
}

sf::Keyboard::Key codeOf(wchar_t ch) {
    if (ch >= L'a' && ch <= L'z')
        return static_cast<sf::Keyboard::Key>(sf::Keyboard::A + (ch - L'a'));
    switch (ch) {
    case 8: return sf::Keyboard::Backspace;
    case 9: return sf::Keyboard::Tab;
    case 13: return sf::Keyboard::Enter;
    case 27: return sf::Keyboard::Escape;
    case L' ': return sf::Keyboard::Space;
    default: return sf::Keyboard::Unknown;
    }
}

sf::Event keyEvent(sf::Event::EventType type, sf::Keyboard::Key code) {
    sf::Event e;
    e.type = type;
    e.key = sf::Event::KeyEvent{code, false, false, false, false};
    return e;
}
sf::Event pressed(sf::Keyboard::Key code) {
    return keyEvent(sf::Event::KeyPressed, code);
}
sf::Event released(sf::Keyboard::Key code) {
    return keyEvent(sf::Event::KeyReleased, code);
}
sf::Event textEvent(wchar_t ch) {
    sf::Event e;
    e.type = sf::Event::TextEntered;
    e.text.unicode = static_cast<sf::Uint32>(ch);
    return e;
}

std::string describe(const std::vector<sf::Event>& events) {
    std::ostringstream out;
    for (const sf::Event& e : events)
        out << (e.type == sf::Event::KeyPressed ? "down " : e.type == sf::Event::KeyReleased ? "up " : "text ")
            << (e.type == sf::Event::TextEntered ? static_cast<int>(e.text.unicode) : static_cast<int>(e.key.code))
            << "; ";
    return out.str();
}

std::string describe(const Key& k) {
    std::ostringstream out;
    std::string text;
    for (wchar_t ch : k.text)
        text += ch >= 32 && ch < 127 ? std::string(1, static_cast<char>(ch)) : "\\" + std::to_string(int(ch));
    switch (k.kind) {
    case Key::Start: out << "start '" << text << "' at " << k.caret; break;
    case Key::Type: out << "type '" << text << "'"; break;
    case Key::Hold: out << "key " << k.code << " held " << k.passes << " passes"; break;
    case Key::HoldType: out << "'" << text << "' held " << k.passes << " passes"; break;
    }
    return out.str();
}

// A one-line row: the text shown is the content.
struct LineRow {
    Key key;
    std::wstring content;
    int caret;
};

// A text area's row: the text shown with the wrap's breaks, and the caret's
// place in it.
struct AreaRow {
    Key key;
    std::wstring content;
    int caret;
    std::wstring shown;
    int shownCaret;
};

class Editing : public ::testing::Test {
protected:
    sf::RenderWindow window{sf::VideoMode(320, 200), "editing", sf::Style::Titlebar};
    EventStack events{&window};
    GUI gui{&window, nullptr};
    GuiDivider form{&gui, 0, 0, GuiElement::Absolute};
    sf::Font font;
    std::string field;

    void SetUp() override {
        ASSERT_TRUE(font.loadFromFile(tk_test::fontPath()));
        field = tk_test::makePicture("field.png", 220, 80, sf::Color::White);
        gui.SetEventStack(&events);
        events.KeepText(true);
        held.clear();
    }
    void TearDown() override { held.clear(); }

    sf::Text style() {
        sf::Text t;
        t.setFont(font);
        t.setCharacterSize(20);
        t.setFillColor(sf::Color::Black);
        return t;
    }

    // One update pass over the input with these events queued, oldest first.
    // What the input does not take stays queued, in its order, for the
    // program: every key press and release, but Left and Right for the plain
    // input, which reads them from the queue.
    void pass(GuiElement& input, const std::vector<sf::Event>& queued, bool takesArrows) {
        for (const sf::Event& e : queued)
            events.PutBack(e);
        input.Update(nullptr, &form);
        std::vector<sf::Event> expected;
        for (const sf::Event& e : queued) {
            const bool arrow = e.type == sf::Event::KeyPressed &&
                               (e.key.code == sf::Keyboard::Left || e.key.code == sf::Keyboard::Right);
            if (e.type != sf::Event::TextEntered && !(takesArrows && arrow))
                expected.push_back(e);
        }
        std::vector<sf::Event> left;
        sf::Event e;
        while (events.Poll(e))
            left.push_back(e);
        EXPECT_EQ(describe(left), describe(expected)) << "left in the queue";
    }

    // Plays one row's key. A key that types nothing comes after a pause of
    // six passes (about 150 ms), as a person's separate keys do: a held
    // arrow key steps once per six passes.
    template <class P>
    void play(P& input, const Key& k, bool takesArrows) {
        switch (k.kind) {
        case Key::Start:
            input.Start(k.text, k.caret);
            break;
        case Key::Type:
            for (wchar_t ch : k.text)
                pass(input, {pressed(codeOf(ch)), textEvent(ch), released(codeOf(ch))}, takesArrows);
            break;
        case Key::Hold:
            for (int i = 0; i < 6; ++i)
                pass(input, {}, takesArrows);
            held.insert(k.code);
            for (int i = 0; i < k.passes; ++i)
                pass(input, {pressed(k.code)}, takesArrows);
            held.erase(k.code);
            pass(input, {released(k.code)}, takesArrows);
            break;
        case Key::HoldType:
            for (int i = 0; i < k.passes; ++i)
                pass(input, {pressed(codeOf(k.text[0])), textEvent(k.text[0])}, takesArrows);
            pass(input, {released(codeOf(k.text[0]))}, takesArrows);
            break;
        }
    }

    template <class P>
    void runLines(P& input, const std::vector<LineRow>& rows, bool takesArrows) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const LineRow& row = rows[i];
            SCOPED_TRACE("row " + std::to_string(i + 1) + ": " + describe(row.key));
            play(input, row.key, takesArrows);
            EXPECT_EQ(input.GetContent(), row.content);
            EXPECT_EQ(input.Caret(), row.caret);
            EXPECT_EQ(input.Shown(), row.content);
            EXPECT_TRUE(input.Focused());
            EXPECT_EQ(input.DrawnCaret(window), input.CharacterAt(row.caret));
        }
    }

    void runArea(AreaProbe& input, const std::vector<AreaRow>& rows) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const AreaRow& row = rows[i];
            SCOPED_TRACE("row " + std::to_string(i + 1) + ": " + describe(row.key));
            play(input, row.key, false);
            EXPECT_EQ(input.GetContent(), row.content);
            EXPECT_EQ(input.Caret(), row.caret);
            EXPECT_EQ(input.Shown(), row.shown);
            EXPECT_EQ(input.ShownCaret(), row.shownCaret);
            EXPECT_TRUE(input.Focused());
            // With the wrap the caret is drawn at its place in the text shown.
            const int drawnAt = input.WordWrapEnabled() ? row.shownCaret : row.caret;
            EXPECT_EQ(input.DrawnCaret(window), input.CharacterAt(drawnAt));
        }
    }
};

using sf::Keyboard;

// The plain input types every character, Backspace and Enter included, and
// steps its caret once per Left or Right key press in the queue.
TEST_F(Editing, PlainInput) {
    Probe<TextBase> input(&gui, 20, 20, GuiElement::Absolute, field, style(), L"");
    runLines(input,
             {
                 {start(L"", 0), L"", 0},
                 {tap(Keyboard::Left), L"", 0},  // on an empty text
                 {hold(Keyboard::Right, 3), L"", 0},
                 {type(L"x"), L"x", 1},
                 {start(L"bc", 0), L"bc", 0},
                 {type(L"a"), L"abc", 1},  // at the start
                 {tap(Keyboard::Left), L"abc", 0},
                 {hold(Keyboard::Left, 3), L"abc", 0},  // held at the start: stays
                 {type(L"z"), L"zabc", 1},              // and then a character
                 {hold(Keyboard::Right, 9), L"zabc", 4},  // one step per repeat, up to the end
                 {tap(Keyboard::Right), L"zabc", 4},
                 {type(L"!"), L"zabc!", 5},  // at the end
                 {hold(Keyboard::Left, 2), L"zabc!", 3},
                 {type(L"-"), L"zab-c!", 4},  // in the middle
                 {type(L"\b"), L"zab-\bc!", 5},  // Backspace and Enter are typed like any character
                 {type(L"\r"), L"zab-\b\rc!", 6},
                 {type(L"\t\x1b"), L"zab-\b\r\t\x1b" L"c!", 8},
                 {start(L"ab", 1), L"ab", 1},
                 {holdType(L'k', 3), L"akkkb", 4},  // a held typing key types once per repeat
                 {tap(Keyboard::Up), L"akkkb", 4},  // keys that mean nothing here
                 {hold(Keyboard::Home, 7), L"akkkb", 4},
             },
             true);
}

// The one-line box: 9 characters of size 20 fit its 100 pixels; Backspace
// erases; held arrows step the caret once every six passes.
TEST_F(Editing, TextBox) {
    Probe<TextBox> input(&gui, 20, 20, GuiElement::Absolute, field, style(), L"");
    input.SetClickArea(sf::Rect<int>(6, 4, 100, 24));
    runLines(input,
             {
                 {start(L"", 0), L"", 0},
                 {type(L"\b"), L"", 0},  // on an empty text
                 {tap(Keyboard::Left), L"", 0},
                 {hold(Keyboard::Right, 7), L"", 0},
                 {type(L"\r"), L"", 0},  // Enter without an enter button: nothing
                 {type(L"a"), L"a", 1},
                 {start(L"ab", 0), L"ab", 0},
                 {tap(Keyboard::Left), L"ab", 0},  // at the start
                 {hold(Keyboard::Left, 13), L"ab", 0},
                 {type(L"x"), L"xab", 1},  // and then a character
                 {start(L"abcdefgh", 0), L"abcdefgh", 0},
                 {hold(Keyboard::Right, 13), L"abcdefgh", 3},  // passes 1, 7 and 13
                 {hold(Keyboard::Right, 6), L"abcdefgh", 4},
                 {tap(Keyboard::Right), L"abcdefgh", 5},
                 {hold(Keyboard::Right, 30), L"abcdefgh", 8},  // stops at the end
                 {tap(Keyboard::Right), L"abcdefgh", 8},
                 {hold(Keyboard::Left, 7), L"abcdefgh", 6},
                 {type(L"\b"), L"abcdegh", 5},  // in the middle, shown at once
                 {start(L"abc", 3), L"abc", 3},
                 {type(L"\b"), L"ab", 2},  // at the end
                 {start(L"abc", 0), L"abc", 0},
                 {type(L"\b"), L"abc", 0},  // at the start
                 {start(L"abcde", 3), L"abcde", 3},
                 {holdType(L'\b', 5), L"de", 0},  // held: once per repeat, to the start
                 {start(L"abcdefgh", 8), L"abcdefgh", 8},
                 {type(L"i"), L"abcdefghi", 9},  // the 9th fits (94.7 pixels)
                 {type(L"j"), L"abcdefghi", 9},  // a 10th would run past the edge
                 {start(L"abcdefghi", 4), L"abcdefghi", 4},
                 {type(L"Z"), L"abcdefghi", 4},  // full, in the middle
                 {start(L"abcdef", 6), L"abcdef", 6},
                 {holdType(L'k', 5), L"abcdefkkk", 9},
                 {start(L"ab", 1), L"ab", 1},
                 {type(L"\t\x1b"), L"a\t\x1b" L"b", 3},  // control characters are typed
                 {tap(Keyboard::Up), L"a\t\x1b" L"b", 3},  // keys that mean nothing here
                 {hold(Keyboard::Home, 7), L"a\t\x1b" L"b", 3},
             },
             false);
}

// The text area with the wrap: a 100 x 60 click area at size 20 holds rows
// of 9 columns, 3 of them.
TEST_F(Editing, TextAreaWithWrap) {
    AreaProbe input(&gui, 20, 20, GuiElement::Absolute, field, style(), L"", -1, -1);
    input.SetClickArea(sf::Rect<int>(6, 4, 100, 60));
    runArea(input,
            {
                {start(L"", 0), L"", 0, L"", 0},
                {type(L"\b"), L"", 0, L"", 0},  // on an empty text
                {hold(Keyboard::Left, 7), L"", 0, L"", 0},
                {hold(Keyboard::Right, 7), L"", 0, L"", 0},
                {type(L"\r"), L"\n", 1, L"\n", 1},
                {type(L"\b"), L"", 0, L"", 0},  // shown at once
                {type(L"hello world"), L"hello world", 11, L"hello\n world", 12},  // the caret in a wrapped row
                {hold(Keyboard::Left, 7), L"hello world", 9, L"hello\n world", 10},
                {hold(Keyboard::Left, 13), L"hello world", 6, L"hello\n world", 7},
                {tap(Keyboard::Left), L"hello world", 5, L"hello\n world", 6},  // a moved word's start: its new row
                {tap(Keyboard::Left), L"hello world", 4, L"hello\n world", 4},
                {type(L"\b"), L"helo world", 3, L"helo world", 3},  // the rows join
                {hold(Keyboard::Right, 60), L"helo world", 10, L"helo world", 10},
                {tap(Keyboard::Right), L"helo world", 10, L"helo world", 10},
                {start(L"abcd", 2), L"abcd", 2, L"abcd", 2},
                {type(L"\r"), L"ab\ncd", 3, L"ab\ncd", 3},  // Enter in the middle
                {start(L"ab\ncd", 2), L"ab\ncd", 2, L"ab\ncd", 2},
                {type(L"x"), L"abx\ncd", 3, L"abx\ncd", 3},  // at a row's end
                {start(L"a\nb\nc", 5), L"a\nb\nc", 5, L"a\nb\nc", 5},
                {type(L"\r"), L"a\nb\nc", 5, L"a\nb\nc", 5},  // Enter on the last row
                {start(L"", 0), L"", 0, L"", 0},
                {holdType(L'\r', 5), L"\n\n", 2, L"\n\n", 2},  // held: up to the last row
                {start(L"", 0), L"", 0, L"", 0},
                {holdType(L'a', 12), L"aaaaaaaaa", 9, L"aaaaaaaaa", 9},  // a word is cut at the column limit
                {start(L"hello world again", 17), L"hello world again", 17, L"hello\n world\n again", 19},
                {type(L" and"), L"hello world again and", 21, L"hello\n world\n again and", 23},
                // The last row full: a space makes the word longer and it goes.
                {type(L" "), L"hello world again ", 17, L"hello\n world\n again", 19},
                // A break on the last row: the new row has no room and goes.
                {type(L"\r"), L"hello world again ", 17, L"hello\n world\n again", 19},
                {start(L"hello world", 11), L"hello world", 11, L"hello\n world", 12},
                {holdType(L'\b', 7), L"hell", 4, L"hell", 4},  // held across the wrapped row
                {tap(Keyboard::Up), L"hell", 4, L"hell", 4},  // keys that mean nothing here
                {hold(Keyboard::Down, 7), L"hell", 4, L"hell", 4},
            });
}

// Limits of 5 columns and 2 rows, below what the 100 x 60 area holds (9 and
// 3): each limit holds on its own axis.
TEST_F(Editing, TextAreaWithLimits) {
    AreaProbe input(&gui, 20, 20, GuiElement::Absolute, field, style(), L"", 5, 2);
    input.SetClickArea(sf::Rect<int>(6, 4, 100, 60));
    runArea(input,
            {
                {start(L"", 0), L"", 0, L"", 0},
                {type(L"abcdefg"), L"abcde", 5, L"abcde", 5},  // 5 columns
                {start(L"ab cd ef gh", 0), L"ab cd ef gh", 0, L"ab cd\n ef gh", 0},
                {type(L"x"), L"xab cd ef gh", 1, L"xab cd\n ef gh", 1},
                {type(L"y"), L"xyab cd ef ", 2, L"xyab\n cd ef", 2},  // 2 rows: the last word goes
                {start(L"ab", 2), L"ab", 2, L"ab", 2},
                {type(L"\r"), L"ab\n", 3, L"ab\n", 3},
                {type(L"c"), L"ab\nc", 4, L"ab\nc", 4},
                {type(L"\r"), L"ab\nc", 4, L"ab\nc", 4},  // 2 rows, though the height holds 3
            });
}

// Without the wrap the text is shown as it is; a character that would pass
// the width is dropped, Enter stops at the rows the height holds, and the
// row under the caret is the one measured, wherever the caret went.
TEST_F(Editing, TextAreaWithoutWrap) {
    AreaProbe input(&gui, 20, 20, GuiElement::Absolute, field, style(), L"", -1, -1);
    input.SetClickArea(sf::Rect<int>(6, 4, 100, 60));
    input.DisableWordWrap();
    runArea(input,
            {
                {start(L"", 0), L"", 0, L"", 0},
                {start(L"a\nb\nc", 5), L"a\nb\nc", 5, L"a\nb\nc", 5},
                {type(L"\r"), L"a\nb\nc", 5, L"a\nb\nc", 5},  // on the last row
                {start(L"", 0), L"", 0, L"", 0},
                {type(L"abcdefghi"), L"abcdefghi", 9, L"abcdefghi", 9},
                {type(L"j"), L"abcdefghi", 9, L"abcdefghi", 9},  // past the edge
                {type(L"\r"), L"abcdefghi\n", 10, L"abcdefghi\n", 10},
                {type(L"ab"), L"abcdefghi\nab", 12, L"abcdefghi\nab", 12},
                {hold(Keyboard::Left, 13), L"abcdefghi\nab", 9, L"abcdefghi\nab", 9},
                {type(L"x"), L"abcdefghi\nab", 9, L"abcdefghi\nab", 9},  // the first row is full
                {hold(Keyboard::Right, 7), L"abcdefghi\nab", 11, L"abcdefghi\nab", 11},
                {type(L"x"), L"abcdefghi\naxb", 12, L"abcdefghi\naxb", 12},
                {type(L"\r"), L"abcdefghi\nax\nb", 13, L"abcdefghi\nax\nb", 13},
                {type(L"\r"), L"abcdefghi\nax\nb", 13, L"abcdefghi\nax\nb", 13},  // no 4th row
                {holdType(L'\b', 2), L"abcdefghi\nab", 11, L"abcdefghi\nab", 11},
            });
}

// Without the wrap and with Enter not allowed, a character past the width
// starts a new row while the height has one free; Enter types nothing.
TEST_F(Editing, TextAreaWithoutWrapOrEnter) {
    AreaProbe input(&gui, 20, 20, GuiElement::Absolute, field, style(), L"", -1, -1);
    input.SetClickArea(sf::Rect<int>(6, 4, 100, 60));
    input.DisableWordWrap();
    input.SetEnterAllowed(false);
    const std::wstring full = L"abcdefghi\njklmnopqr\nstuvwxyz0";
    runArea(input,
            {
                {start(L"", 0), L"", 0, L"", 0},
                {type(L"abcdefghij"), L"abcdefghi\nj", 11, L"abcdefghi\nj", 11},
                {type(L"\r"), L"abcdefghi\nj", 11, L"abcdefghi\nj", 11},
                {type(L"klmnopqrstuvwxyz0"), full, 29, full, 29},
                {type(L"1"), full, 29, full, 29},  // no row left
                {hold(Keyboard::Left, 7), full, 27, full, 27},
                {type(L"2"), full, 27, full, 27},  // nor in the middle of the last
            });
}

}  // namespace
