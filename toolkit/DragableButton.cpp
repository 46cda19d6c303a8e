#include "DragableButton.h"

#include "GUI.h"
#include "GuiDivider.h"

#include <climits>
#include <cmath>

namespace {

// The view's inverse transform turns pixel 80 into 79.99998, which would
// cut to 79: a coordinate a hair from a whole number is that number.
float snapped(float v) {
    const float whole = std::round(v);
    return std::fabs(v - whole) < 1e-3f ? whole : v;
}

sf::Vector2<float> pointer(sf::RenderWindow* window) {
    const sf::Vector2f p = window->mapPixelToCoords(sf::Mouse::getPosition(*window));
    return sf::Vector2<float>(snapped(p.x), snapped(p.y));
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
        if (gui != nullptr) {
            gui->widgetLock.unlock();
            gui->Pause(GUI::Wait::Drag, sf::milliseconds(20));
            gui->widgetLock.lock();
        } else {
            sf::sleep(sf::milliseconds(20));
        }
    }
    hasInput = false;
}
