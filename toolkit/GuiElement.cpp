#include "GuiElement.h"

GuiElement::GuiElement() : gui(nullptr), x(0), y(0), posType(GuiElement::Relative) {}

GuiElement::GuiElement(GUI* gui, GuiElement::PosType posType, int x, int y)
    : gui(gui), x(x), y(y), posType(posType) {}

void GuiElement::SetPosition(int x, int y, GuiElement::PosType posType) {
    this->posType = posType;
    this->x = x;
    this->y = y;
}
