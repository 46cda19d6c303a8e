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
    // Deletes a widget or container now, or at the end of the update pass
    // under way if there is one (the pass may be inside it, waiting for a
    // mouse release with widgetLock let go). Call with widgetLock held.
    void retire(GuiElement* element);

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
    void deleteRetired();

    bool passActive;
    std::vector<GuiElement*> retired;
};

#endif
