#ifndef TOOLKIT_CLICKBUTTON_H
#define TOOLKIT_CLICKBUTTON_H

#include "Button.h"
#include "Callback.h"

#include <SFML/System.hpp>

#include <atomic>
#include <memory>
#include <mutex>

// A picture button that runs its callback on a thread of its own per click.
class ClickButton : public Button {
public:
    ClickButton(GUI* gui, int x, int y, Callback callback, GuiElement::PosType posType);
    // Waits for a callback run still in progress before anything it uses goes;
    // clicks still waiting behind it are dropped.
    ~ClickButton() override;

    void Update(sf::RenderWindow* window, GuiElement* parent) override;

    void callbackFunc();
    // Starts one run of the callback on the button's thread. A click that
    // comes while a run is under way is remembered and runs after it, on the
    // same thread, so the caller never waits; one that the GUI's Disable
    // overtakes is dropped.
    void Click();
    // Drops the clicks remembered behind the run under way, as a Disable
    // does: a button taken out of its page runs no more after that run.
    void DropWaitingClicks();
    // True from a click until its run, and the runs remembered behind it, have ended.
    bool Running() const;
    // How many clicks wait behind the run under way.
    int WaitingClicks();
    // True on a thread that is running some click button's callback.
    static bool OnACallbackThread();

protected:
    std::shared_ptr<sf::Thread> thread;
    Callback callback;

private:
    // Takes the next remembered click, unless none is left or a Disable
    // came after it; otherwise marks the thread idle.
    bool nextRun();

    std::mutex runMutex;  // guards pending, pendingDisables and running's fall
    int pending;
    unsigned long pendingDisables;  // the GUI's count of Disables when they were made
    std::atomic<bool> running;
};

#endif
