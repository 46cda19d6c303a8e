#ifndef TOOLKIT_GAMEMOUSE_H
#define TOOLKIT_GAMEMOUSE_H

#include <SFML/Graphics.hpp>

#include <string>

// A picture drawn at the pointer in place of the system cursor, with a hover
// picture that widgets ask for and that falls back after a few draws.
class GameMouse {
public:
    GameMouse();
    GameMouse(const GameMouse&) = delete;
    GameMouse& operator=(const GameMouse&) = delete;

    void SetWindow(sf::RenderWindow* window);
    void SetDefaultGraphic(std::string path);
    void SetMouseGraphic(std::string path);
    sf::Vector2<float> GetPosition();
    void Draw();

protected:
    sf::Sprite sprite;
    sf::Texture mouseTexture;
    sf::Texture defaultTexture;
    sf::RenderWindow* window;
    int hold;
};

#endif
