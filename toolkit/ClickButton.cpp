#include "ClickButton.h"

#include "GUI.h"

ClickButton::ClickButton(GUI* gui, int x, int y, Callback callback, GuiElement::PosType posType)
    : Button(gui, x, y, posType),
      thread(std::make_shared<sf::Thread>(&ClickButton::callbackFunc, this)),
      callback(callback),
      running(false) {}

ClickButton::~ClickButton() {
    // The callback may still be running on the button's thread.
    thread->wait();
}

void ClickButton::callbackFunc() {
    runner = std::this_thread::get_id();
    callback.Run();
    runner = std::thread::id();
    running = false;
}

void ClickButton::Click() {
    thread->wait();
    running = true;
    thread->launch();
}

bool ClickButton::Running() const {
    return running;
}

bool ClickButton::RunsOnThisThread() const {
    return running && runner.load() == std::this_thread::get_id();
}

void ClickButton::Update(sf::RenderWindow* window, GuiElement* parent) {
    updatePosition(parent);
    positionText();
    if (!Clicked(window, parent))
        return;
    // Click waits for the previous run, and that run may want widgetLock:
    // never wait for it with the lock held. Anything removed meanwhile is
    // only deleted once the pass is over.
    if (gui != nullptr)
        gui->widgetLock.unlock();
    Click();
    if (gui != nullptr)
        gui->widgetLock.lock();
}
