#include "GUI.h"

#include <algorithm>
#include <iostream>

GUI::GUI(sf::RenderWindow* window, GameMouse* mouse)
    : window(window),
      mouse(mouse),
      events(nullptr),
      updateThread(&GUI::updateFunc, this),
      enabled(false),
      passActive(false) {}

GUI::~GUI() {
    std::cout << "Gui::~Gui()\n";
    Disable(true);
    std::cout << "return\n";
    deleteRetired();
}

void GUI::SetMusic(const std::string& file) {
    music.openFromFile(file);
}

void GUI::SetEventStack(EventStack* events) {
    this->events = events;
}

void GUI::SetMouse(GameMouse* mouse) {
    this->mouse = mouse;
}

void GUI::PlayMusic() {
    music.play();
}

void GUI::StopMusic() {
    music.stop();
}

void GUI::Enable(bool playMusic) {
    // Launching the running thread again would wait for it forever.
    if (enabled)
        return;
    if (playMusic)
        PlayMusic();
    enabled = true;
    updateThread.launch();
}

void GUI::Disable(bool stopMusic) {
    std::cout << "Gui.Disable()" << std::endl;
    if (stopMusic)
        StopMusic();
    enabled = false;
    updateThread.wait();
}

void GUI::AddGuiDivider(const std::string& name, GuiDivider* divider) {
    sf::Lock lock(widgetLock);
    dividers.AddUri(name, divider);
    order.push_back(name);
}

GuiDivider* GUI::GetGuiDivider(const std::string& name) {
    sf::Lock lock(widgetLock);
    GuiDivider** cell = dividers.GetUri(name);
    return cell == nullptr ? nullptr : *cell;
}

void GUI::RemoveGuiDivider(const std::string& name) {
    sf::Lock lock(widgetLock);
    dividers.RemoveUri(name);
}

void GUI::ClearGuiDividers() {
    sf::Lock lock(widgetLock);
    std::vector<GuiDivider*> doomed;
    for (const std::string& name : order) {
        GuiDivider** cell = dividers.GetUri(name);
        if (cell != nullptr && *cell != nullptr &&
            std::find(doomed.begin(), doomed.end(), *cell) == doomed.end())
            doomed.push_back(*cell);
    }
    dividers.Empty();
    order.clear();
    for (GuiDivider* divider : doomed)
        retire(divider);
}

void GUI::Draw() {
    sf::Lock lock(widgetLock);
    for (std::size_t i = 0; i < order.size(); ++i) {
        GuiDivider** cell = dividers.GetUri(std::string(order[i]));
        if (cell != nullptr && *cell != nullptr)
            (*cell)->Draw(window);
    }
}

void GUI::updateFunc() {
    while (enabled) {
        {
            sf::Lock lock(widgetLock);
            passActive = true;
            // By index and by name each time: a widget waiting for a mouse
            // release lets widgetLock go, and the list may change meanwhile.
            for (std::size_t i = 0; i < order.size(); ++i) {
                GuiDivider** cell = dividers.GetUri(std::string(order[i]));
                GuiDivider* divider = cell == nullptr ? nullptr : *cell;
                if (divider != nullptr)
                    divider->Update(window, nullptr);
            }
            passActive = false;
            deleteRetired();
        }
        sf::sleep(sf::milliseconds(25));
    }
}

void GUI::retire(GuiElement* element) {
    if (element == nullptr)
        return;
    sf::Lock lock(widgetLock);
    if (!passActive) {
        delete element;
        return;
    }
    if (std::find(retired.begin(), retired.end(), element) == retired.end())
        retired.push_back(element);
}

void GUI::deleteRetired() {
    sf::Lock lock(widgetLock);
    std::vector<GuiElement*> doomed;
    doomed.swap(retired);
    for (GuiElement* element : doomed)
        delete element;
}
