#ifndef TOOLKIT_GUI_H
#define TOOLKIT_GUI_H

#include "Button.h"
#include "Callback.h"
#include "ClickButton.h"
#include "EventStack.h"
#include "GameMouse.h"
#include "GuiDivider.h"
#include "GuiElement.h"
#include "GuiText.h"
#include "ResourceManager.h"

#include <SFML/Audio.hpp>
#include <SFML/Graphics.hpp>
#include <SFML/System.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The root of a widget tree in one window: its named containers, the texture
// store of the whole tree, the menu music and the update thread. The widgets
// reach its fields directly through their gui pointer.
class GUI {
public:
    GUI(sf::RenderWindow* window, GameMouse* mouse);
    GUI(const GUI&) = delete;
    GUI& operator=(const GUI&) = delete;
    ~GUI();

    void SetMusic(const std::string& file);
    void SetEventStack(EventStack* events);
    void SetMouse(GameMouse* mouse);
    void PlayMusic();
    void StopMusic();
    // Starts the update thread; on an enabled GUI it changes nothing.
    void Enable(bool playMusic);
    // Stops and joins the update thread, waking it from its sleep; clicks not
    // yet run are dropped. Not on that thread, nor with widgetLock held. A
    // callback may call it while the program does: the second caller returns
    // once the first has finished.
    void Disable(bool stopMusic);
    // How many times Disable has begun: a click made before the latest one is stale.
    unsigned long Disables() const;

    void AddGuiDivider(const std::string& name, GuiDivider* divider);
    GuiDivider* GetGuiDivider(const std::string& name);
    void RemoveGuiDivider(const std::string& name);
    void ClearGuiDividers();
    void Draw();

    void updateFunc();
    // Deletes a widget or container now, or once nothing may still use it:
    // at the end of the update pass under way (the pass may be inside it,
    // waiting for a mouse release with widgetLock let go), or, for a click
    // button whose callback still runs, once that run has ended (at the end
    // of a later pass, at Disable on another thread, or with the GUI). Call
    // with widgetLock held.
    void retire(GuiElement* element);

    // With an event queue, a click is the release of the left button of a
    // press that the queue took in since the GUI was enabled. Clicks are
    // handed out oldest first, one a pass: this pass offers the oldest click
    // taken in before it began, and true means the caller, whose picture lies
    // under its release pixel (over), has taken it. One that no widget takes
    // in its pass is dropped. Under widgetLock, in a pass.
    bool takeClick(const std::function<bool(sf::Vector2i)>& over);

    // The waits of the update thread: its rest between passes, and the
    // 20 ms waits of a held press and of a drag, widgetLock let go.
    enum class Wait { Rest, Press, Drag };
    // A widget's wait for the mouse, through waitHook when one is set.
    void Pause(Wait what, sf::Time length);

    sf::RenderWindow* window;
    GameMouse* mouse;
    EventStack* events;
    ResourceManager<GuiDivider*> dividers;
    std::vector<std::string> order;
    ResourceManager<sf::Texture> textures;
    sf::Music music;
    sf::Thread updateThread;
    std::atomic<bool> enabled;
    sf::Mutex widgetLock;
    // The update thread's rest between passes, cut short by a click or by
    // Disable. Set before Enable; tests lengthen it to show what wakes it.
    std::chrono::milliseconds passRest;
    // Unset, the update thread waits on the clock. Tests set it before
    // Enable to see each wait's length and to stand in for it; the rest then
    // ends when the hook returns.
    std::function<void(Wait, sf::Time)> waitHook;

private:
    // Deletes what was retired, under widgetLock, but for click buttons whose
    // callback still runs: those the update thread, or the callback's own
    // thread, leaves for later; any other thread waits for the run. The
    // caller does not hold widgetLock.
    void deleteRetired(bool onUpdateThread);

    // Brings the update thread's next pass forward (a click has come in,
    // or Disable wants it to end).
    void Wake();
    // Sleeps until the next pass is due: 25 ms, or less when woken.
    void rest();

    bool passActive;
    std::vector<GuiElement*> retired;
    std::vector<sf::Vector2i> clicks;
    bool clickTaken;
    bool audio;
    std::atomic<unsigned long> disables;
    std::mutex disableMutex;  // one Disable at a time
    std::mutex wakeMutex;     // guards woken
    std::condition_variable wakeUp;
    bool woken;
};

#endif
