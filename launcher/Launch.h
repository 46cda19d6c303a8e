// Handing the screen to a game and taking it back.
#pragma once

#include <SFML/Graphics.hpp>

#include <functional>
#include <string>

#include "GUI.h"
#include "LaunchTable.h"

// Opens (or opens again) the menu's window: 800 x 600 at 32 bits, title
// bar, resize handle and close box, no depth or stencil buffer.
void OpenMenuWindow(sf::RenderWindow& window, const sf::String& title);

// Runs a chosen game to its end: starts its executable in its folder and
// waits for it; when it cannot be started there is nothing to wait for.
void RunGame(const LaunchEntry& entry);

// What runs the game; the launcher passes RunGame, tests a stand-in.
using GameRunner = std::function<void(const LaunchEntry&)>;

// The launch sequence for the chosen key: the menu put away (music stopped,
// update thread joined, window closed), the game run to its end, the choice
// reset, the window opened again titled "Brightcourt", what it produced so
// far dropped, and the menu enabled with its music from the start.
void LaunchGame(const std::string& key, sf::RenderWindow& window, EventStack& events, GUI& gui,
                const std::function<void()>& resetChoice, const GameRunner& run = RunGame);
