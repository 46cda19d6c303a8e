/*
 * Computes where a text sits on its owner's picture along each axis, from the text's placement,
 * its size and the picture's area, and copies a text together with its placements.
 */
#include "GuiText.h"

#include "ResourceManager.h"

#include <cmath>

GuiText::GuiText() : horizontal(GuiText::Keep), vertical(GuiText::Keep) {}

GuiText::GuiText(GuiText::POS horizontal, GuiText::POS vertical)
    : horizontal(horizontal), vertical(vertical) {}

GuiText::GuiText(const GuiText& other)
    : sf::Text(other), horizontal(other.horizontal), vertical(other.vertical) {}

GuiText& GuiText::operator=(const GuiText& other) {
    sf::Text::operator=(other);
    horizontal = other.horizontal;
    vertical = other.vertical;
    return *this;
}

sf::Vector2<float> GuiText::getSize() const {
    const sf::FloatRect bounds = getGlobalBounds();
    return sf::Vector2<float>(bounds.width, bounds.height);
}

namespace {

// Cut toward zero; adding 0 turns -0 into 0.
float cut(float value) {
    // For example, -0.4 truncates to -0, and -0 + 0 gives +0.
    return std::trunc(value) + 0.0f;
}

float placeAxis(GuiText::POS placement, float own, float start, float size, float textSize) {
    switch (placement) {
    case GuiText::Keep:
        return cut(own);
    case GuiText::Begin:
        return cut(start);
    case GuiText::Center:
        // For example, start 100, size 50, text 21: 100 + 25 - 10.5 = 114.5, cut to 114.
        return cut(start + size / 2.f - textSize / 2.f);
    default:
        // End, and any other value: the text's far edge meets the picture's, for example 100 + 50
        // - 21 = 129.
        return cut(start + size - textSize);
    }
}

}  // namespace

sf::Vector2<float> standardTextPosition(GuiText::POS horizontal, GuiText::POS vertical,
                                        sf::Vector2<float> textPosition, sf::Vector2<float> textSize,
                                        sf::FloatRect picture) {
    return sf::Vector2<float>(
        placeAxis(horizontal, textPosition.x, picture.left, picture.width, textSize.x),
        placeAxis(vertical, textPosition.y, picture.top, picture.height, textSize.y));
}

void placeText(GuiText& text, const sf::Sprite& picture) {
    const sf::Vector2<float> size = getSpriteSize(picture);
    // The area's corner is the sprite's position, while its size comes from the global bounds, so
    // scale counts.
    const sf::FloatRect area(picture.getPosition().x, picture.getPosition().y, size.x, size.y);
    text.setPosition(standardTextPosition(text.horizontal, text.vertical, text.getPosition(),
                                          text.getSize(), area));
}
