#ifndef TOOLKIT_TEXTAREA_H
#define TOOLKIT_TEXTAREA_H

#include "TextBase.h"
#include "TextLogic.h"

#include <string>

// A multi-line text input: Enter types a line break when allowed, and the
// content is shown strictly word-wrapped within a column and a row limit.
// A press puts the caret at the row and column under the pointer.
class TextArea : public TextBase {
public:
    TextArea(GUI* gui, int x, int y, GuiElement::PosType posType, std::string graphic, sf::Text font,
             std::wstring content, int columnLimit, int rowLimit);
    ~TextArea() override;

    // Sets the column and row limits (-1: from the click area); the picture keeps its size.
    void SetSize(int columnLimit, int rowLimit) override;
    void Update(sf::RenderWindow* window, GuiElement* parent) override;
    void Draw(sf::RenderWindow* window) override;
    void updateInput(EventStack* events) override;
    void prepareOutput() override;

    void SetEnterAllowed(bool allowed);
    bool EnterAllowed();
    void EnableWordWrap();
    void DisableWordWrap();
    bool WordWrapEnabled();

protected:
    int getCaretPos(int column, int row);
    void setRowInfo();
    textlogic::AreaParams params();
    void followCaret();

    int maxColumns;
    int maxRows;
    int rowLength;
    int rows;
    bool wordWrap;
    bool enterAllowed;
    int displayCaret;
    int keyDelay;
};

#endif
