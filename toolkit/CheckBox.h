#ifndef TOOLKIT_CHECKBOX_H
#define TOOLKIT_CHECKBOX_H

#include "Button.h"

#include <string>

// A picture button that each click turns on or off; while on, the checked
// picture is drawn instead of the box. Its text stands beside the box.
class CheckBox : public Button {
public:
    CheckBox(GUI* gui, int x, int y, GuiElement::PosType posType);

    void positionText() override;
    void updatePosition(GuiElement* parent) override;
    ~CheckBox() override;
    void SetPosition(int x, int y, GuiElement::PosType posType) override;
    void Update(sf::RenderWindow* window, GuiElement* parent) override;
    void Draw(sf::RenderWindow* window) override;

    void SetCheckedGfc(const std::string& path);
    bool& Checked();

protected:
    sf::Sprite checkedSprite;
    bool checked;
};

#endif
