/*
 * Small sprite and texture helpers used by widgets and by the texture store.
 */
#include "ResourceManager.h"

void resizeSprite(sf::Sprite& sprite, int width, int height) {
    const sf::Texture* texture = sprite.getTexture();
    if (texture == nullptr)
        return;
    const sf::Vector2u size = texture->getSize();
    // An empty texture has no scale that maps onto the wanted size.
    if (size.x == 0 || size.y == 0)
        return;
    // The scale is the wanted size over the texture size: a 64x32 texture sized to 128x16 gets
    // scale (2, 0.5).
    sprite.setScale(static_cast<float>(width) / static_cast<float>(size.x),
                    static_cast<float>(height) / static_cast<float>(size.y));
}

sf::Vector2<float> getSpriteSize(const sf::Sprite& sprite) {
    if (sprite.getTexture() == nullptr)
        return sf::Vector2<float>(0.f, 0.f);
    // These are global bounds, so scale and rotation count.
    const sf::FloatRect bounds = sprite.getGlobalBounds();
    return sf::Vector2<float>(bounds.width, bounds.height);
}

int getTextureWidth(const sf::Texture& texture) {
    return static_cast<int>(texture.getSize().x);
}

int getTextureHeight(const sf::Texture& texture) {
    return static_cast<int>(texture.getSize().y);
}

sf::Texture* loadTexture(const std::string& file) {
    sf::Texture* texture = new sf::Texture();
    // A failed load still returns the allocated, empty texture.
    texture->loadFromFile(file, sf::IntRect());
    return texture;
}
