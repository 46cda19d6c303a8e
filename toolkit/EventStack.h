#ifndef TOOLKIT_EVENTSTACK_H
#define TOOLKIT_EVENTSTACK_H

#include <SFML/Graphics.hpp>
#include <SFML/System.hpp>

#include <vector>

// A mutex-guarded queue of one window's events. The newest event sits at
// index 0, so taking from the end gives them oldest first.
class EventStack : sf::NonCopyable {
public:
    explicit EventStack(sf::RenderWindow* window);
    ~EventStack();

    // Takes in the window's pending events; call it on the window's thread.
    void Update();
    bool Poll(sf::Event& event);
    // Puts an unwanted event back as the newest; text events only while KeepText is on.
    void PutBack(sf::Event event);
    void Empty();
    void KeepText(bool keep);
    // The left button's presses and releases that Update took in since the
    // last call, oldest first (kept apart from the queue, which the program
    // may drain): a click between two update passes still counts.
    std::vector<sf::Event> TakeMouseButtons();

protected:
    std::vector<sf::Event> queue;
    std::vector<sf::Event> mouseButtons;
    sf::Mutex mutex;
    sf::RenderWindow* window;
    bool keepText;
};

#endif
