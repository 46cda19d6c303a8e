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
      passRest(25),
      passActive(false),
      clickTaken(false),
      audio(audioDeviceOpen()),
      disables(0),
      woken(false) {}

GUI::~GUI() {
    std::cout << "Gui::~Gui()\n";
    Disable(true);
    std::cout << "return\n";
    if (events != nullptr)
        events->SetClickHook(nullptr);
    deleteRetired(false);
}

void GUI::SetMusic(const std::string& file) {
    if (!audio) {
        std::cerr << "No audio device: the menu runs silent." << std::endl;
        return;
    }
    music.openFromFile(file);
}

void GUI::SetEventStack(EventStack* events) {
    if (this->events != nullptr)
        this->events->SetClickHook(nullptr);
    this->events = events;
    // A click taken in brings the next pass forward.
    if (events != nullptr)
        events->SetClickHook([this] { Wake(); });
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
    // Presses and releases from while the GUI was disabled click nothing: take
    // in what the window holds so far and forget its clicks. Asking the server
    // for the pointer first makes sure that every event from before this
    // moment has arrived.
    if (events != nullptr) {
        sf::Lock lock(widgetLock);
        sf::Mouse::isButtonPressed(sf::Mouse::Left);
        events->Update();
        events->ForgetClicks();
    }
    clicks.clear();
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        woken = false;
    }
    enabled = true;
    updateThread.launch();
}

void GUI::Disable(bool stopMusic) {
    {
        // A second caller (a callback while the program disables) waits here
        // for the first, then finds the thread ended.
        std::lock_guard<std::mutex> lock(disableMutex);
        std::cout << "Gui.Disable()" << std::endl;
        if (stopMusic)
            StopMusic();
        ++disables;
        enabled = false;
        Wake();
        updateThread.wait();
    }
    deleteRetired(false);
}

unsigned long GUI::Disables() const {
    return disables;
}

void GUI::Wake() {
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        woken = true;
    }
    wakeUp.notify_all();
}

void GUI::rest() {
    const std::chrono::milliseconds length = passRest;
    if (waitHook)
        waitHook(Wait::Rest, sf::milliseconds(static_cast<sf::Int32>(length.count())));
    std::unique_lock<std::mutex> lock(wakeMutex);
    if (!waitHook)
        wakeUp.wait_for(lock, length, [this] { return woken || !enabled; });
    woken = false;
}

void GUI::Pause(Wait what, sf::Time length) {
    if (waitHook)
        waitHook(what, length);
    else
        sf::sleep(length);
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
    GuiDivider** cell = dividers.GetUri(name);
    if (cell != nullptr && *cell != nullptr)
        (*cell)->DropWaitingClicks();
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
            clickTaken = false;
            if (events != nullptr) {
                const std::vector<sf::Vector2i> taken = events->TakeClicks();
                clicks.insert(clicks.end(), taken.begin(), taken.end());
                // The wake for these clicks is this pass: a click left for
                // the next pass waits its 25 ms, as a later click would.
                std::lock_guard<std::mutex> lock(wakeMutex);
                woken = false;
            }
            // By index and by name each time: a widget waiting for a mouse
            // release lets widgetLock go, and the list may change meanwhile.
            for (std::size_t i = 0; i < order.size(); ++i) {
                GuiDivider** cell = dividers.GetUri(std::string(order[i]));
                GuiDivider* divider = cell == nullptr ? nullptr : *cell;
                if (divider != nullptr)
                    divider->Update(window, nullptr);
            }
            // A click over no button, or over one that ignores it, goes.
            if (!clickTaken && !clicks.empty())
                clicks.erase(clicks.begin());
            passActive = false;
        }
        deleteRetired(true);
        rest();
    }
}

void GUI::retire(GuiElement* element) {
    if (element == nullptr)
        return;
    sf::Lock lock(widgetLock);
    // What is taken out runs no click that it still has waiting.
    ClickButton* button = dynamic_cast<ClickButton*>(element);
    if (button != nullptr)
        button->DropWaitingClicks();
    else if (GuiDivider* divider = dynamic_cast<GuiDivider*>(element))
        divider->DropWaitingClicks();
    if (!passActive && (button == nullptr || !button->Running())) {
        delete element;
        return;
    }
    if (std::find(retired.begin(), retired.end(), element) == retired.end())
        retired.push_back(element);
}

void GUI::deleteRetired(bool onUpdateThread) {
    std::vector<GuiElement*> running;
    {
        sf::Lock lock(widgetLock);
        std::vector<GuiElement*> doomed;
        doomed.swap(retired);
        for (GuiElement* element : doomed) {
            // No click starts without the lock: a button found idle here stays idle.
            const ClickButton* button = dynamic_cast<const ClickButton*>(element);
            if (button == nullptr || !button->Running())
                delete element;
            else if (onUpdateThread || ClickButton::OnACallbackThread())
                retired.push_back(element);  // its callback may be waiting for this thread
            else
                running.push_back(element);
        }
    }
    // Their destructors wait for callbacks that may want the lock.
    for (GuiElement* element : running)
        delete element;
}

bool GUI::takeClick(const std::function<bool(sf::Vector2i)>& over) {
    // One a pass, oldest first: of two clicks that reach one pass, the earlier
    // runs first, whatever the order of the buttons.
    if (clickTaken || clicks.empty() || !over(clicks.front()))
        return false;
    clicks.erase(clicks.begin());
    clickTaken = true;
    return true;
}
