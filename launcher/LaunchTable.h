// The games of the menu: button position and picture, folder and executable.
#pragma once

#include <string>

struct LaunchEntry {
    const char* key;         // the button's name, and what its click stores as the choice
    int x, y;                // top-left corner of the button's picture in the 800 x 600 window
    const char* picture;
    const char* folder;      // the game's working directory
    const char* executable;  // both paths from the collection's root
};

constexpr int LaunchCount = 7;

// In button order.
inline constexpr LaunchEntry LaunchTable[LaunchCount] = {
    {"maze", 30, 60, "Resources/Graphics/hedgewander.png", "Resources/Games/Hedgewander/",
     "Resources/Games/Hedgewander/Hedgewander.exe"},
    {"slide", 230, 60, "Resources/Graphics/tessmark.png", "Resources/Games/Tessmark/",
     "Resources/Games/Tessmark/Tessmark.exe"},
    {"tobbin", 430, 60, "Resources/Graphics/tobbin.png", "Resources/Games/Tobbin/",
     "Resources/Games/Tobbin/Tobbin.exe"},
    {"rallix", 630, 60, "Resources/Graphics/rallix war.png", "Resources/Games/Rallix War/",
     "Resources/Games/Rallix War/Rallix War.exe"},
    {"space", 125, 335, "Resources/Graphics/corvahl.png", "Resources/Games/Corvahl/",
     "Resources/Games/Corvahl/Corvahl.exe"},
    {"zudad", 325, 335, "Resources/Graphics/zudad.png", "Resources/Games/Zudad/",
     "Resources/Games/Zudad/Zudad.exe"},
    {"shoot", 525, 335, "Resources/Graphics/shooter.png", "Resources/Games/Rizuriz/",
     "Resources/Games/Rizuriz/Rizuriz.exe"},
};

// The entry started for a chosen key: the first of "maze", "rallix", "slide", "tobbin",
// "space" and "shoot" that equals it; any other key gives "zudad".
const LaunchEntry& FindLaunchEntry(const std::string& key);
