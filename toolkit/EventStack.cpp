#include "EventStack.h"

EventStack::EventStack(sf::RenderWindow* window) : window(window), keepText(false) {}

EventStack::~EventStack() {}

void EventStack::Update() {
    sf::Lock lock(mutex);
    if (window == nullptr)
        return;
    sf::Event event;
    while (window->pollEvent(event)) {
        queue.insert(queue.begin(), event);
        if ((event.type == sf::Event::MouseButtonPressed || event.type == sf::Event::MouseButtonReleased) &&
            event.mouseButton.button == sf::Mouse::Left)
            mouseButtons.push_back(event);
    }
    // Nobody takes them while the GUI is disabled: keep only the latest.
    const std::size_t keep = 64;
    if (mouseButtons.size() > keep)
        mouseButtons.erase(mouseButtons.begin(), mouseButtons.end() - keep);
}

bool EventStack::Poll(sf::Event& event) {
    sf::Lock lock(mutex);
    if (queue.empty())
        return false;
    event = queue.back();
    queue.pop_back();
    return true;
}

void EventStack::PutBack(sf::Event event) {
    sf::Lock lock(mutex);
    if (event.type == sf::Event::TextEntered && !keepText)
        return;
    queue.insert(queue.begin(), event);
}

void EventStack::Empty() {
    sf::Lock lock(mutex);
    queue.clear();
    mouseButtons.clear();
}

std::vector<sf::Event> EventStack::TakeMouseButtons() {
    sf::Lock lock(mutex);
    std::vector<sf::Event> taken;
    taken.swap(mouseButtons);
    return taken;
}

void EventStack::KeepText(bool keep) {
    sf::Lock lock(mutex);
    keepText = keep;
}
