#include "Launch.h"

#include <chrono>
#include <condition_variable>

#include "Process.h"

namespace {

// Guards every choice string, written by a button's thread and read by the
// menu's loop, which the condition wakes.
sf::Mutex choiceLock;
std::condition_variable_any choiceMade;

// One frame of the menu: the caller's drawer, or DrawMenu.
void drawFrame(sf::RenderWindow& window, GUI& gui, const MenuDrawer& draw) {
    if (draw)
        draw();
    else
        DrawMenu(window, gui);
}

std::string readChoice(std::string& choice) {
    sf::Lock lock(choiceLock);
    return choice;
}

// Rests up to 25 ms, less when a choice comes meanwhile.
void restUnlessChosen(std::string& choice) {
    choiceLock.lock();
    choiceMade.wait_for(choiceLock, std::chrono::milliseconds(25), [&] { return choice != "none"; });
    choiceLock.unlock();
}

}  // namespace

void SetString(std::pair<std::string*, std::string> p) {
    {
        sf::Lock lock(choiceLock);
        // A choice stands until the menu has taken it: of two quick clicks,
        // whose runs the GUI starts in the order made, the earlier wins.
        if (*p.first != "none")
            return;
        *p.first = p.second;
    }
    choiceMade.notify_all();
}

void OpenMenuWindow(sf::RenderWindow& window, const sf::String& title) {
    const sf::ContextSettings settings(0, 0, 0, 2, 0);
    const sf::Uint32 style = sf::Style::Titlebar | sf::Style::Resize | sf::Style::Close;
    window.create(sf::VideoMode(800, 600, 32), title, style, settings);
}

void DrawMenu(sf::RenderWindow& window, GUI& gui) {
    window.clear(sf::Color(0, 0, 0, 255));
    gui.Draw();
    window.display();
}

void RunGame(const LaunchEntry& entry) {
    ProcessInfo process;
    if (StartProcess(entry.executable, entry.folder, process)) {
        WaitForProcess(process);
        CloseProcess(process);
    }
}

void LaunchGame(const std::string& key, sf::RenderWindow& window, EventStack& events, GUI& gui,
                const std::function<void()>& resetChoice, const GameRunner& run, const MenuDrawer& draw) {
    gui.Disable(true);
    window.close();

    run(FindLaunchEntry(key));

    resetChoice();
    OpenMenuWindow(window, "Brightcourt");
    // Nothing done while the game ran reaches the menu.
    events.Update();
    events.Empty();
    // Nor a click made before the menu shows: Enable drops what came in
    // while this first frame was drawn.
    drawFrame(window, gui, draw);
    gui.Enable(true);
}

void RunMenu(sf::RenderWindow& window, EventStack& events, GUI& gui, std::string& choice, const GameRunner& run,
             const MenuDrawer& draw) {
    while (window.isOpen()) {
        gui.widgetLock.lock();
        events.Update();
        gui.widgetLock.unlock();

        // The buttons take their clicks apart from the queue; only the close
        // request matters here.
        sf::Event event;
        while (events.Poll(event)) {
            if (event.type == sf::Event::Closed) {
                gui.widgetLock.lock();
                window.close();
                gui.widgetLock.unlock();
            }
        }

        // A close request has the last word: a closed window starts no game.
        const std::string chosen = readChoice(choice);
        if (chosen != "none" && window.isOpen()) {
            LaunchGame(chosen, window, events, gui, [&] {
                sf::Lock lock(choiceLock);
                choice = "none";
            }, run, draw);
        }

        drawFrame(window, gui, draw);
        restUnlessChosen(choice);
    }
}
