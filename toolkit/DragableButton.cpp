#include "DragableButton.h"

#include "GUI.h"
#include "GuiDivider.h"

#include <climits>
#include <cmath>

namespace {

sf::Vector2<float> pointer(sf::RenderWindow* window) {
    return window->mapPixelToCoords(sf::Mouse::getPosition(*window));
}

// Toward zero, kept within int so that a far-off pointer is no undefined cast.
int whole(float v) {
    if (!(v > static_cast<float>(INT_MIN) && v < static_cast<float>(INT_MAX)))
        return v > 0 ? INT_MAX : (v < 0 ? INT_MIN : 0);
    return static_cast<int>(v);
}

}  // namespace

DragableButton::DragableButton(GUI* gui, int x, int y)
    : Button(gui, x, y, GuiElement::Absolute), originX(x), originY(y), dividerFollow(false) {}

DragableButton::~DragableButton() {}

void DragableButton::SetDividerFollow(bool follow) {
    dividerFollow = follow;
}

sf::Vector2<float> DragableButton::OriginalPosition() {
    return sf::Vector2<float>(static_cast<float>(originX), static_cast<float>(originY));
}

void DragableButton::Reset(GuiElement* parent) {
    if (GuiDivider* divider = dynamic_cast<GuiDivider*>(parent))
        divider->Move(OriginalPosition() - GetPosition());
    Button::SetPosition(originX, originY, GuiElement::Absolute);
}

void DragableButton::Update(sf::RenderWindow* window, GuiElement* parent) {
    Button::positionText();
    if (window == nullptr || !Pressed(window) || (parent != nullptr && parent->HasInput()))
        return;
    const sf::Vector2<float> grab = pointer(window) - GetPosition();
    hasInput = true;
    // A GUI being disabled ends the drag where it is.
    while (sf::Mouse::isButtonPressed(sf::Mouse::Left) && (gui == nullptr || gui->enabled)) {
        const sf::Vector2<float> before = GetPosition();
        const sf::Vector2<float> target = pointer(window) - grab;
        Button::SetPosition(whole(target.x), whole(target.y), GuiElement::Absolute);
        Button::positionText();
        if (dividerFollow) {
            if (GuiDivider* divider = dynamic_cast<GuiDivider*>(parent))
                divider->Move(GetPosition() - before);
        }
        // Let the drawing thread show the step. Whatever another thread
        // removes meanwhile is only deleted once the pass is over.
        if (gui != nullptr)
            gui->widgetLock.unlock();
        sf::sleep(sf::milliseconds(20));
        if (gui != nullptr)
            gui->widgetLock.lock();
    }
    hasInput = false;
}
