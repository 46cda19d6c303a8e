/*
 * Reuses Button's hit test and click handling, and adds a second picture, checkedSprite, that is
 * drawn instead of the box while checked. Every position change moves checkedSprite together with
 * the sprite and overlays, so the two pictures stay aligned. The text is placed outside the box on
 * each axis by the text's own alignment, and each click that Update sees flips the state.
 */
#include "CheckBox.h"

#include "GUI.h"
#include "ResourceManager.h"

#include <cmath>

namespace {

// Begin puts the text before the box, End after it, on that axis.
float outside(GuiText::POS placement, float own, float start, float size, float textSize) {
    float v;
    switch (placement) {
    case GuiText::Keep:
        // Keep leaves the text's own coordinate on this axis.
        v = own;
        break;
    case GuiText::Center:
        v = start + size / 2.f - textSize / 2.f;
        break;
    case GuiText::Begin:
        v = start - textSize;
        break;
    default:
        // End, and any other placement, puts the text just past the box's far edge.
        v = start + size;
        break;
    }
    // Truncating keeps the text on whole units, and adding 0.0f turns -0.0 into 0.0. For example,
    // Center with start 10, size 21 and text 6 gives 17.5, then 17.
    return std::trunc(v) + 0.0f;
}

}  // namespace

CheckBox::CheckBox(GUI* gui, int x, int y, GuiElement::PosType posType)
    : Button(gui, x, y, posType), checked(false) {
    if (posType == GuiElement::Absolute)
        CheckBox::SetPosition(x, y, posType);
}

CheckBox::~CheckBox() {}

void CheckBox::positionText() {
    if (!text)
        return;
    const sf::Vector2<float> p = sprite.getPosition();
    const sf::Vector2<float> s = getSpriteSize(sprite);
    const sf::Vector2<float> t = text->getSize();
    const sf::Vector2<float> own = text->getPosition();
    // The two axes are placed on their own, so the text can be placed End horizontally and Center
    // vertically.
    text->setPosition(outside(text->horizontal, own.x, p.x, s.x, t.x),
                      outside(text->vertical, own.y, p.y, s.y, t.y));
}

void CheckBox::updatePosition(GuiElement* parent) {
    if (posType != GuiElement::Relative || parent == nullptr)
        return;
    const sf::Vector2<float> p = parent->GetPosition() +
                                 sf::Vector2<float>(static_cast<float>(x), static_cast<float>(y));
    sprite.setPosition(p);
    checkedSprite.setPosition(p);
    pressedOverlay.setPosition(p);
    hoverOverlay.setPosition(p);
    positionText();
}

void CheckBox::SetPosition(int x, int y, GuiElement::PosType posType) {
    Button::SetPosition(x, y, posType);
    // Button::SetPosition moves the box and its overlays; the checked picture follows here.
    if (posType == GuiElement::Absolute)
        checkedSprite.setPosition(static_cast<float>(x), static_cast<float>(y));
}

void CheckBox::Update(sf::RenderWindow* window, GuiElement* parent) {
    updatePosition(parent);
    positionText();
    // On the polled path, Clicked returns only when the press has ended.
    if (Clicked(window, parent))
        checked = !checked;
}

void CheckBox::Draw(sf::RenderWindow* window) {
    if (window == nullptr)
        return;
    // A checked box shows no pressed overlay, only the hover overlay.
    window->draw(checked ? checkedSprite : sprite);
    if (MouseOver(window))
        window->draw(hoverOverlay);
    if (text)
        window->draw(*text);
}

void CheckBox::SetCheckedGfc(const std::string& path) {
    sf::Texture* texture = storedTexture(path);
    if (texture == nullptr)
        return;
    // The overlays and the hit area keep the size of the box's graphic.
    checkedSprite.setTexture(*texture, false);
}

// Because it returns a reference, callers can set the state directly.
bool& CheckBox::Checked() {
    return checked;
}
