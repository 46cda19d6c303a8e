#include "GUI.h"

#include <dlfcn.h>

#include <algorithm>
#include <iostream>

namespace {

// SFML opens the audio device with its first sound object and says nothing
// to the program when that fails; a music then played spins its stream
// thread. OpenAL has a current context exactly when the device opened.
bool audioDeviceOpen() {
    using CurrentContext = void* (*)();
    const auto current = reinterpret_cast<CurrentContext>(dlsym(RTLD_DEFAULT, "alcGetCurrentContext"));
    return current == nullptr || current() != nullptr;
}

}  // namespace

GUI::GUI(sf::RenderWindow* window, GameMouse* mouse)
    : window(window),
      mouse(mouse),
      events(nullptr),
      updateThread(&GUI::updateFunc, this),
      enabled(false),
      passActive(false),
      mouseArmed(false),
      pressPending(false),
      pressSeenDown(false),
      downUntaken(false),
      audio(audioDeviceOpen()) {}

GUI::~GUI() {
    std::cout << "Gui::~Gui()\n";
    Disable(true);
    std::cout << "return\n";
    deleteRetired();
}

void GUI::SetMusic(const std::string& file) {
    if (!audio) {
        std::cerr << "No audio device: the menu runs silent." << std::endl;
        return;
    }
    music.openFromFile(file);
}

void GUI::SetEventStack(EventStack* events) {
    this->events = events;
}

void GUI::SetMouse(GameMouse* mouse) {
    this->mouse = mouse;
}

void GUI::PlayMusic() {
    if (audio)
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
    // Presses and releases from while the GUI was disabled click nothing.
    if (events != nullptr)
        events->TakeMouseButtons();
    mouseArmed = false;
    pressPending = false;
    downUntaken = false;
    shortClicks.clear();
    enabled = true;
    updateThread.launch();
}

void GUI::Disable(bool stopMusic) {
    std::cout << "Gui.Disable()" << std::endl;
    if (stopMusic)
        StopMusic();
    enabled = false;
    updateThread.wait();
    deleteRetired();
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
    // The containers go first, then the store says it is cleared.
    for (GuiDivider* divider : doomed)
        retire(divider);
    dividers.Empty();
    order.clear();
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
            takeMouseButtons();
            // By index and by name each time: a widget waiting for a mouse
            // release lets widgetLock go, and the list may change meanwhile.
            for (std::size_t i = 0; i < order.size(); ++i) {
                GuiDivider** cell = dividers.GetUri(std::string(order[i]));
                GuiDivider* divider = cell == nullptr ? nullptr : *cell;
                if (divider != nullptr)
                    divider->Update(window, nullptr);
            }
            passActive = false;
        }
        // After the pass lets the lock go: a click button's destructor waits
        // for its callback, which may want the lock.
        deleteRetired();
        sf::sleep(sf::milliseconds(25));
    }
}

void GUI::retire(GuiElement* element) {
    if (element == nullptr)
        return;
    sf::Lock lock(widgetLock);
    const ClickButton* button = dynamic_cast<const ClickButton*>(element);
    if (!passActive && (button == nullptr || !button->Running())) {
        delete element;
        return;
    }
    if (std::find(retired.begin(), retired.end(), element) == retired.end())
        retired.push_back(element);
}

void GUI::deleteRetired() {
    std::vector<GuiElement*> running;
    {
        sf::Lock lock(widgetLock);
        std::vector<GuiElement*> doomed;
        doomed.swap(retired);
        for (GuiElement* element : doomed) {
            // No click starts without the lock: a button found idle here stays idle.
            const ClickButton* button = dynamic_cast<const ClickButton*>(element);
            if (button != nullptr && button->Running())
                running.push_back(element);
            else
                delete element;
        }
    }
    // Their destructors wait for callbacks that may want the lock.
    for (GuiElement* element : running)
        delete element;
}

void GUI::takeMouseButtons() {
    shortClicks.clear();
    if (window == nullptr)
        return;
    std::vector<sf::Event> taken;
    if (events != nullptr)
        taken = events->TakeMouseButtons();
    const bool down = sf::Mouse::isButtonPressed(sf::Mouse::Left);
    if (!mouseArmed) {
        // A press held since before Enable (a game's, say) clicks nothing:
        // wait until its release is taken in or the button is seen up.
        pressPending = false;
        downUntaken = false;
        const auto release = std::find_if(taken.begin(), taken.end(), [](const sf::Event& e) {
            return e.type == sf::Event::MouseButtonReleased;
        });
        if (release != taken.end())
            taken.erase(taken.begin(), release + 1);
        else if (down)
            return;
        mouseArmed = true;
    }
    for (const sf::Event& e : taken) {
        const sf::Vector2i at(e.mouseButton.x, e.mouseButton.y);
        if (e.type == sf::Event::MouseButtonPressed) {
            pressPending = true;
            pressAt = at;
            pressSeenDown = downUntaken;
            downUntaken = false;
        } else {
            if (pressPending && !pressSeenDown)
                shortClicks.push_back(ShortClick{pressAt, at, false});
            pressPending = false;
            downUntaken = false;
        }
    }
    if (down)
        sawDown();
}

bool GUI::mouseReady() {
    return mouseArmed;
}

void GUI::sawDown() {
    if (pressPending)
        pressSeenDown = true;
    else
        downUntaken = true;
}

bool GUI::takeShortClick(const std::function<bool(sf::Vector2i)>& over) {
    for (ShortClick& c : shortClicks) {
        if (!c.taken && over(c.press) && over(c.release)) {
            c.taken = true;
            return true;
        }
    }
    return false;
}
