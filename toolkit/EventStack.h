#ifndef TOOLKIT_EVENTSTACK_H
#define TOOLKIT_EVENTSTACK_H

#include <SFML/Graphics.hpp>
#include <SFML/System.hpp>

#include <functional>
#include <vector>

// A mutex-guarded queue of one window's events. The newest event sits at
// index 0, so taking from the end gives them oldest first.
class EventStack : sf::NonCopyable {
public:
    explicit EventStack(sf::RenderWindow* window);
    ~EventStack();

    // Takes in the window's pending events; call it on the window's thread,
    // with the GUI's widgetLock held (as the launcher does).
    void Update();
    bool Poll(sf::Event& event);
    // Puts an unwanted event back as the newest; text events only while KeepText is on.
    void PutBack(sf::Event event);
    // Discards every queued event, and the clicks taken in with them.
    void Empty();
    void KeepText(bool keep);
    // The clicks of the left button that Update took in since the last call,
    // oldest first, each as the window pixel of its release. A click is a
    // press and its release both taken in since the queue was made, emptied
    // or told to forget (kept apart from the queue, which the program drains).
    std::vector<sf::Vector2i> TakeClicks();
    // Forgets the clicks taken in and a press whose release is still to come.
    void ForgetClicks();
    // Called by an Update that has taken in a click, with the queue's mutex
    // held: the hook takes no lock that is held while the queue is called.
    void SetClickHook(std::function<void()> hook);

protected:
    void takeIn();

    std::vector<sf::Event> queue;
    std::vector<sf::Vector2i> clicks;
    bool pressOpen;
    sf::Mutex mutex;
    sf::RenderWindow* window;
    bool keepText;
    std::function<void()> clickHook;
};

#endif
