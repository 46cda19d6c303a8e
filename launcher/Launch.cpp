#include "Launch.h"

#include "Process.h"

void OpenMenuWindow(sf::RenderWindow& window, const sf::String& title) {
    const sf::ContextSettings settings(0, 0, 0, 2, 0);
    const sf::Uint32 style = sf::Style::Titlebar | sf::Style::Resize | sf::Style::Close;
    window.create(sf::VideoMode(800, 600, 32), title, style, settings);
}

void RunGame(const LaunchEntry& entry) {
    ProcessInfo process;
    if (StartProcess(entry.executable, entry.folder, process)) {
        WaitForProcess(process);
        CloseProcess(process);
    }
}

void LaunchGame(const std::string& key, sf::RenderWindow& window, EventStack& events, GUI& gui,
                const std::function<void()>& resetChoice, const GameRunner& run) {
    gui.Disable(true);
    window.close();

    run(FindLaunchEntry(key));

    resetChoice();
    OpenMenuWindow(window, "Brightcourt");
    // Nothing done while the game ran reaches the menu.
    events.Update();
    events.Empty();
    gui.Enable(true);
}
