#include "ClickButton.h"

ClickButton::ClickButton(GUI* gui, int x, int y, Callback callback, GuiElement::PosType posType)
    : Button(gui, x, y, posType),
      thread(std::make_shared<sf::Thread>(&ClickButton::callbackFunc, this)),
      callback(callback) {}

ClickButton::~ClickButton() {
    // The callback may still be running on the button's thread.
    thread->wait();
}

void ClickButton::callbackFunc() {
    callback.Run();
}

void ClickButton::Click() {
    thread->launch();
}

void ClickButton::Update(sf::RenderWindow* window, GuiElement* parent) {
    updatePosition(parent);
    positionText();
    if (Clicked(window, parent))
        Click();
}
