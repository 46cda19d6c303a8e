#include "ClickButton.h"

#include "GUI.h"

namespace {
thread_local bool inCallback = false;
}

ClickButton::ClickButton(GUI* gui, int x, int y, Callback callback, GuiElement::PosType posType)
    : Button(gui, x, y, posType),
      thread(std::make_shared<sf::Thread>(&ClickButton::callbackFunc, this)),
      callback(callback),
      pending(0),
      pendingDisables(0),
      running(false) {}

ClickButton::~ClickButton() {
    {
        std::lock_guard<std::mutex> lock(runMutex);
        pending = 0;
    }
    // The callback may still be running on the button's thread.
    thread->wait();
}

bool ClickButton::nextRun() {
    std::lock_guard<std::mutex> lock(runMutex);
    const bool overtaken = gui != nullptr && gui->Disables() != pendingDisables;
    if (pending == 0 || overtaken) {
        pending = 0;
        running = false;
        return false;
    }
    --pending;
    return true;
}

void ClickButton::callbackFunc() {
    inCallback = true;
    while (nextRun())
        callback.Run();
    inCallback = false;
}

void ClickButton::Click() {
    const unsigned long disables = gui != nullptr ? gui->Disables() : 0;
    std::lock_guard<std::mutex> lock(runMutex);
    // Clicks made before the last Disable are gone with it.
    if (disables != pendingDisables) {
        pending = 0;
        pendingDisables = disables;
    }
    ++pending;
    if (running)
        return;  // the thread under way takes it
    running = true;
    // The last run's thread marked itself idle as its final step: the wait
    // for it inside launch ends at once.
    thread->launch();
}

void ClickButton::DropWaitingClicks() {
    std::lock_guard<std::mutex> lock(runMutex);
    pending = 0;
}

int ClickButton::WaitingClicks() {
    std::lock_guard<std::mutex> lock(runMutex);
    return pending;
}

bool ClickButton::Running() const {
    return running;
}

bool ClickButton::OnACallbackThread() {
    return inCallback;
}

void ClickButton::Update(sf::RenderWindow* window, GuiElement* parent) {
    updatePosition(parent);
    positionText();
    // Click never waits, so the pass keeps widgetLock throughout.
    if (Clicked(window, parent))
        Click();
}
