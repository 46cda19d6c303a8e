/*
 * Update drains the window's events under the mutex into a queue that Poll hands out oldest first.
 * It also pairs left-button presses with their releases into a separate list of click pixels,
 * which TakeClicks hands over. When Update has added clicks it calls the hook while still holding
 * the mutex.
 */
#include "EventStack.h"

EventStack::EventStack(sf::RenderWindow* window) : pressOpen(false), window(window), keepText(false) {}

EventStack::~EventStack() {}

void EventStack::Update() {
    sf::Lock lock(mutex);
    const std::size_t before = clicks.size();
    takeIn();
    // Told under the mutex, so that whoever takes these clicks has been told
    // of them before it can take them.
    if (clicks.size() != before && clickHook)
        clickHook();
}

void EventStack::takeIn() {
    if (window == nullptr)
        return;
    sf::Event event;
    while (window->pollEvent(event)) {
        // Inserting at the front keeps the oldest event at the back, where Poll takes from.
        queue.insert(queue.begin(), event);
        const bool left = (event.type == sf::Event::MouseButtonPressed ||
                           event.type == sf::Event::MouseButtonReleased) &&
                          event.mouseButton.button == sf::Mouse::Left;
        // A release counts only after a press was taken in. A stray release adds nothing, and two
        // presses followed by one release make one click.
        if (left && event.type == sf::Event::MouseButtonPressed) {
            pressOpen = true;
        } else if (left && pressOpen) {
            clicks.push_back(sf::Vector2i(event.mouseButton.x, event.mouseButton.y));
            pressOpen = false;
        }
    }
    // Nobody takes them while the GUI is disabled: keep only the latest.
    const std::size_t keep = 64;
    if (clicks.size() > keep)
        clicks.erase(clicks.begin(), clicks.end() - keep);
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
    // Text events are dropped rather than put back unless KeepText is on.
    if (event.type == sf::Event::TextEntered && !keepText)
        return;
    queue.insert(queue.begin(), event);
}

void EventStack::Empty() {
    sf::Lock lock(mutex);
    queue.clear();
    clicks.clear();
    // Clearing the open press stops a later release from counting as a click.
    pressOpen = false;
}

std::vector<sf::Vector2i> EventStack::TakeClicks() {
    sf::Lock lock(mutex);
    std::vector<sf::Vector2i> taken;
    // Swapping leaves the stored list empty for the next clicks.
    taken.swap(clicks);
    return taken;
}

void EventStack::ForgetClicks() {
    sf::Lock lock(mutex);
    clicks.clear();
    pressOpen = false;
}

void EventStack::SetClickHook(std::function<void()> hook) {
    sf::Lock lock(mutex);
    clickHook = std::move(hook);
}

void EventStack::KeepText(bool keep) {
    sf::Lock lock(mutex);
    keepText = keep;
}
