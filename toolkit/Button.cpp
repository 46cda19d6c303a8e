/*
 * Draws one sprite, with a dark translucent overlay while the left button is held over it and a
 * light one while the pointer only hovers, plus an optional text placed over the sprite by
 * placeText. Absolute buttons move their pictures at once in SetPosition. Relative ones keep x and
 * y as an offset that each Update adds to the parent's position. Every mouse test goes through
 * overPixel, which maps a window pixel through the view. Clicked either takes the GUI's queued
 * click or polls until the press ends, letting go of widgetLock while it waits.
 */
#include "Button.h"

#include "GUI.h"
#include "ResourceManager.h"

#include <cmath>

// The overlays start at zero size and stay invisible until SetGraphic or SetSize gives them the
// picture's size.
Button::Button(GUI* gui, int x, int y, GuiElement::PosType posType)
    : GuiElement(gui, posType, x, y),
      hoverOverlay(sf::Vector2f(0.f, 0.f)),
      pressedOverlay(sf::Vector2f(0.f, 0.f)),
      hasInput(false) {
    pressedOverlay.setFillColor(sf::Color(0, 0, 0, 80));
    hoverOverlay.setFillColor(sf::Color(255, 255, 255, 80));
    // A relative button is only placed in Update, once a parent's position is known.
    if (posType == GuiElement::Absolute)
        Button::SetPosition(x, y, posType);
}

Button::~Button() {}

void Button::positionText() {
    if (text)
        placeText(*text, sprite);
}

void Button::updatePosition(GuiElement* parent) {
    if (posType != GuiElement::Relative || parent == nullptr)
        return;
    // For example, a parent at (100, 50) with x 10 and y 5 puts the sprite and both overlays at
    // (110, 55).
    const sf::Vector2<float> p = parent->GetPosition() +
                                 sf::Vector2<float>(static_cast<float>(x), static_cast<float>(y));
    sprite.setPosition(p);
    pressedOverlay.setPosition(p);
    hoverOverlay.setPosition(p);
    positionText();
}

void Button::SetGraphic(const std::string& file) {
    sf::Texture* texture = storedTexture(file);
    if (texture == nullptr)
        return;
    // Passing true sets the texture rect to the whole new texture, so the size read below is the
    // texture's size.
    sprite.setTexture(*texture, true);
    pressedOverlay.setSize(getSpriteSize(sprite));
    hoverOverlay.setSize(getSpriteSize(sprite));
    positionText();
}

void Button::SetSize(int width, int height) {
    resizeSprite(sprite, width, height);
    const sf::Vector2f size(static_cast<float>(width), static_cast<float>(height));
    pressedOverlay.setSize(size);
    hoverOverlay.setSize(size);
    positionText();
}

void Button::SetPosition(int x, int y, GuiElement::PosType posType) {
    this->posType = posType;
    // In relative mode only the offset is stored; the pictures move on the next updatePosition.
    if (posType == GuiElement::Absolute) {
        const sf::Vector2f p(static_cast<float>(x), static_cast<float>(y));
        sprite.setPosition(p);
        pressedOverlay.setPosition(p);
        hoverOverlay.setPosition(p);
    } else {
        this->x = x;
        this->y = y;
    }
}

sf::Vector2<float> Button::GetSize() {
    return getSpriteSize(sprite);
}

sf::Vector2<float> Button::GetPosition() {
    return sprite.getPosition();
}

bool Button::HasInput() {
    return hasInput;
}

void Button::Update(sf::RenderWindow* window, GuiElement* parent) {
    (void)window;
    updatePosition(parent);
    positionText();
}

void Button::Draw(sf::RenderWindow* window) {
    if (window == nullptr)
        return;
    window->draw(sprite);
    if (text)
        window->draw(*text);
    // Pressed implies MouseOver, so only one overlay is drawn; it is drawn after the text and so
    // shades it too.
    if (Pressed(window))
        window->draw(pressedOverlay);
    else if (MouseOver(window))
        window->draw(hoverOverlay);
}

void Button::SetText(const GuiText& text) {
    this->text = std::make_shared<GuiText>(text);
}

bool Button::MouseOver(sf::RenderWindow* window) {
    if (window == nullptr)
        return false;
    return overPixel(window, sf::Mouse::getPosition(*window));
}

bool Button::overPixel(sf::RenderWindow* window, sf::Vector2i pixel) {
    const sf::Vector2f mapped = window->mapPixelToCoords(pixel);
    // The view's inverse transform turns pixel 31 into 30.99998; nudge by a
    // hair before cutting so that whole coordinates stay whole.
    const float mx = std::trunc(mapped.x + std::copysign(1e-3f, mapped.x));
    const float my = std::trunc(mapped.y + std::copysign(1e-3f, mapped.y));
    const sf::Vector2f pos = sprite.getPosition();
    const sf::Vector2<float> size = getSpriteSize(sprite);
    // Edges are excluded: with pos.x 10 and width 20, x 11 to 29 hit, while 10 and 30 miss.
    return pos.x < mx && mx < pos.x + size.x && pos.y < my && my < pos.y + size.y;
}

bool Button::Pressed(sf::RenderWindow* window) {
    // This reads the live pointer and button state, so a press begun elsewhere and moved onto the
    // picture also counts.
    return MouseOver(window) && sf::Mouse::isButtonPressed(sf::Mouse::Left);
}

bool Button::Clicked(sf::RenderWindow* window, GuiElement* parent) {
    // A parent that has input blocks every click on its children.
    if (parent != nullptr && parent->HasInput())
        return false;
    // With events the release decides, wherever the pointer is now: a held
    // press holds nothing up (Draw shows it pressed from the pointer).
    if (gui != nullptr && gui->events != nullptr && window != nullptr)
        return gui->takeClick([&](sf::Vector2i pixel) { return overPixel(window, pixel); });
    // The polled path only starts on a press held over the picture right now.
    if (!Pressed(window))
        return false;
    // Polled: wait for the release, letting the drawing thread in; a GUI
    // being disabled ends the wait with no click.
    while (Pressed(window)) {
        if (gui != nullptr && !gui->enabled)
            return false;
        if (gui != nullptr) {
            // The caller holds widgetLock during its pass, so it is released around the sleep and
            // taken back before the next test.
            gui->widgetLock.unlock();
            gui->Pause(GUI::Wait::Press, sf::milliseconds(20));
            gui->widgetLock.lock();
        } else {
            sf::sleep(sf::milliseconds(20));
        }
    }
    // The click counts only if the GUI is still enabled and the release came over the picture.
    return (gui == nullptr || gui->enabled) && MouseOver(window);
}
