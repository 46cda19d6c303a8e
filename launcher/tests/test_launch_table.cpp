// Which entry a chosen key starts.
#include <gtest/gtest.h>

#include <string>

#include "LaunchTable.h"

// Exact lowercase keys find their own game; every other key falls back to the Zudad entry. That
// includes the empty key, a different case, a trailing space, and "maze" followed by an embedded
// NUL, which only a full-length comparison tells apart from "maze".
TEST(LaunchTable, KeysFindTheirGameAndAnythingElseFindsZudad) {
    struct Case {
        std::string key;
        const char* executable;
    } cases[] = {
        {"maze", "Resources/Games/Hedgewander/Hedgewander.exe"},
        {"slide", "Resources/Games/Tessmark/Tessmark.exe"},
        {"tobbin", "Resources/Games/Tobbin/Tobbin.exe"},
        {"rallix", "Resources/Games/Rallix War/Rallix War.exe"},
        {"space", "Resources/Games/Corvahl/Corvahl.exe"},
        {"shoot", "Resources/Games/Rizuriz/Rizuriz.exe"},
        {"zudad", "Resources/Games/Zudad/Zudad.exe"},
        {"none", "Resources/Games/Zudad/Zudad.exe"},
        {"", "Resources/Games/Zudad/Zudad.exe"},
        {"Maze", "Resources/Games/Zudad/Zudad.exe"},
        {"maze ", "Resources/Games/Zudad/Zudad.exe"},
        {std::string("maze\0x", 6), "Resources/Games/Zudad/Zudad.exe"},
    };
    for (const Case& c : cases) {
        const LaunchEntry& e = FindLaunchEntry(c.key);
        // EXPECT_STREQ compares the text of the paths, so an entry holding an equal string at
        // another address still passes.
        EXPECT_STREQ(e.executable, c.executable) << "key '" << c.key << "'";
    }
}

TEST(LaunchTable, EachGameStartsInTheFolderOfItsExecutable) {
    for (const LaunchEntry& e : LaunchTable) {
        std::string exe = e.executable, folder = e.folder;
        EXPECT_EQ(exe.compare(0, folder.size(), folder), 0) << e.key;
        // No '/' after the folder's length means the executable lies directly in the folder. This
        // also requires each folder to end with '/': for ".../Tobbin/Tobbin.exe" with folder
        // ".../Tobbin", the search would hit the slash at the folder's end.
        EXPECT_EQ(exe.find('/', folder.size()), std::string::npos) << e.key;
        // The lookup must hand back the table's own element, so a later entry with a duplicate key
        // would fail here.
        EXPECT_EQ(&FindLaunchEntry(e.key), &e) << e.key;
    }
}
