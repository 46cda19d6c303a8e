/*
 * Holds a widget's GUI, coordinates and placement, and fetches pictures from the GUI's shared
 * texture store.
 */
#include "GuiElement.h"

#include "GUI.h"

GuiElement::GuiElement() : gui(nullptr), x(0), y(0), posType(GuiElement::Relative) {}

GuiElement::GuiElement(GUI* gui, GuiElement::PosType posType, int x, int y)
    : gui(gui), x(x), y(y), posType(posType) {}

void GuiElement::SetPosition(int x, int y, GuiElement::PosType posType) {
    this->posType = posType;
    this->x = x;
    this->y = y;
}

sf::Texture* GuiElement::storedTexture(const std::string& file) {
    if (gui == nullptr)
        return nullptr;
    // Loads the file on the first request; later requests get the same texture.
    gui->textures.AddUri(file);
    return gui->textures.GetUri(file);
}
