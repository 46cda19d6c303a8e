// Handing the screen to a game and taking it back, and the menu's loop.
#pragma once

#include <SFML/Graphics.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "GUI.h"
#include "LaunchTable.h"

// Stores a button's key into the launcher's choice (the pair's first member
// points to it) unless a choice is already waiting there, under the choice's
// lock, and wakes the menu's loop: every game button's callback calls it, on
// the button's thread.
void SetString(std::pair<std::string*, std::string> p);

// Opens (or opens again) the menu's window: 800 x 600 at 32 bits, title
// bar, resize handle and close box, no depth or stencil buffer.
void OpenMenuWindow(sf::RenderWindow& window, const sf::String& title);

// One frame of the menu: cleared to black, the GUI drawn, displayed.
void DrawMenu(sf::RenderWindow& window, GUI& gui);

// Runs a chosen game to its end: starts its executable in its folder and
// waits for it; when it cannot be started there is nothing to wait for.
void RunGame(const LaunchEntry& entry);

// What runs the game; the launcher passes RunGame, tests a stand-in.
using GameRunner = std::function<void(const LaunchEntry&)>;
// What draws one frame of the menu; DrawMenu when empty. Tests wrap it.
using MenuDrawer = std::function<void()>;

// The steps of the menu's life at which a test may step in: each is named
// after what comes next.
enum class MenuStep {
    FirstFrame,  // a new window's first frame is to be drawn
    Enable,      // that frame is drawn, the GUI is to be enabled
    Disable,     // a game is chosen, the GUI is to be disabled
    HideWindow,  // the window is to be hidden and its events taken in once more
    Game,        // the game is to run (the window hidden)
    OpenWindow,  // the game has ended: the hidden window's events are to be
                 // taken in, and the window made anew
    Opened,      // the window is open, what came in so far is to be dropped
    Frame,       // the running menu has taken its events in and is to draw
};

// What the menu runs on, in the launcher and in tests: the game runner, the
// drawer, a hook called on the window's thread before each step, and the
// loop's rest between frames.
struct MenuSeams {
    GameRunner run = RunGame;
    MenuDrawer draw;
    std::function<void(MenuStep)> step;
    std::chrono::milliseconds rest{25};
};

// The launch sequence for the chosen key: the menu put away (music stopped,
// update thread joined, the window hidden and its events taken in once
// more), the game run to its end, the choice reset, the window made anew
// titled "Brightcourt", what came in meanwhile dropped, its first frame
// drawn, and only then the menu enabled with its music from the start, so
// that no click lands before the menu shows. The window is hidden, not
// destroyed, while the game runs, so that a close request sent to it at any
// step still reaches it: it is honoured, the window closed and no game
// started after it.
void LaunchGame(const std::string& key, sf::RenderWindow& window, EventStack& events, GUI& gui,
                const std::function<void()>& resetChoice, const MenuSeams& seams = MenuSeams());

// The menu on the window's thread until the window is closed: its first
// frame drawn, then the GUI enabled with its music; then, a frame at a time,
// the window's events taken in (a close request closes it), the chosen game
// run while the window is open, a frame drawn, and a rest that a button's
// choice cuts short. `choice` is the string that the buttons' callbacks give
// SetString.
void RunMenu(sf::RenderWindow& window, EventStack& events, GUI& gui, std::string& choice,
             const MenuSeams& seams = MenuSeams());
