#include "EventStack.h"

EventStack::EventStack(sf::RenderWindow* window) : window(window), keepText(false) {}

EventStack::~EventStack() {}

void EventStack::Update() {
    sf::Lock lock(mutex);
    if (window == nullptr)
        return;
    sf::Event event;
    while (window->pollEvent(event))
        queue.insert(queue.begin(), event);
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
}

void EventStack::KeepText(bool keep) {
    sf::Lock lock(mutex);
    keepText = keep;
}
