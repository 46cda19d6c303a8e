/*
 * A multi-line text field. It takes input on a click inside its area, places the caret from the
 * pointer's column and row, and feeds typed characters and held arrow keys into the content.
 * textlogic does the wrapping, row counting and caret mapping from the values gathered in params.
 * The field keeps rows, rowLength and displayCaret in step after each change, so the next
 * keystroke and the drawn caret use current values.
 */
#include "TextArea.h"

#include "EventStack.h"
#include "GUI.h"

#include <vector>

TextArea::TextArea(GUI* gui, int x, int y, GuiElement::PosType posType, std::string graphic,
                   sf::Text font, std::wstring content, int columnLimit, int rowLimit)
    : TextBase(gui, x, y, posType, std::move(graphic), std::move(font), std::move(content)),
      maxColumns(-1),
      maxRows(-1),
      rowLength(0),
      rows(0),
      wordWrap(true),
      enterAllowed(true),
      displayCaret(0),
      keyDelay(0) {
    // Here SetSize sets the column and row limits, not a pixel size. The displayed text and the
    // row counts are built before the first update.
    TextArea::SetSize(columnLimit, rowLimit);
    TextArea::prepareOutput();
    setRowInfo();
}

TextArea::~TextArea() {}

void TextArea::SetSize(int columnLimit, int rowLimit) {
    maxColumns = columnLimit;
    maxRows = rowLimit;
}

void TextArea::SetEnterAllowed(bool allowed) {
    enterAllowed = allowed;
}

bool TextArea::EnterAllowed() {
    return enterAllowed;
}

void TextArea::EnableWordWrap() {
    wordWrap = true;
}

void TextArea::DisableWordWrap() {
    wordWrap = false;
}

bool TextArea::WordWrapEnabled() {
    return wordWrap;
}

textlogic::AreaParams TextArea::params() {
    textlogic::AreaParams p;
    p.wordWrap = wordWrap;
    p.enterAllowed = enterAllowed;
    p.maxColumns = maxColumns;
    p.maxRows = maxRows;
    p.areaWidth = clickArea.width;
    p.areaHeight = clickArea.height;
    p.charSize = charSize();
    return p;
}

int TextArea::getCaretPos(int column, int row) {
    setRowInfo();
    return textlogic::CaretPos(content, column, row);
}

void TextArea::setRowInfo() {
    const textlogic::RowInfo info = textlogic::GetRowInfo(content, caret);
    rows = info.rows;
    rowLength = info.rowLength;
}

void TextArea::followCaret() {
    // Without an input text nothing is displayed wrapped, so the shown caret is the content caret.
    if (!inputText) {
        displayCaret = caret;
        return;
    }
    displayCaret = textlogic::DisplayCaret(content, inputText->getString().toWideString(), caret);
}

void TextArea::prepareOutput() {
    const std::wstring displayed = textlogic::Wrap(content, caret, params());
    if (inputText)
        inputText->setString(sf::String(displayed));
    displayCaret = textlogic::DisplayCaret(content, displayed, caret);
}

void TextArea::Update(sf::RenderWindow* window, GuiElement* parent) {
    // keyDelay counts passes since the last arrow move; the cap keeps it from overflowing.
    if (keyDelay < 1000000)
        ++keyDelay;
    EventStack* events = gui != nullptr ? gui->events : nullptr;
    const bool pressed = leftPressed(window);
    const bool over = window != nullptr && windowClickArea().contains(pointerOn(window));
    // A field takes input only when no sibling in its container already holds it, or when it holds
    // it itself.
    if (over && pressed && (parent == nullptr || !parent->HasInput() || hasInput)) {
        if (events != nullptr)
            events->KeepText(true);
        hasInput = true;
        const sf::Vector2i m = pointerOn(window);
        const sf::Vector2f start = background.getPosition() +
                                   sf::Vector2f(static_cast<float>(clickArea.left),
                                                static_cast<float>(clickArea.top));
        // The pointer's offset from the click area's corner is turned into a column and a row.
        const int column = textlogic::PointerColumn(static_cast<float>(m.x) - start.x, charSize());
        const int row = textlogic::PointerRow(static_cast<float>(m.y) - start.y, charSize());
        caret = textlogic::CaretFromColumn(getCaretPos(column, row), contentLength());
        followCaret();
    } else if (!over && pressed && hasInput) {
        dropFocus(events);
    }
    if (over)
        hoverPicture();
    if (hasInput)
        updateInput(events);
    updatePosition(parent);
}

void TextArea::updateInput(EventStack* events) {
    if (events == nullptr)
        return;
    // All queued events are taken; the non-text ones go back afterwards in their order, so other
    // users still see them.
    const std::vector<sf::Event> taken = takeQueued(events);
    std::vector<sf::Event> others;
    for (const sf::Event& e : taken) {
        if (e.type != sf::Event::TextEntered) {
            others.push_back(e);
            continue;
        }
        // The rows as they are now: arrows, presses and SetContent move the
        // caret or change the content without a text event.
        setRowInfo();
        if (textlogic::AreaTyped(content, caret, static_cast<wchar_t>(e.text.unicode), params(), rows,
                                 rowLength))
            prepareOutput();
        setRowInfo();
    }
    for (const sf::Event& e : others)
        events->PutBack(e);

    // While an arrow is held, it moves the caret at most once every six passes; Right wins when
    // both are held.
    if (keyDelay >= 6) {
        if (keyHeld(sf::Keyboard::Right) && caret < contentLength()) {
            ++caret;
            keyDelay = 0;
            followCaret();
        } else if (keyHeld(sf::Keyboard::Left) && caret > 0) {
            --caret;
            keyDelay = 0;
            followCaret();
        }
    }
}

void TextArea::Draw(sf::RenderWindow* window) {
    // With word wrap, the caret is drawn at its place in the displayed string; without it, at its
    // content index.
    drawInput(window, wordWrap ? displayCaret : caret);
}
