/*
 * Keeps a container's widgets in a name store and an ordered name list, and passes placement,
 * updates, input checks and drawing down to them in that order. Widgets removed through it go to
 * the GUI to be retired, or are deleted at once when there is no GUI. Every walk looks each name
 * up again, so a removed name still left in the list is skipped.
 */
#include "GuiDivider.h"

#include "GUI.h"

#include <algorithm>

GuiDivider::GuiDivider(GUI* gui, int x, int y, GuiElement::PosType posType)
    : Button(gui, x, y, posType) {}

GuiDivider::~GuiDivider() {}

void GuiDivider::AddGuiElement(const std::string& name, GuiElement* element) {
    elements.AddUri(name, element);
    order.push_back(name);
}

GuiElement* GuiDivider::GetGuiElement(const std::string& name) {
    GuiElement** cell = elements.GetUri(name);
    return cell == nullptr ? nullptr : *cell;
}

void GuiDivider::RemoveGuiElement(const std::string& name) {
    GuiElement* element = GetGuiElement(name);
    elements.RemoveUri(name);
    if (element == nullptr)
        return;
    if (gui != nullptr)
        gui->retire(element);
    else
        delete element;
}

void GuiDivider::ClearGuiElements() {
    // One widget can appear more than once, under two names or a repeated name; it is collected
    // once so it is never retired or deleted twice.
    std::vector<GuiElement*> doomed;
    for (const std::string& name : order) {
        GuiElement* element = GetGuiElement(name);
        if (element != nullptr && std::find(doomed.begin(), doomed.end(), element) == doomed.end())
            doomed.push_back(element);
    }
    // The widgets go first, then the store says it is cleared.
    for (GuiElement* element : doomed) {
        if (gui != nullptr)
            gui->retire(element);
        else
            delete element;
    }
    elements.Empty();
    order.clear();
}

void GuiDivider::Move(sf::Vector2<float> delta) {
    const sf::Vector2<float> p = GetPosition();
    // The sums are cut toward zero: 10.0 plus a delta of 2.7 gives 12.
    SetPosition(static_cast<int>(p.x + delta.x), static_cast<int>(p.y + delta.y), posType);
}

void GuiDivider::DropWaitingClicks() {
    for (std::size_t i = 0; i < order.size(); ++i) {
        GuiElement* element = GetGuiElement(std::string(order[i]));
        // Nested containers are walked too, so the clicks of the whole subtree are dropped.
        if (ClickButton* button = dynamic_cast<ClickButton*>(element))
            button->DropWaitingClicks();
        else if (GuiDivider* divider = dynamic_cast<GuiDivider*>(element))
            divider->DropWaitingClicks();
    }
}

// Every pass looks each name up afresh by index: a widget's Update may let
// widgetLock go while it waits, and the list may change meanwhile.

void GuiDivider::SetPosition(int x, int y, GuiElement::PosType posType) {
    Button::SetPosition(x, y, posType);
    // Each child re-places itself against the new position; Label, for one, moves only when it is
    // relative.
    for (std::size_t i = 0; i < order.size(); ++i) {
        GuiElement* element = GetGuiElement(std::string(order[i]));
        if (element != nullptr)
            element->updatePosition(this);
    }
}

bool GuiDivider::HasInput() {
    // A container has input when any child does; TextArea checks this so that only one field in a
    // container takes input at a time.
    for (std::size_t i = 0; i < order.size(); ++i) {
        GuiElement* element = GetGuiElement(std::string(order[i]));
        if (element != nullptr && element->HasInput())
            return true;
    }
    return false;
}

void GuiDivider::Update(sf::RenderWindow* window, GuiElement* parent) {
    if (parent != nullptr)
        updatePosition(parent);
    for (std::size_t i = 0; i < order.size(); ++i) {
        GuiElement* element = GetGuiElement(std::string(order[i]));
        if (element != nullptr)
            element->Update(window, this);
    }
}

void GuiDivider::Draw(sf::RenderWindow* window) {
    if (window == nullptr)
        return;
    // Drawn back to front: background, own text, then children in the order they were added, so
    // later ones cover earlier ones.
    window->draw(sprite);
    if (text)
        window->draw(*text);
    for (std::size_t i = 0; i < order.size(); ++i) {
        GuiElement* element = GetGuiElement(std::string(order[i]));
        if (element != nullptr)
            element->Draw(window);
    }
}
