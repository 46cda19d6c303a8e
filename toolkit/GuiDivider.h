#ifndef TOOLKIT_GUIDIVIDER_H
#define TOOLKIT_GUIDIVIDER_H

#include "Button.h"
#include "ResourceManager.h"

#include <string>
#include <vector>

// A named group of widgets over a background picture. It updates and draws
// its widgets in the order they were added and owns none of them, except
// that RemoveGuiElement and ClearGuiElements delete what they remove.
class GuiDivider : public Button {
public:
    GuiDivider(GUI* gui, int x, int y, GuiElement::PosType posType);
    ~GuiDivider() override;

    void SetPosition(int x, int y, GuiElement::PosType posType) override;
    bool HasInput() override;
    void Update(sf::RenderWindow* window, GuiElement* parent) override;
    void Draw(sf::RenderWindow* window) override;

    void AddGuiElement(const std::string& name, GuiElement* element);
    GuiElement* GetGuiElement(const std::string& name);
    void RemoveGuiElement(const std::string& name);
    void ClearGuiElements();
    void Move(sf::Vector2<float> delta);
    // Drops the clicks that its buttons, and those of the containers in it,
    // still have waiting: the page is being closed.
    void DropWaitingClicks();

protected:
    ResourceManager<GuiElement*> elements;
    std::vector<std::string> order;
};

#endif
