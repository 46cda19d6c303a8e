// Handing the screen to a game and taking it back, and the menu's loop.
#pragma once

#include <SFML/Graphics.hpp>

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

// The launch sequence for the chosen key: the menu put away (music stopped,
// update thread joined, window closed), the game run to its end, the choice
// reset, the window opened again titled "Brightcourt", what it produced so
// far dropped, its first frame drawn, and only then the menu enabled with its
// music from the start, so that no click lands before the menu shows.
void LaunchGame(const std::string& key, sf::RenderWindow& window, EventStack& events, GUI& gui,
                const std::function<void()>& resetChoice, const GameRunner& run = RunGame,
                const MenuDrawer& draw = MenuDrawer());

// The menu's loop, on the window's thread, until the window is closed: the
// window's events taken in (a close request closes it), the chosen game run
// while the window is open, a frame drawn, then a rest of 25 ms that a
// button's choice cuts short. `choice` is the string that the buttons'
// callbacks give SetString.
void RunMenu(sf::RenderWindow& window, EventStack& events, GUI& gui, std::string& choice,
             const GameRunner& run = RunGame, const MenuDrawer& draw = MenuDrawer());
