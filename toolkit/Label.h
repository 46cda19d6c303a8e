#ifndef TOOLKIT_LABEL_H
#define TOOLKIT_LABEL_H

#include "GuiElement.h"
#include "GuiText.h"

#include <SFML/Graphics.hpp>

#include <memory>
#include <string>

// A picture with one line of text showing a value: a copy taken when it is
// given, or the caller's variable, read again at every update.
class Label : public GuiElement {
public:
    Label(GUI* gui, int x, int y, GuiElement::PosType posType);

    void positionText() override;
    void updatePosition(GuiElement* parent) override;
    ~Label() override;
    void SetGraphic(const std::string& path) override;
    void SetSize(int width, int height) override;
    void SetPosition(int x, int y, GuiElement::PosType posType) override;
    sf::Vector2<float> GetSize() override;
    void Update(sf::RenderWindow* window, GuiElement* parent) override;
    void Draw(sf::RenderWindow* window) override;

    // Takes over the text's font, size, colour, transform and placements,
    // keeping the string shown.
    void SetDataFont(GuiText font);

    void SetData(std::string value);
    void SetData(char const* value);
    void SetData(std::string* value);
    void SetData(int value);
    void SetData(int* value);
    void SetData(float value);
    void SetData(float* value);
    void SetData(char value);
    // A single bound character, not a character string.
    void SetData(char* value);

protected:
    void clearData();
    void updateData();

    sf::Sprite sprite;
    std::shared_ptr<GuiText> text;
    int dataMode;
    int dataType;
    void* data;
};

#endif
