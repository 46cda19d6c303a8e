#ifndef TOOLKIT_CLICKBUTTON_H
#define TOOLKIT_CLICKBUTTON_H

#include "Button.h"
#include "Callback.h"

#include <SFML/System.hpp>

#include <atomic>
#include <memory>
#include <thread>

// A picture button that runs its callback on a thread of its own per click.
class ClickButton : public Button {
public:
    ClickButton(GUI* gui, int x, int y, Callback callback, GuiElement::PosType posType);
    // Waits for a callback run still in progress before anything it uses goes.
    ~ClickButton() override;

    void Update(sf::RenderWindow* window, GuiElement* parent) override;

    void callbackFunc();
    // Starts one run of the callback; waits first for a run still in progress.
    void Click();
    // True from a click until the run it started has ended.
    bool Running() const;
    // True while the callback runs on the calling thread.
    bool RunsOnThisThread() const;

protected:
    std::shared_ptr<sf::Thread> thread;
    Callback callback;

private:
    std::atomic<bool> running;
    std::atomic<std::thread::id> runner;
};

#endif
