// The collection's menu: one picture button per game over a background, with
// music. A click puts the menu away, runs the game in its own folder until it
// ends, and brings the menu back.
#include <SFML/Graphics.hpp>
#include <SFML/System.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>
#include <utility>

#include "GUI.h"
#include "Launch.h"
#include "LaunchTable.h"
#include "Process.h"

#ifdef BC_LAUNCHER_TEST_MAIN
// A test watches the buttons' updates and their end.
#include "tests/menu_button.h"
#else
using MenuButton = ClickButton;
#endif

#ifdef BC_LAUNCHER_TEST_MAIN
// The program's own start-up, run by a test with seams of its own.
int LauncherMain(const MenuSeams& seams) {
#else
int main() {
    const MenuSeams seams;
#endif
    // Output that cannot grow past a file size limit is lost; the menu goes on.
    std::signal(SIGXFSZ, SIG_IGN);
    // So is output into a pipe that its reader has closed.
    std::signal(SIGPIPE, SIG_IGN);
    // A standard stream closed at start is opened on /dev/null: the next file
    // opened would take its number, and the diagnostic lines would go into it
    // (the display's connection, which they break).
    for (int fd; (fd = open("/dev/null", O_RDWR | O_CLOEXEC)) >= 0;) {
        if (fd > 2) {
            close(fd);
            break;
        }
        fcntl(fd, F_SETFD, 0);  // the games get it as theirs
    }
    // Every path below is from the collection's root, where the launcher lies;
    // a user may start it from anywhere.
    ChangeToOwnFolder();
    sf::RenderWindow window;
    OpenMenuWindow(window, "Lanternhall");
    EventStack events(&window);
    GUI gui(&window, nullptr);
    GuiDivider divider(&gui, 0, 0, GuiElement::Absolute);
    std::string choice = "none";
    // Built in table order below, destroyed in reverse.
    std::optional<MenuButton> buttons[LaunchCount];

    gui.SetEventStack(&events);
    gui.SetMusic("Resources/Audio/music.wav");
    divider.SetGraphic("Resources/Graphics/background.png");
    gui.AddGuiDivider("main", &divider);
    for (int i = 0; i < LaunchCount; ++i) {
        const LaunchEntry& entry = LaunchTable[i];
        buttons[i].emplace(&gui, entry.x, entry.y, Callback(SetString, std::make_pair(&choice, entry.key)),
                           GuiElement::Absolute);
        buttons[i]->SetGraphic(entry.picture);
        divider.AddGuiElement(entry.key, &*buttons[i]);
    }
    // The menu enables the GUI, with its music, once its first frame shows.
    RunMenu(window, events, gui, choice, seams);

    gui.Disable(true);
    return 0;
}
