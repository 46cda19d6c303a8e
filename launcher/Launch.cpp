#include "Launch.h"

#include <chrono>
#include <condition_variable>

#include "Process.h"

namespace {

// Guards every choice string, written by a button's thread and read by the
// menu's loop, which the condition wakes.
sf::Mutex choiceLock;
std::condition_variable_any choiceMade;

void drawFrame(sf::RenderWindow& window, GUI& gui, const MenuSeams& seams) {
    if (seams.draw)
        seams.draw();
    else
        DrawMenu(window, gui);
}

void step(const MenuSeams& seams, MenuStep s) {
    if (seams.step)
        seams.step(s);
}

std::string readChoice(std::string& choice) {
    sf::Lock lock(choiceLock);
    return choice;
}

// Rests up to `rest`, less when a choice comes meanwhile.
void restUnlessChosen(std::string& choice, std::chrono::milliseconds rest) {
    choiceLock.lock();
    choiceMade.wait_for(choiceLock, rest, [&] { return choice != "none"; });
    choiceLock.unlock();
}

void closeWindow(sf::RenderWindow& window, GUI& gui) {
    sf::Lock lock(gui.widgetLock);
    window.close();
}

// Takes in what the window holds and what the queue has kept, and drops it
// all; a close request among it closes the window, and says so.
bool closedOnRequest(sf::RenderWindow& window, EventStack& events, GUI& gui) {
    if (window.isOpen()) {
        sf::Lock lock(gui.widgetLock);
        events.Update();
    }
    bool close = false;
    sf::Event event;
    while (events.Poll(event))
        close = close || event.type == sf::Event::Closed;
    if (close)
        closeWindow(window, gui);
    return close;
}

// A new window's first frame, then the GUI enabled: Enable forgets the clicks
// that came in until then and keeps a close request queued for the loop.
void showMenu(sf::RenderWindow& window, GUI& gui, const MenuSeams& seams) {
    step(seams, MenuStep::FirstFrame);
    drawFrame(window, gui, seams);
    step(seams, MenuStep::Enable);
    gui.Enable(true);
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
                const std::function<void()>& resetChoice, const MenuSeams& seams) {
    step(seams, MenuStep::Disable);
    gui.Disable(true);
    // Hidden rather than destroyed: a close request sent to the window while
    // the game starts or runs still reaches it, to be read here or after.
    step(seams, MenuStep::HideWindow);
    {
        sf::Lock lock(gui.widgetLock);
        window.setVisible(false);
    }
    if (closedOnRequest(window, events, gui))
        return;

    step(seams, MenuStep::Game);
    seams.run(FindLaunchEntry(key));

    resetChoice();
    step(seams, MenuStep::OpenWindow);
    if (closedOnRequest(window, events, gui))
        return;
    OpenMenuWindow(window, "Brightcourt");
    // Nothing done while the game ran reaches the menu, but a close request.
    step(seams, MenuStep::Opened);
    if (closedOnRequest(window, events, gui))
        return;
    showMenu(window, gui, seams);
}

void RunMenu(sf::RenderWindow& window, EventStack& events, GUI& gui, std::string& choice, const MenuSeams& seams) {
    showMenu(window, gui, seams);
    while (window.isOpen()) {
        gui.widgetLock.lock();
        events.Update();
        gui.widgetLock.unlock();

        // The buttons take their clicks apart from the queue; only the close
        // request matters here.
        sf::Event event;
        while (events.Poll(event)) {
            if (event.type == sf::Event::Closed)
                closeWindow(window, gui);
        }

        // A close request has the last word: a closed window starts no game.
        const std::string chosen = readChoice(choice);
        if (chosen != "none" && window.isOpen()) {
            LaunchGame(chosen, window, events, gui, [&] {
                sf::Lock lock(choiceLock);
                choice = "none";
            }, seams);
        }
        if (!window.isOpen())
            break;

        step(seams, MenuStep::Frame);
        drawFrame(window, gui, seams);
        restUnlessChosen(choice, seams.rest);
    }
}
