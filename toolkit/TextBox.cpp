/*
 * A one-line input built on TextBase: its Update takes the focus on a press inside and asks the
 * queue to keep text events, then updateInput edits the content from queued characters, steps the
 * caret from held arrow keys and finally clicks the enter button found in the parent container.
 * keyDelay, raised each pass and reset by a step, paces the arrows.
 */
#include "TextBox.h"

#include "ClickButton.h"
#include "EventStack.h"
#include "GUI.h"
#include "GuiDivider.h"
#include "TextLogic.h"

#include <vector>

TextBox::TextBox(GUI* gui, int x, int y, GuiElement::PosType posType, std::string graphic,
                 sf::Text font, std::wstring content)
    : TextBase(gui, x, y, posType, std::move(graphic), std::move(font), std::move(content)),
      enterButton("none"),
      maxSize(-1),
      keyDelay(0) {
    TextBase::prepareOutput();
}

TextBox::~TextBox() {}

void TextBox::SetEnterButton(const std::string& name) {
    enterButton = name;
}

std::string TextBox::GetEnterButton() {
    return enterButton;
}

void TextBox::SetMaxSize(int size) {
    maxSize = size;
}

void TextBox::Update(sf::RenderWindow* window, GuiElement* parent) {
    if (keyDelay < 1000000)
        ++keyDelay;
    EventStack* events = gui != nullptr ? gui->events : nullptr;
    const bool pressed = leftPressed(window);
    const bool over = window != nullptr && windowClickArea().contains(pointerOn(window));
    if (over && pressed && (parent == nullptr || !parent->HasInput())) {
        if (events != nullptr)
            events->KeepText(true);
        hasInput = true;
        caret = caretUnder(pointerOn(window));
    } else if (!over && pressed && hasInput) {
        dropFocus(events);
    }
    if (over)
        hoverPicture();
    if (hasInput)
        updateInput(events, dynamic_cast<GuiDivider*>(parent));
    updatePosition(parent);
}

void TextBox::updateInput(EventStack* events, GuiDivider* divider) {
    if (events == nullptr)
        return;
    const std::vector<sf::Event> taken = takeQueued(events);
    std::vector<sf::Event> others;
    int enters = 0;
    for (const sf::Event& e : taken) {
        if (e.type != sf::Event::TextEntered) {
            others.push_back(e);
            continue;
        }
        if (caret > contentLength())
            caret = contentLength();
        const sf::Uint32 ch = e.text.unicode;
        // Enter never types; with an enter button it ends the focus and is counted, and the rest
        // of the taken events are still handled.
        if (ch == 13) {
            if (enterButton != "none") {
                hasInput = false;
                ++enters;
            }
        } else if (ch == 8) {
            if (caret > 0) {
                --caret;
                content.erase(static_cast<std::size_t>(caret), 1);
                prepareOutput();
            }
        } else if (textlogic::BoxTakes(static_cast<float>(clickArea.width), charSize(),
                                       contentLength(), maxSize)) {
            content.insert(static_cast<std::size_t>(caret), 1, static_cast<wchar_t>(ch));
            prepareOutput();
            ++caret;
        }
    }
    for (const sf::Event& e : others)
        events->PutBack(e);

    // At most one step per six passes; Right wins when both keys are held and it can still move.
    if (keyDelay >= 6) {
        if (keyHeld(sf::Keyboard::Right) && caret < contentLength()) {
            ++caret;
            keyDelay = 0;
        } else if (keyHeld(sf::Keyboard::Left) && caret > 0) {
            --caret;
            keyDelay = 0;
        }
    }

    // Click once per Enter; a click during the button's run waits its turn
    // on the button's thread, not here.
    for (int i = 0; i < enters && divider != nullptr; ++i) {
        // Looked up again for each Enter; a missing name or a widget that is no click button ends
        // the clicking.
        ClickButton* button = dynamic_cast<ClickButton*>(divider->GetGuiElement(enterButton));
        if (button == nullptr)
            break;
        button->Click();
    }
}
