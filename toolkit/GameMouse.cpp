/*
 * Draws a picture at the pointer in place of the system cursor. SetMouseGraphic swaps in a hover
 * picture for a few draws, and each Draw counts that down and then restores the default, so a
 * widget keeps the hover picture only by asking for it again each pass.
 */
#include "GameMouse.h"

GameMouse::GameMouse() : window(nullptr), hold(0) {
    sprite.setTexture(defaultTexture);
}

void GameMouse::SetWindow(sf::RenderWindow* window) {
    this->window = window;
    if (window != nullptr)
        window->setMouseCursorVisible(false);
}

void GameMouse::SetDefaultGraphic(std::string path) {
    defaultTexture.loadFromFile(path, sf::IntRect());
    sprite.setTexture(defaultTexture, true);
}

void GameMouse::SetMouseGraphic(std::string path) {
    // Six draws show the hover picture: Draw counts 5 down to 0, then switches back after drawing
    // the sixth.
    hold = 5;
    mouseTexture.loadFromFile(path, sf::IntRect());
    sprite.setTexture(mouseTexture, true);
}

sf::Vector2<float> GameMouse::GetPosition() {
    if (window != nullptr)
        return window->mapPixelToCoords(sf::Mouse::getPosition(*window));
    const sf::Vector2i p = sf::Mouse::getPosition();
    return sf::Vector2<float>(static_cast<float>(p.x), static_cast<float>(p.y));
}

void GameMouse::Draw() {
    if (window != nullptr) {
        sprite.setPosition(GetPosition());
        window->draw(sprite);
    }
    if (sprite.getTexture() != &defaultTexture) {
        if (hold > 0)
            --hold;
        else
            sprite.setTexture(defaultTexture, true);
    }
}
