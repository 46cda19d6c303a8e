#ifndef TOOLKIT_TEXTBOX_H
#define TOOLKIT_TEXTBOX_H

#include "TextBase.h"

#include <string>

class GuiDivider;

// A one-line text input: takes a character while the text still fits, erases
// with Backspace, steps its caret while an arrow key is held, and on Enter
// clicks the click button of its container named as its enter button.
class TextBox : public TextBase {
public:
    TextBox(GUI* gui, int x, int y, GuiElement::PosType posType, std::string graphic, sf::Text font,
            std::wstring content);
    ~TextBox() override;

    void SetEnterButton(const std::string& name);
    std::string GetEnterButton();
    // Negative: no maximum, the width alone limits the text.
    void SetMaxSize(int size);
    void Update(sf::RenderWindow* window, GuiElement* parent) override;
    void updateInput(EventStack* events, GuiDivider* divider);

protected:
    std::string enterButton;
    int maxSize;
    int keyDelay;
};

#endif
