#ifndef TOOLKIT_DRAGABLEBUTTON_H
#define TOOLKIT_DRAGABLEBUTTON_H

#include "Button.h"

// A picture button that the mouse drags about, its container along with it
// when divider follow is on. Always placed absolutely.
class DragableButton : public Button {
public:
    DragableButton(GUI* gui, int x, int y);
    ~DragableButton() override;

    void SetDividerFollow(bool follow);
    sf::Vector2<float> OriginalPosition();
    // Back to where it was built; a container given goes back by the same way.
    void Reset(GuiElement* parent);
    void Update(sf::RenderWindow* window, GuiElement* parent) override;

protected:
    int originX;
    int originY;
    bool dividerFollow;
};

#endif
