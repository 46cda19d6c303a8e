// Toolkit tests that need no display: the event queue, the stores, the
// callbacks, text placement, containers, and the GUI's thread and music.
#include "GUI.h"
#include "test_helpers.h"
#include "window_helpers.h"

#include <gtest/gtest.h>

#include <SFML/Audio.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <thread>

namespace {

sf::Event key(int code) {
    sf::Event e;
    e.type = sf::Event::KeyPressed;
    e.key = sf::Event::KeyEvent{static_cast<sf::Keyboard::Key>(code), false, false, false, false};
    return e;
}

sf::Event textEvent(sf::Uint32 c) {
    sf::Event e;
    e.type = sf::Event::TextEntered;
    e.text.unicode = c;
    return e;
}

// The key codes (or the text character + 1000) of everything queued, oldest first.
std::vector<int> drain(EventStack& q) {
    std::vector<int> out;
    sf::Event e;
    while (q.Poll(e))
        out.push_back(e.type == sf::Event::TextEntered ? 1000 + static_cast<int>(e.text.unicode)
                                                       : static_cast<int>(e.key.code));
    return out;
}

// A widget that counts and reports what a container does to it.
struct Probe : GuiElement {
    explicit Probe(std::atomic<int>* destroyed = nullptr) : destroyed(destroyed) {}
    ~Probe() override {
        if (destroyed)
            ++*destroyed;
    }
    void updatePosition(GuiElement* parent) override {
        (void)parent;
        ++placed;
    }
    void Update(sf::RenderWindow*, GuiElement* parent) override {
        lastParent = parent;
        lastThread = std::this_thread::get_id();
        ++updates;
        if (onUpdate)
            onUpdate(this);
    }
    void Draw(sf::RenderWindow*) override { ++draws; }
    bool HasInput() override { return input; }

    std::atomic<int>* destroyed;
    std::atomic<int> updates{0};
    int draws = 0;
    int placed = 0;
    bool input = false;
    GuiElement* lastParent = nullptr;
    std::thread::id lastThread;
    std::function<void(Probe*)> onUpdate;
};

struct ButtonProbe : Button {
    using Button::Button;
    int offsetX() const { return x; }
    int offsetY() const { return y; }
    sf::Vector2f overlaySize() const { return hoverOverlay.getSize(); }
    sf::Vector2f pressedSize() const { return pressedOverlay.getSize(); }
    sf::Vector2f textAt() const { return text->getPosition(); }
};

struct DividerProbe : GuiDivider {
    DividerProbe(GUI* gui, std::atomic<int>* destroyed)
        : GuiDivider(gui, 0, 0, GuiElement::Absolute), destroyed(destroyed) {}
    ~DividerProbe() override {
        if (destroyed)
            ++*destroyed;
    }
    void Update(sf::RenderWindow* window, GuiElement* parent) override {
        ++updates;
        GuiDivider::Update(window, parent);
    }
    void Draw(sf::RenderWindow* window) override {
        ++draws;
        GuiDivider::Draw(window);
    }
    int offsetX() const { return x; }
    int offsetY() const { return y; }
    std::atomic<int>* destroyed;
    std::atomic<int> updates{0};
    int draws = 0;
};

template <typename T>
struct StoreProbe : ResourceManager<T> {
    const std::vector<std::string>& keys() const { return this->uris; }
};

std::string masked(const std::string& s) {
    return tk_test::maskAddresses(s);
}

std::vector<std::string> addresses(const std::string& s) {
    std::vector<std::string> out;
    tk_test::maskAddresses(s, &out);
    return out;
}

std::string addressOf(const void* p) {
    std::ostringstream o;
    o << p;
    return o.str();
}

}  // namespace

// ---------------------------------------------------------------- EventStack

TEST(EventStack, PollOnEmptyLeavesEventAlone) {
    EventStack q(nullptr);
    sf::Event e = key(sf::Keyboard::Q);
    EXPECT_FALSE(q.Poll(e));
    EXPECT_EQ(e.type, sf::Event::KeyPressed);
    EXPECT_EQ(e.key.code, sf::Keyboard::Q);
}

TEST(EventStack, OrderAndPutBack) {
    EventStack q(nullptr);
    // PutBack queues as the newest, so an empty queue fills in arrival order.
    q.PutBack(key(1));
    q.PutBack(key(2));
    q.PutBack(key(3));
    sf::Event e;
    ASSERT_TRUE(q.Poll(e));
    EXPECT_EQ(e.key.code, 1);
    q.PutBack(e);
    EXPECT_EQ(drain(q), (std::vector<int>{2, 3, 1}));

    // A consumer that takes everything first and puts back what it does not
    // want, in the order taken, leaves the queue in its old order.
    for (int k : {4, 5, 6, 7})
        q.PutBack(key(k));
    std::vector<sf::Event> taken;
    while (q.Poll(e))
        taken.push_back(e);
    for (const sf::Event& t : taken)
        if (t.key.code != 5)
            q.PutBack(t);
    EXPECT_EQ(drain(q), (std::vector<int>{4, 6, 7}));

    q.PutBack(key(8));
    q.Empty();
    EXPECT_FALSE(q.Poll(e));
}

TEST(EventStack, TextEventsKeptOnlyWhileAsked) {
    struct Row {
        bool keepText;
        sf::Event event;
        bool kept;
    };
    sf::Event moved;
    moved.type = sf::Event::MouseMoved;
    moved.mouseMove = {3, 4};
    const Row rows[] = {
        {false, textEvent('a'), false},
        {true, textEvent('a'), true},
        {false, key(sf::Keyboard::Left), true},
        {true, key(sf::Keyboard::Left), true},
        {false, moved, true},
    };
    for (const Row& row : rows) {
        EventStack q(nullptr);
        q.KeepText(row.keepText);
        q.PutBack(row.event);
        sf::Event e;
        EXPECT_EQ(q.Poll(e), row.kept) << "type " << row.event.type << " keepText " << row.keepText;
    }
    // Switching it off again drops text once more.
    EventStack q(nullptr);
    q.KeepText(true);
    q.PutBack(textEvent('x'));
    q.KeepText(false);
    q.PutBack(textEvent('y'));
    EXPECT_EQ(drain(q), (std::vector<int>{1000 + 'x'}));
}

TEST(EventStack, ProducersAndConsumersOnSeveralThreads) {
    EventStack q(nullptr);
    std::atomic<int> taken{0};
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < 2000; ++i)
            q.PutBack(key(i % 50));
        done = true;
    });
    std::thread consumer([&] {
        sf::Event e;
        for (;;) {
            if (q.Poll(e))
                ++taken;
            else if (done)
                break;
        }
    });
    producer.join();
    consumer.join();
    sf::Event e;
    while (q.Poll(e))
        ++taken;
    EXPECT_EQ(taken.load(), 2000);
}

// ----------------------------------------------------------- ResourceManager

TEST(ResourceManager, PointerStoreIndicesAndInvalidEntries) {
    StoreProbe<GuiElement*> store;
    GuiElement p, q, r;
    EXPECT_EQ(store.AddUri("A", &p), 0);
    EXPECT_EQ(store.AddUri("B", &q), 1);
    // A known URI keeps its first item.
    EXPECT_EQ(store.AddUri("A", &q), 0);
    EXPECT_EQ(*store.GetUri("A"), &p);

    store.RemoveUri("A");
    store.RemoveUri("never added");
    EXPECT_EQ(store.GetUri("A"), nullptr);
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"INVALID!", "B"}));
    EXPECT_EQ(store.AddUri("B", &r), 1);
    EXPECT_EQ(store.AddUri("A", &r), 2);
    EXPECT_EQ(*store.GetUri("A"), &r);
    EXPECT_EQ(*store.GetUri("B"), &q);

    testing::internal::CaptureStdout();
    store.Empty();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(store.GetUri("B"), nullptr);
    EXPECT_EQ(store.AddUri("C", &p), 0);
}

TEST(ResourceManager, DestructorWritesItsLines) {
    struct Case {
        std::function<void*()> make;
        std::function<void(void*)> destroy;
        std::string type;
    };
    const Case cases[] = {
        {[] { return static_cast<void*>(new ResourceManager<sf::Texture>()); },
         [](void* s) { delete static_cast<ResourceManager<sf::Texture>*>(s); }, "N2sf7TextureE"},
        {[] {
             auto* s = new ResourceManager<GuiDivider*>();
             s->AddUri("main", nullptr);
             return static_cast<void*>(s);
         },
         [](void* s) { delete static_cast<ResourceManager<GuiDivider*>*>(s); }, "P10GuiDivider"},
        {[] { return static_cast<void*>(new ResourceManager<GuiElement*>()); },
         [](void* s) { delete static_cast<ResourceManager<GuiElement*>*>(s); }, "P10GuiElement"},
    };
    for (const Case& c : cases) {
        void* store = c.make();
        const std::string address = addressOf(store);
        testing::internal::CaptureStdout();
        c.destroy(store);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(masked(out), "~ResourceManager()\nType: " + c.type +
                                   "\nClearing resources from: ADDR\nReturn\n");
        EXPECT_EQ(addresses(out), std::vector<std::string>{address});
    }
}

TEST(PictureHelpers, NoTextureMeansNoChange) {
    sf::Sprite s;
    s.setScale(3.f, 4.f);
    resizeSprite(s, 200, 100);
    EXPECT_EQ(s.getScale(), sf::Vector2f(3.f, 4.f));
    EXPECT_EQ(getSpriteSize(s), sf::Vector2f(0.f, 0.f));
}

// ------------------------------------------------------------------ Callback

namespace {
using KeyPair = std::pair<std::string*, std::string>;
std::vector<std::string> received;
void storeAndSpoil(KeyPair p) {
    received.push_back(p.second);
    *p.first = p.second;
    p.second = "spoilt";  // only this call's copy
}
void holdToken(std::shared_ptr<int> token) {
    ++*token;
}
}  // namespace

TEST(Callback, CopiesShareOneFunctorDeletedOnce) {
    auto token = std::make_shared<int>(0);
    {
        Callback first(&holdToken, token);
        EXPECT_EQ(token.use_count(), 2);  // ours and the functor's
        {
            Callback second(first);
            Callback third = second;
            std::vector<Callback> more(5, third);
            EXPECT_EQ(token.use_count(), 2);
            more[4].Run();
            second.Run();
        }
        EXPECT_EQ(token.use_count(), 2);
        first.Run();
    }
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(*token, 3);
}

// Each run hands the function a new parameter made from the stored argument:
// what one run does to its parameter never reaches the next, whether the
// argument is converted (the launcher's key text) or of the parameter's type.
TEST(Callback, ArgumentConvertedAfreshAtEachRun) {
    std::string choice = "none";
    char key[] = "maze";
    struct Case {
        const char* what;
        Callback callback;
    };
    const Case cases[] = {
        {"key text", Callback(&storeAndSpoil, std::pair<std::string*, const char*>(&choice, key))},
        {"string", Callback(&storeAndSpoil, KeyPair(&choice, "maze"))},
    };
    for (Case c : cases) {
        received.clear();
        choice = "none";
        c.callback.Run();
        EXPECT_EQ(choice, "maze") << c.what;
        choice = "none";
        c.callback.Run();
        EXPECT_EQ(choice, "maze") << c.what;
        EXPECT_EQ(received, (std::vector<std::string>{"maze", "maze"})) << c.what;
    }
    // The key text is read at each run, not when the callback was made.
    key[0] = 'h';
    Callback(cases[0].callback).Run();
    EXPECT_EQ(choice, "haze");
}

// ---------------------------------------------------------- text placement

TEST(GuiText, StandardPlacementTable) {
    struct Row {
        int h, v;
        sf::Vector2f textPos, textSize;
        sf::FloatRect picture;
        sf::Vector2f expected;
    };
    const sf::FloatRect empty(100, 50, 0, 0);
    const Row rows[] = {
        {GuiText::Keep, GuiText::Keep, {10.7f, 20.2f}, {5, 5}, empty, {10, 20}},
        {GuiText::Keep, GuiText::Keep, {-0.5f, 12.9f}, {5, 5}, empty, {0, 12}},
        {GuiText::Center, GuiText::Center, {0, 0}, {40, 10}, empty, {80, 45}},
        {GuiText::End, GuiText::End, {0, 0}, {40, 10}, empty, {60, 40}},
        {GuiText::Begin, GuiText::Begin, {7, 7}, {40, 10}, empty, {100, 50}},
        {7, 7, {0, 0}, {40, 10}, empty, {60, 40}},
        {GuiText::Center, GuiText::End, {0, 0}, {41, 11}, {10.5f, 0.f, 100.f, 31.f}, {40, 20}},
        {GuiText::Begin, GuiText::Keep, {3.9f, -7.9f}, {1, 1}, {-20.5f, 0, 10, 10}, {-20, -7}},
    };
    for (const Row& r : rows) {
        const sf::Vector2f got = standardTextPosition(static_cast<GuiText::POS>(r.h),
                                                      static_cast<GuiText::POS>(r.v), r.textPos,
                                                      r.textSize, r.picture);
        EXPECT_EQ(got, r.expected) << "placements " << r.h << "," << r.v << " got (" << got.x
                                   << ", " << got.y << ")";
        EXPECT_FALSE(std::signbit(got.x) && got.x == 0.f);
    }
}

TEST(GuiText, CopiesKeepPlacementsAndButtonsKeepTheirOwnCopy) {
    GuiText t(GuiText::Center, GuiText::End);
    t.setString("hello");
    t.setPosition(10.7f, 20.2f);
    GuiText c(t);
    EXPECT_EQ(c.horizontal, GuiText::Center);
    EXPECT_EQ(c.vertical, GuiText::End);
    EXPECT_EQ(c.getString(), "hello");
    GuiText d;
    d = t;
    EXPECT_EQ(d.vertical, GuiText::End);

    // A text placed Keep on a button moves to whole numbers and stays there.
    ButtonProbe b(nullptr, 0, 0, GuiElement::Absolute);
    GuiText keep;
    keep.setPosition(10.7f, 20.2f);
    b.SetText(keep);
    keep.setPosition(1.f, 1.f);  // the caller's object is not the button's
    b.positionText();
    EXPECT_EQ(b.textAt(), sf::Vector2f(10.f, 20.f));
    b.positionText();
    EXPECT_EQ(b.textAt(), sf::Vector2f(10.f, 20.f));
    EXPECT_EQ(keep.getPosition(), sf::Vector2f(1.f, 1.f));
}

// ------------------------------------------------------------------- Button

TEST(Button, PlacementRelativeAndAbsolute) {
    GuiElement plainParent;
    ButtonProbe rel(nullptr, 12, 34, GuiElement::Relative);
    EXPECT_EQ(rel.GetPosition(), sf::Vector2f(0, 0));  // placed by the first pass
    rel.Update(nullptr, &plainParent);
    EXPECT_EQ(rel.GetPosition(), sf::Vector2f(12, 34));

    rel.SetPosition(10, 20, GuiElement::Absolute);
    EXPECT_EQ(rel.GetPosition(), sf::Vector2f(10, 20));
    EXPECT_EQ(rel.offsetX(), 12);
    EXPECT_EQ(rel.offsetY(), 34);
    GuiDivider parent(nullptr, 300, 300, GuiElement::Absolute);
    rel.Update(nullptr, &parent);
    EXPECT_EQ(rel.GetPosition(), sf::Vector2f(10, 20));

    ButtonProbe abs(nullptr, 5, 6, GuiElement::Absolute);
    EXPECT_EQ(abs.GetPosition(), sf::Vector2f(5, 6));

    // Without a texture the size stays 0 x 0 but the overlays take the size.
    abs.SetSize(100, 50);
    EXPECT_EQ(abs.GetSize(), sf::Vector2f(0, 0));
    EXPECT_EQ(abs.overlaySize(), sf::Vector2f(100, 50));
    EXPECT_EQ(abs.pressedSize(), sf::Vector2f(100, 50));
    EXPECT_FALSE(abs.HasInput());
}

// --------------------------------------------------------------- GuiDivider

TEST(GuiDivider, NamesOrderAndOwnership) {
    std::atomic<int> destroyed{0};
    GuiDivider d(nullptr, 0, 0, GuiElement::Absolute);
    Probe* first = new Probe(&destroyed);
    Probe* second = new Probe(&destroyed);
    Probe* third = new Probe(&destroyed);
    d.AddGuiElement("a", first);
    d.AddGuiElement("a", second);  // not held: the first stays under "a"
    d.AddGuiElement("b", third);
    EXPECT_EQ(d.GetGuiElement("a"), first);
    EXPECT_EQ(d.GetGuiElement("never"), nullptr);

    d.Update(nullptr, nullptr);
    EXPECT_EQ(first->updates, 2);
    EXPECT_EQ(third->updates, 1);
    EXPECT_EQ(first->lastParent, &d);
    d.Draw(nullptr);  // no window: nothing to draw into

    d.RemoveGuiElement("b");
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(d.GetGuiElement("b"), nullptr);
    Probe* fourth = new Probe(&destroyed);
    d.AddGuiElement("b", fourth);  // "b" now stands twice in the order
    d.Update(nullptr, nullptr);
    EXPECT_EQ(fourth->updates, 2);

    testing::internal::CaptureStdout();
    d.ClearGuiElements();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(destroyed, 3);  // first, fourth once each; second was never held
    EXPECT_EQ(masked(out), "Clearing resources from: ADDR\n");
    EXPECT_EQ(d.GetGuiElement("a"), nullptr);
    delete second;
}

// Clearing deletes the widgets (a nested container writes its store's lines)
// before the clearing store writes its own line.
TEST(GuiDivider, ClearingDeletesWidgetsBeforeTheStoreSaysItIsCleared) {
    for (const bool withGui : {false, true}) {
        SCOPED_TRACE(withGui ? "in a GUI" : "without a GUI");
        testing::internal::CaptureStdout();
        auto gui = withGui ? std::make_unique<GUI>(nullptr, nullptr) : nullptr;
        testing::internal::GetCapturedStdout();
        GuiDivider outer(gui.get(), 0, 0, GuiElement::Absolute);
        auto* inner = new GuiDivider(gui.get(), 0, 0, GuiElement::Absolute);
        outer.AddGuiElement("inner", inner);
        testing::internal::CaptureStdout();
        outer.ClearGuiElements();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(masked(out), "~ResourceManager()\nType: P10GuiElement\nClearing resources from: ADDR\n"
                               "Return\nClearing resources from: ADDR\n");
        const std::vector<std::string> seen = addresses(out);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_NE(seen[0], seen[1]);
        testing::internal::CaptureStdout();
        outer.AddGuiElement("again", new Probe());
        outer.ClearGuiElements();
        // The outer store's own address comes last again.
        EXPECT_EQ(addresses(testing::internal::GetCapturedStdout()).back(), seen[1]);
        testing::internal::CaptureStdout();
        gui.reset();
        testing::internal::GetCapturedStdout();
    }
}

TEST(GuiDivider, MoveHasInputAndFollowers) {
    GuiDivider abs(nullptr, 10, 10, GuiElement::Absolute);
    abs.Move(sf::Vector2f(0.9f, -0.9f));
    EXPECT_EQ(abs.GetPosition(), sf::Vector2f(10, 9));

    // Relative children follow a SetPosition at once; absolute ones stay.
    ButtonProbe child(nullptr, 5, 5, GuiElement::Relative);
    ButtonProbe fixed(nullptr, 1, 1, GuiElement::Absolute);
    abs.AddGuiElement("child", &child);
    abs.AddGuiElement("fixed", &fixed);
    abs.SetPosition(100, 200, GuiElement::Absolute);
    EXPECT_EQ(child.GetPosition(), sf::Vector2f(105, 205));
    EXPECT_EQ(fixed.GetPosition(), sf::Vector2f(1, 1));

    // A relative container stores its window position plus the delta as offset.
    DividerProbe outer(nullptr, nullptr);
    outer.SetPosition(50, 60, GuiElement::Absolute);
    GuiDivider inner(nullptr, 7, 8, GuiElement::Relative);
    inner.Update(nullptr, &outer);
    EXPECT_EQ(inner.GetPosition(), sf::Vector2f(57, 68));
    inner.Move(sf::Vector2f(1.5f, 2.5f));
    inner.Update(nullptr, &outer);
    EXPECT_EQ(inner.GetPosition(), sf::Vector2f(50 + 58, 60 + 70));

    GuiDivider empty(nullptr, 0, 0, GuiElement::Absolute);
    EXPECT_FALSE(empty.HasInput());
    Probe busy;
    busy.input = true;
    Probe idle;
    empty.AddGuiElement("idle", &idle);
    EXPECT_FALSE(empty.HasInput());
    empty.AddGuiElement("busy", &busy);
    EXPECT_TRUE(empty.HasInput());
}

// --------------------------------------------------------------------- GUI

namespace {
// Reads a value between passes.
template <typename F>
auto underLock(GUI& gui, F f) {
    sf::Lock lock(gui.widgetLock);
    return f();
}

struct Quiet {
    Quiet() { testing::internal::CaptureStdout(); }
    ~Quiet() { testing::internal::GetCapturedStdout(); }
};
}  // namespace

TEST(GUI, EnableStartsAndDisableJoinsTheUpdateThread) {
    Quiet quiet;
    GUI gui(nullptr, nullptr);
    GuiDivider d(&gui, 0, 0, GuiElement::Absolute);
    Probe p;
    d.AddGuiElement("p", &p);
    gui.AddGuiDivider("main", &d);

    gui.Enable(false);
    ASSERT_TRUE(tk_test::waitFor([&] { return p.updates >= 3; }));
    EXPECT_NE(underLock(gui, [&] { return p.lastThread; }), std::this_thread::get_id());
    gui.Enable(false);  // already enabled: returns, the thread goes on
    const int seen = p.updates;
    ASSERT_TRUE(tk_test::waitFor([&] { return p.updates > seen; }));

    gui.Disable(false);
    const int stopped = p.updates;
    gui.Disable(false);  // harmless twice
    sf::sleep(sf::milliseconds(100));
    EXPECT_EQ(p.updates, stopped);  // joined: no pass after Disable returned

    gui.Enable(false);  // a second run of the thread
    ASSERT_TRUE(tk_test::waitFor([&] { return p.updates > stopped; }));
    gui.Disable(false);
}

TEST(GUI, RemovedAndDoubledContainers) {
    Quiet quiet;
    GUI gui(nullptr, nullptr);
    GuiDivider ref(&gui, 0, 0, GuiElement::Absolute);
    DividerProbe doubled(&gui, nullptr);
    DividerProbe removed(&gui, nullptr);
    Probe counter;
    ref.AddGuiElement("c", &counter);
    gui.AddGuiDivider("ref", &ref);
    gui.AddGuiDivider("doubled", &doubled);
    gui.AddGuiDivider("doubled", &doubled);
    gui.AddGuiDivider("removed", &removed);
    gui.RemoveGuiDivider("removed");
    EXPECT_EQ(gui.GetGuiDivider("removed"), nullptr);
    EXPECT_EQ(gui.GetGuiDivider("doubled"), &doubled);

    gui.Enable(false);
    ASSERT_TRUE(tk_test::waitFor([&] { return counter.updates >= 3; }));
    gui.Disable(false);
    EXPECT_EQ(doubled.updates, 2 * counter.updates);
    EXPECT_EQ(removed.updates, 0);
    gui.Draw();
    EXPECT_EQ(doubled.draws, 2);
    EXPECT_EQ(removed.draws, 0);
}

TEST(GUI, ClearGuiDividersDeletesEachOnce) {
    Quiet quiet;
    std::atomic<int> destroyed{0};
    GUI gui(nullptr, nullptr);
    auto* a = new DividerProbe(&gui, &destroyed);
    auto* b = new DividerProbe(&gui, &destroyed);
    gui.AddGuiDivider("a", a);
    gui.AddGuiDivider("a", a);
    gui.AddGuiDivider("b", b);
    gui.ClearGuiDividers();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(gui.GetGuiDivider("a"), nullptr);
    gui.Draw();  // draws nothing
    gui.Enable(false);
    gui.Disable(false);
}

TEST(GUI, ClearGuiDividersDeletesTheContainersBeforeTheStoreSaysItIsCleared) {
    testing::internal::CaptureStdout();
    auto owned = std::make_unique<GUI>(nullptr, nullptr);
    testing::internal::GetCapturedStdout();
    GUI& gui = *owned;
    gui.AddGuiDivider("a", new GuiDivider(&gui, 0, 0, GuiElement::Absolute));
    testing::internal::CaptureStdout();
    gui.ClearGuiDividers();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(masked(out), "~ResourceManager()\nType: P10GuiElement\nClearing resources from: ADDR\n"
                           "Return\nClearing resources from: ADDR\n");
    const std::vector<std::string> seen = addresses(out);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], addressOf(&gui.dividers));
    testing::internal::CaptureStdout();
    owned.reset();
    testing::internal::GetCapturedStdout();
}

TEST(GUI, DiagnosticLinesOnDestruction) {
    GUI* gui = new GUI(nullptr, nullptr);
    GuiDivider d(gui, 0, 0, GuiElement::Absolute);
    gui->AddGuiDivider("main", &d);
    testing::internal::CaptureStdout();
    gui->Enable(false);
    const std::string textures = addressOf(&gui->textures);
    const std::string dividers = addressOf(&gui->dividers);
    delete gui;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(masked(out),
              "Gui::~Gui()\nGui.Disable()\nreturn\n"
              "~ResourceManager()\nType: N2sf7TextureE\nClearing resources from: ADDR\nReturn\n"
              "~ResourceManager()\nType: P10GuiDivider\nClearing resources from: ADDR\nReturn\n");
    EXPECT_EQ(addresses(out), (std::vector<std::string>{textures, dividers}));
}

TEST(GUI, MusicFollowsEnableAndDisable) {
    const std::string wav = tk_test::makeTune("tune.wav", 2);
    ASSERT_FALSE(wav.empty());

    Quiet quiet;
    GUI gui(nullptr, nullptr);
    gui.SetMusic(wav);
    gui.Enable(false);
    EXPECT_NE(gui.music.getStatus(), sf::Music::Playing);
    gui.Disable(true);

    gui.Enable(true);
    EXPECT_EQ(gui.music.getStatus(), sf::Music::Playing);
    EXPECT_FALSE(gui.music.getLoop());
    ASSERT_TRUE(tk_test::waitFor([&] { return gui.music.getPlayingOffset() > sf::milliseconds(1200); }));
    gui.Disable(false);  // the thread stops, the music goes on
    EXPECT_EQ(gui.music.getStatus(), sf::Music::Playing);
    gui.Disable(true);
    EXPECT_EQ(gui.music.getStatus(), sf::Music::Stopped);
    gui.Enable(true);  // from the start again (well before where it stopped, however busy the machine)
    EXPECT_EQ(gui.music.getStatus(), sf::Music::Playing);
    EXPECT_LT(gui.music.getPlayingOffset(), sf::milliseconds(900));
    gui.Disable(true);

    GUI silent(nullptr, nullptr);
    silent.SetMusic(tk_test::tempDir() + "/missing.wav");
    silent.Enable(true);  // no music, no failure
    EXPECT_NE(silent.music.getStatus(), sf::Music::Playing);
    silent.Disable(true);
}

// A widget whose Update lets widgetLock go and waits, as a held button does,
// while the main thread changes the tree. Nothing the pass is inside may go.
TEST(GUI, TreeChangesWhileAPassWaitsLeaveNothingDangling) {
    Quiet quiet;
    std::atomic<int> destroyed{0};
    GUI gui(nullptr, nullptr);
    auto* outer = new DividerProbe(&gui, &destroyed);
    auto* waiter = new Probe(&destroyed);
    auto* other = new Probe(&destroyed);
    std::atomic<bool> inside{false}, go{false};
    int touched = 0;
    waiter->onUpdate = [&](Probe* self) {
        if (inside)
            return;
        inside = true;
        gui.widgetLock.unlock();
        while (!go)
            sf::sleep(sf::milliseconds(1));
        gui.widgetLock.lock();
        self->placed += 1;  // the widget must still be alive here
        touched = 1;
    };
    std::atomic<int> otherRan{0};
    other->onUpdate = [&](Probe*) { ++otherRan; };
    outer->AddGuiElement("waiter", waiter);
    outer->AddGuiElement("other", other);
    gui.AddGuiDivider("outer", outer);

    gui.Enable(false);
    ASSERT_TRUE(tk_test::waitFor([&] { return inside.load(); }));
    {
        sf::Lock lock(gui.widgetLock);
        std::vector<std::unique_ptr<GuiDivider>> extra;
        // Growing the list under a waiting pass must not move it under the pass.
        for (int i = 0; i < 40; ++i) {
            extra.emplace_back(new GuiDivider(&gui, 0, 0, GuiElement::Absolute));
            gui.AddGuiDivider("extra" + std::to_string(i), extra.back().get());
        }
        for (int i = 0; i < 40; ++i)
            gui.RemoveGuiDivider("extra" + std::to_string(i));
        outer->RemoveGuiElement("waiter");
        outer->RemoveGuiElement("other");
        EXPECT_EQ(destroyed, 0);  // the pass is inside both the waiter and its container
        gui.ClearGuiDividers();
        EXPECT_EQ(destroyed, 0);
        go = true;
    }
    ASSERT_TRUE(tk_test::waitFor([&] { return destroyed == 3; }));
    gui.Disable(false);
    EXPECT_EQ(touched, 1);
    EXPECT_EQ(otherRan, 0);  // removed before the pass reached it
}

// --------------------------------------------------------------- ClickButton

namespace {
struct Runs {
    std::atomic<int> started{0}, finished{0}, inFlight{0}, maxInFlight{0};
    std::atomic<bool> release{false};
    std::thread::id thread;
};
void slowRun(Runs* r) {
    ++r->started;
    r->thread = std::this_thread::get_id();
    int now = ++r->inFlight;
    int seen = r->maxInFlight;
    while (now > seen && !r->maxInFlight.compare_exchange_weak(seen, now)) {
    }
    while (!r->release)
        sf::sleep(sf::milliseconds(1));
    --r->inFlight;
    ++r->finished;
}
}  // namespace

namespace {
// A callback that works a while, so that two runs at once would overlap.
void work(Runs* r) {
    ++r->started;
    r->thread = std::this_thread::get_id();
    int now = ++r->inFlight;
    int seen = r->maxInFlight;
    while (now > seen && !r->maxInFlight.compare_exchange_weak(seen, now)) {
    }
    sf::sleep(sf::milliseconds(40));
    --r->inFlight;
    ++r->finished;
}
}  // namespace

// A click during a run is remembered and runs after it on the button's
// thread: the caller never waits, and no two runs overlap.
TEST(ClickButton, ClicksRunOneAfterTheOtherOnTheButtonsThread) {
    Runs runs;
    ClickButton b(nullptr, 0, 0, Callback(&work, &runs), GuiElement::Absolute);
    const auto start = std::chrono::steady_clock::now();
    b.Click();
    b.Click();
    b.Click();
    const auto clicking = std::chrono::steady_clock::now() - start;
    EXPECT_LT(clicking, std::chrono::milliseconds(40)) << "a click waited for a run";
    ASSERT_TRUE(tk_test::waitFor([&] { return runs.finished == 3; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
    EXPECT_EQ(runs.maxInFlight, 1);
    EXPECT_NE(runs.thread, std::this_thread::get_id());
    ASSERT_TRUE(tk_test::waitFor([&] { return !b.Running(); }));
    // Idle again, the next click starts a new run.
    b.Click();
    EXPECT_TRUE(tk_test::waitFor([&] { return runs.finished == 4; }));
}

// Clicks still waiting behind a run when the GUI is disabled are dropped;
// one made after Disable runs.
TEST(ClickButton, DisableDropsTheClicksStillWaiting) {
    GUI gui(nullptr, nullptr);
    Runs runs;
    ClickButton b(&gui, 0, 0, Callback(&slowRun, &runs), GuiElement::Absolute);
    b.Click();
    b.Click();
    b.Click();
    ASSERT_TRUE(tk_test::waitFor([&] { return runs.started == 1; }));
    gui.Disable(false);
    runs.release = true;
    ASSERT_TRUE(tk_test::waitFor([&] { return !b.Running(); }));
    EXPECT_EQ(runs.finished, 1);
    b.Click();
    EXPECT_TRUE(tk_test::waitFor([&] { return runs.finished == 2; }));
    EXPECT_EQ(runs.started, 2);
}

// A button taken out of the menu, alone or with its page, while its callback
// runs: the clicks remembered behind that run are dropped, as Disable drops
// them, and the run under way ends as it would.
TEST(ClickButton, ATakenOutButtonDropsTheClicksStillWaiting) {
    const std::vector<std::pair<const char*, std::function<void(GUI&, GuiDivider*&)>>> ways = {
        {"the button removed", [](GUI&, GuiDivider*& page) { page->RemoveGuiElement("b"); }},
        {"its page cleared", [](GUI&, GuiDivider*& page) { page->ClearGuiElements(); }},
        {"its page removed", [](GUI& gui, GuiDivider*&) { gui.RemoveGuiDivider("main"); }},
        {"every page cleared",
         [](GUI& gui, GuiDivider*& page) {
             gui.ClearGuiDividers();
             page = nullptr;
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.first);
        Quiet quiet;
        Runs runs;
        GUI gui(nullptr, nullptr);
        GuiDivider* page = new GuiDivider(&gui, 0, 0, GuiElement::Absolute);
        auto* b = new ClickButton(&gui, 0, 0, Callback(&slowRun, &runs), GuiElement::Absolute);
        page->AddGuiElement("b", b);
        gui.AddGuiDivider("main", page);
        b->Click();
        b->Click();
        b->Click();
        ASSERT_TRUE(tk_test::waitFor([&] { return runs.started == 1; }));
        {
            sf::Lock lock(gui.widgetLock);
            way.second(gui, page);
        }
        runs.release = true;
        // A retired button stays until a pass or Disable deletes it: no GUI
        // is enabled here, so it is still there to ask.
        ASSERT_TRUE(tk_test::waitFor([&] { return !b->Running(); }));
        EXPECT_EQ(runs.finished, 1);
        EXPECT_EQ(runs.started, 1);
        const bool retired = std::string(way.first) == "the button removed" ||
                             std::string(way.first) == "its page cleared";
        if (!retired)
            delete b;
        delete page;
    }
}

// Disable wakes the update thread from its rest: with a rest of an hour it
// still returns at once.
TEST(GUI, DisableWakesTheRestingUpdateThread) {
    tk_test::Watchdog watchdog(30, "Disable waited for the update thread's rest");
    Quiet quiet;
    GUI gui(nullptr, nullptr);
    GuiDivider divider(&gui, 0, 0, GuiElement::Absolute);
    Probe probe;
    divider.AddGuiElement("probe", &probe);
    gui.AddGuiDivider("main", &divider);
    gui.passRest = std::chrono::hours(1);
    gui.Enable(false);
    ASSERT_TRUE(tk_test::waitFor([&] { return underLock(gui, [&] { return probe.updates.load(); }) >= 1; }));
    gui.Disable(false);
    EXPECT_FALSE(gui.enabled);
}

// An idle GUI passes once per rest of 25 ms, never sooner: the gaps between
// its passes are counted on the clock, which a slow machine only lengthens.
TEST(GUI, AnIdleUpdateThreadRests25msBetweenPasses) {
    Quiet quiet;
    GUI gui(nullptr, nullptr);
    EXPECT_EQ(gui.passRest, std::chrono::milliseconds(25));
    GuiDivider divider(&gui, 0, 0, GuiElement::Absolute);
    std::vector<std::chrono::steady_clock::time_point> at;
    Probe probe;
    probe.onUpdate = [&](Probe*) { at.push_back(std::chrono::steady_clock::now()); };
    divider.AddGuiElement("probe", &probe);
    gui.AddGuiDivider("main", &divider);
    gui.Enable(false);
    ASSERT_TRUE(tk_test::waitFor([&] { return underLock(gui, [&] { return at.size(); }) >= 12; }));
    gui.Disable(false);
    for (std::size_t i = 1; i < at.size(); ++i)
        EXPECT_GE(at[i] - at[i - 1], std::chrono::microseconds(24500)) << "pass " << i;
}

namespace {
// Clicks a button from inside an update pass, as a taken-in click does.
// Asked to, it makes a pass long, so that two Disables meet while the
// update thread is still in it.
struct PassClicker : GuiElement {
    void Update(sf::RenderWindow*, GuiElement*) override {
        if (armed > 0) {
            --armed;
            button->Click();
            ++clicked;
        }
        if (slow.exchange(false)) {
            inSlowPass = true;
            sf::sleep(sf::milliseconds(300));
            inSlowPass = false;
        }
    }
    ClickButton* button = nullptr;
    std::atomic<int> armed{0}, clicked{0};
    std::atomic<bool> slow{false}, inSlowPass{false};
};
// A "Quit" callback: some work, then the GUI put away.
struct Quitter {
    GUI* gui = nullptr;
    std::atomic<int> runs{0}, disabled{0};
    std::atomic<bool> go{false};
};
void workThenDisable(Quitter* q) {
    ++q->runs;
    while (!q->go)
        sf::sleep(sf::milliseconds(1));
    q->gui->Disable(false);
    ++q->disabled;
}
}  // namespace

// A button whose callback disables the GUI, clicked again by a pass while
// its run works: nothing waits for anything that waits back, the program
// may disable at the same moment, and the second click, overtaken by the
// Disable, never runs.
TEST(ClickButton, ASecondClickOnAButtonThatDisablesTheGuiIsDropped) {
    tk_test::Watchdog watchdog(60, "a double click on a disabling button froze the GUI");
    GUI gui(nullptr, nullptr);
    GuiDivider divider(&gui, 0, 0, GuiElement::Absolute);
    Quitter q;
    q.gui = &gui;
    ClickButton button(&gui, 0, 0, Callback(&workThenDisable, &q), GuiElement::Absolute);
    PassClicker clicker;
    clicker.button = &button;
    divider.AddGuiElement("clicker", &clicker);
    gui.AddGuiDivider("main", &divider);
    for (const bool programToo : {false, true}) {
        SCOPED_TRACE(programToo ? "the program disables too" : "the callback alone disables");
        q.runs = 0;
        q.disabled = 0;
        q.go = false;
        clicker.clicked = 0;
        gui.Enable(false);
        clicker.armed = 1;
        ASSERT_TRUE(tk_test::waitFor([&] { return q.runs == 1; }));
        clicker.armed = 1;
        ASSERT_TRUE(tk_test::waitFor([&] { return clicker.clicked == 2; }));
        std::thread program;
        if (programToo) {
            clicker.slow = true;
            ASSERT_TRUE(tk_test::waitFor([&] { return clicker.inSlowPass.load(); }));
            program = std::thread([&] { gui.Disable(false); });
        }
        q.go = true;
        if (programToo)
            program.join();
        ASSERT_TRUE(tk_test::waitFor([&] { return q.disabled == 1; }));
        ASSERT_TRUE(tk_test::waitFor([&] { return !button.Running(); }));
        EXPECT_FALSE(gui.enabled);
        EXPECT_EQ(q.runs, 1);
    }
}

TEST(ClickButton, DestructionWaitsForARunningCallback) {
    Runs runs;
    auto* b = new ClickButton(nullptr, 0, 0, Callback(&slowRun, &runs), GuiElement::Absolute);
    b->Click();
    ASSERT_TRUE(tk_test::waitFor([&] { return runs.started == 1; }));
    std::atomic<bool> gone{false};
    std::thread killer([&] {
        delete b;
        gone = true;
    });
    sf::sleep(sf::milliseconds(100));
    EXPECT_FALSE(gone.load());  // still waiting for the run
    runs.release = true;
    killer.join();
    EXPECT_TRUE(gone.load());
    EXPECT_EQ(runs.finished, 1);
}
