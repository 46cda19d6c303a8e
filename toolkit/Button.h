#ifndef TOOLKIT_BUTTON_H
#define TOOLKIT_BUTTON_H

#include "GuiElement.h"
#include "GuiText.h"

#include <SFML/Graphics.hpp>

#include <memory>
#include <string>

// A picture with a hover and a pressed overlay and an optional text; it
// supplies the mouse tests that the clickable widgets build on.
class Button : public GuiElement {
public:
    Button(GUI* gui, int x, int y, GuiElement::PosType posType);

    void positionText() override;
    void updatePosition(GuiElement* parent) override;
    ~Button() override;
    void SetGraphic(const std::string& file) override;
    void SetSize(int width, int height) override;
    void SetPosition(int x, int y, GuiElement::PosType posType) override;
    sf::Vector2<float> GetSize() override;
    sf::Vector2<float> GetPosition() override;
    bool HasInput() override;
    void Update(sf::RenderWindow* window, GuiElement* parent) override;
    void Draw(sf::RenderWindow* window) override;
    virtual void SetText(const GuiText& text);

    bool MouseOver(sf::RenderWindow* window);
    bool Pressed(sf::RenderWindow* window);
    // Whether the widget was clicked. With an event queue: whether this
    // pass's click (GUI::takeClick) was released over the picture; nothing
    // waits. Without one: while the left button is held over the picture,
    // waits in 20 ms steps, with the GUI's widget lock let go for each sleep,
    // until the press ends, and it was a click when it ended over the
    // picture; the GUI's Disable ends the wait with no click.
    bool Clicked(sf::RenderWindow* window, GuiElement* parent);

protected:
    // Whether a window pixel lies over the picture, through the window's view.
    bool overPixel(sf::RenderWindow* window, sf::Vector2i pixel);

    sf::Sprite sprite;
    sf::RectangleShape hoverOverlay;
    sf::RectangleShape pressedOverlay;
    std::shared_ptr<GuiText> text;
    bool hasInput;
};

#endif
