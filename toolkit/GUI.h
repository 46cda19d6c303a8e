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
#include <functional>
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
    // Stops and joins the update thread. Not on that thread, nor with widgetLock held.
    void Disable(bool stopMusic);

    void AddGuiDivider(const std::string& name, GuiDivider* divider);
    GuiDivider* GetGuiDivider(const std::string& name);
    void RemoveGuiDivider(const std::string& name);
    void ClearGuiDividers();
    void Draw();

    void updateFunc();
    // Deletes a widget or container now, or once widgetLock is no longer
    // held: at the end of the update pass under way (the pass may be inside
    // it, waiting for a mouse release with widgetLock let go), or, for a
    // click button whose callback still runs (and may want the lock), at the
    // end of the next pass, at Disable or with the GUI. Call with widgetLock held.
    void retire(GuiElement* element);

    // The mouse as the widgets of a pass see it (under widgetLock, in a pass).
    // False until the left button has been seen up once since Enable: a press
    // that began before the menu came back clicks nothing.
    bool mouseReady();
    // A widget saw the left button held: that press is no short click.
    void sawDown();
    // Takes the first short click of this pass (a press and release that
    // fell between two passes) whose press and release pixels both satisfy over.
    bool takeShortClick(const std::function<bool(sf::Vector2i)>& over);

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

private:
    // Deletes what was retired, under widgetLock but for click buttons whose
    // callback still runs; the caller does not hold widgetLock.
    void deleteRetired();
    // At the start of a pass: the left button's presses and releases that
    // the event queue took in since the last pass.
    void takeMouseButtons();

    bool passActive;
    std::vector<GuiElement*> retired;

    struct ShortClick {
        sf::Vector2i press, release;
        bool taken;
    };
    bool mouseArmed;
    bool pressPending;     // a press taken in, its release not yet
    sf::Vector2i pressAt;
    bool pressSeenDown;    // a pass saw the button held during that press
    bool downUntaken;      // a pass saw the button held before its press came in
    std::vector<ShortClick> shortClicks;
    bool audio;
};

#endif
