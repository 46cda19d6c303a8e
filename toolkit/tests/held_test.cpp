// The update thread's waits, seen through the GUI's wait hook instead of a
// clock: the rest between passes, and the 20 ms waits of a held press and of
// a drag. At each wait of a press or a drag the update thread stops in the
// hook while the test plays the user's or the program's next act (the pointer
// moved, the button let go, a program's call under widgetLock), so every step
// is counted and nothing depends on how fast the machine is.
#include "CheckBox.h"
#include "DragableButton.h"
#include "GUI.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct PassCount : GuiElement {
    void Update(sf::RenderWindow*, GuiElement*) override { ++passes; }
    int passes = 0;
};

// Whether another thread takes widgetLock within 20 s. The helper thread is
// kept, to be joined once the lock is surely free.
bool lockFree(GUI& gui, std::vector<std::thread>& helpers) {
    auto taken = std::make_shared<std::atomic<bool>>(false);
    helpers.emplace_back([&gui, taken] {
        sf::Lock lock(gui.widgetLock);
        *taken = true;
    });
    return tk_test::waitFor([&] { return taken->load(); }, nullptr, 20.0);
}

// Each pass is followed by one rest of 25 ms, asked with widgetLock let go.
TEST(Waits, EachPassRests25msWithTheLockLetGo) {
    GUI gui(nullptr, nullptr);
    GuiDivider divider(&gui, 0, 0, GuiElement::Absolute);
    PassCount count;
    divider.AddGuiElement("count", &count);
    gui.AddGuiDivider("main", &divider);
    std::vector<sf::Time> lengths;
    std::vector<int> passesAtRest;
    std::vector<bool> free;
    std::vector<GUI::Wait> others;
    std::mutex seen;  // the records: written by the update thread during its rests
    std::vector<std::thread> helpers;
    gui.waitHook = [&](GUI::Wait what, sf::Time length) {
        const bool checkLock = free.size() < 3;
        const bool isFree = checkLock && lockFree(gui, helpers);
        sf::sleep(sf::milliseconds(1));
        std::lock_guard<std::mutex> lock(seen);
        if (what != GUI::Wait::Rest) {
            others.push_back(what);
            return;
        }
        lengths.push_back(length);
        passesAtRest.push_back(count.passes);
        if (checkLock)
            free.push_back(isFree);
    };
    gui.Enable(false);
    const bool tenRests = tk_test::waitFor(
        [&] {
            std::lock_guard<std::mutex> lock(seen);
            return passesAtRest.size() >= 10;
        },
        nullptr, 90.0);
    gui.Disable(false);
    for (std::thread& helper : helpers)
        helper.join();
    ASSERT_TRUE(tenRests);
    EXPECT_TRUE(others.empty());
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        EXPECT_EQ(lengths[i], sf::milliseconds(25)) << "rest " << i;
        EXPECT_EQ(passesAtRest[i], static_cast<int>(i) + 1) << "one rest after each pass";
    }
    for (std::size_t i = 0; i < free.size(); ++i)
        EXPECT_TRUE(free[i]) << "widgetLock held during rest " << i;
}

// One act of the script, played while the update thread waits in a press
// or a drag. Moves go through each point in turn before the wait ends.
struct Act {
    enum Kind { Stay, Move, Release, Call } kind;
    std::vector<sf::Vector2i> path;
    std::function<void()> call;
};
Act stay() { return {Act::Stay, {}, nullptr}; }
Act move(std::vector<sf::Vector2i> path) { return {Act::Move, std::move(path), nullptr}; }
Act release() { return {Act::Release, {}, nullptr}; }
Act call(std::function<void()> f) { return {Act::Call, {}, std::move(f)}; }

std::string at(sf::Vector2f p) {
    std::ostringstream out;
    out << "(" << p.x << "," << p.y << ")";
    return out.str();
}

// A window and a GUI without an event queue, so that a press is waited out
// in 20 ms steps (a drag always is).
class Held : public ::testing::Test {
protected:
    sf::RenderWindow window{sf::VideoMode(480, 360), "held", sf::Style::Titlebar};
    GUI gui{&window, nullptr};
    std::string handlePic, boxPic;
    GuiDivider* form = nullptr;

    std::mutex m;
    std::condition_variable cv;
    bool parked = false;  // the update thread waits in the hook for the test
    std::vector<GUI::Wait> kinds;
    std::vector<sf::Time> lengths;

    void SetUp() override {
        handlePic = tk_test::makePicture("handle.png", 90, 24, sf::Color(235, 150, 50));
        boxPic = tk_test::makePicture("box.png", 24, 24, sf::Color::White);
        gui.waitHook = [this](GUI::Wait what, sf::Time length) {
            if (what == GUI::Wait::Rest) {
                sf::sleep(length);
                return;
            }
            std::unique_lock<std::mutex> lock(m);
            kinds.push_back(what);
            lengths.push_back(length);
            parked = true;
            cv.notify_all();
            // Bounded, so that a test that gave up leaves nothing hanging.
            cv.wait_for(lock, std::chrono::seconds(60), [this] { return !parked; });
        };
    }
    void TearDown() override {
        tk_test::xdotool({"mouseup", "1"});
        unpark();
        clear();
    }

    // The GUI disabled, its container and widgets gone.
    void clear() {
        gui.Disable(false);
        if (form != nullptr)
            form->ClearGuiElements();
        gui.ClearGuiDividers();
        form = nullptr;
    }
    // A new container "form" at (0, 0), the GUI disabled.
    void fresh() {
        clear();
        form = new GuiDivider(&gui, 0, 0, GuiElement::Absolute);
        gui.AddGuiDivider("form", form);
    }

    void frame() {
        sf::Event e;
        while (window.pollEvent(e)) {
        }
        window.clear();
        gui.Draw();
        window.display();
    }
    bool waitFor(const std::function<bool()>& done, double seconds = 30.0) {
        return tk_test::waitFor(
            [&] {
                sf::Lock lock(gui.widgetLock);
                return done();
            },
            [&] { frame(); }, seconds);
    }
    bool isParked() {
        std::lock_guard<std::mutex> lock(m);
        return parked;
    }
    void unpark() {
        std::lock_guard<std::mutex> lock(m);
        parked = false;
        cv.notify_all();
    }
    std::size_t waitsSeen() {
        std::lock_guard<std::mutex> lock(m);
        return kinds.size();
    }
    void pointTo(sf::Vector2i p) {
        ASSERT_TRUE(tk_test::waitFor([&] { return sf::Mouse::getPosition(window) == p; },
                                     [&] {
                                         sf::Mouse::setPosition(p, window);
                                         frame();
                                     }));
    }
    void play(const Act& act) {
        switch (act.kind) {
        case Act::Stay:
            break;
        case Act::Move:
            for (sf::Vector2i p : act.path)
                pointTo(p);
            break;
        case Act::Release:
            ASSERT_TRUE(tk_test::xdotool({"mouseup", "1"}));
            ASSERT_TRUE(tk_test::waitFor([] { return !sf::Mouse::isButtonPressed(sf::Mouse::Left); },
                                         [&] { frame(); }));
            break;
        case Act::Call: {
            sf::Lock lock(gui.widgetLock);
            act.call();
            break;
        }
        }
    }

    // Presses at `from`, then at each wait of the press or drag compares
    // look() with the next expected look and plays the next act. Once the
    // acts are played, two more passes must come with no further wait.
    void run(sf::Vector2i from, const std::vector<Act>& acts, const std::vector<std::string>& looks,
             GUI::Wait kind, PassCount& count, const std::function<std::string()>& look) {
        {
            std::lock_guard<std::mutex> lock(m);
            kinds.clear();
            lengths.clear();
        }
        pointTo(from);
        ASSERT_TRUE(tk_test::xdotool({"mousedown", "1"}));
        for (std::size_t i = 0; i < acts.size(); ++i) {
            SCOPED_TRACE("wait " + std::to_string(i + 1));
            ASSERT_TRUE(tk_test::waitFor([&] { return isParked(); }, [&] { frame(); }))
                << "no wait came";
            {
                sf::Lock lock(gui.widgetLock);
                EXPECT_EQ(look(), looks[i]);
            }
            play(acts[i]);
            unpark();
        }
        // The press or drag has ended: the passes go on, and any further
        // wait is let go at once and counted.
        int passes = 0;
        {
            sf::Lock lock(gui.widgetLock);
            passes = count.passes;
        }
        const bool goesOn = tk_test::waitFor(
            [&] {
                sf::Lock lock(gui.widgetLock);
                return count.passes >= passes + 2;
            },
            [&] {
                if (isParked())
                    unpark();
                frame();
            });
        EXPECT_TRUE(goesOn) << "the passes did not go on";
        std::lock_guard<std::mutex> lock(m);
        EXPECT_EQ(kinds.size(), acts.size()) << "waits asked, one a step";
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            EXPECT_EQ(kinds[i], kind) << "wait " << i + 1;
            EXPECT_EQ(lengths[i], sf::milliseconds(20)) << "wait " << i + 1;
        }
        if (looks.size() > acts.size()) {
            sf::Lock widgets(gui.widgetLock);
            EXPECT_EQ(look(), looks.back()) << "after the release";
        }
    }
};

// The drag, a wait of 20 ms after each step: each step puts the button at
// the pointer less the grab offset of the press (the movement since the
// last step in one step), the container following by the button's own step,
// and a release ends the drag at the next test of the button, with no step
// after it. Programs' calls between two steps meet the next step.
TEST_F(Held, DragStepsAndProgramCalls) {
    struct Row {
        const char* what;
        bool follow;
        // Given the button and its container.
        std::function<std::vector<Act>(DragableButton*, GuiDivider*)> acts;
        // The button and the container at each wait, then after the drag.
        std::vector<std::string> looks;
    };
    const std::vector<Row> rows = {
        {"the button follows the pointer, one step a wait", false,
         [](DragableButton*, GuiDivider*) {
             return std::vector<Act>{stay(), move({{350, 60}}), move({{200, 100}, {120, 200}}), release()};
         },
         {"(300,20) (0,0)", "(300,20) (0,0)", "(340,50) (0,0)", "(110,190) (0,0)", "(110,190) (0,0)"}},
        {"with divider follow the container takes the button's steps", true,
         [](DragableButton*, GuiDivider*) {
             return std::vector<Act>{move({{350, 60}}), move({{330, 40}}), release()};
         },
         {"(300,20) (0,0)", "(340,50) (40,30)", "(320,30) (20,10)", "(320,30) (20,10)"}},
        {"SetPosition between two steps: the next step goes back under the pointer, the container by that step",
         true,
         [](DragableButton* b, GuiDivider*) {
             return std::vector<Act>{move({{350, 60}}), call([b] { b->SetPosition(100, 100, GuiElement::Absolute); }),
                                     move({{360, 70}}), release()};
         },
         {"(300,20) (0,0)", "(340,50) (40,30)", "(340,50) (280,-20)", "(350,60) (290,-10)",
          "(350,60) (290,-10)"}},
        {"Reset between two steps: the next step takes both back under the pointer", true,
         [](DragableButton* b, GuiDivider* d) {
             return std::vector<Act>{move({{350, 60}}), call([b, d] { b->Reset(d); }), release()};
         },
         {"(300,20) (0,0)", "(340,50) (40,30)", "(340,50) (40,30)", "(340,50) (40,30)"}},
        {"divider follow switched on during the drag: later steps take the container", false,
         [](DragableButton* b, GuiDivider*) {
             return std::vector<Act>{move({{350, 60}}), call([b] { b->SetDividerFollow(true); }),
                                     move({{360, 80}}), release()};
         },
         {"(300,20) (0,0)", "(340,50) (0,0)", "(340,50) (0,0)", "(350,70) (10,20)", "(350,70) (10,20)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fresh();
        DragableButton* handle = new DragableButton(&gui, 300, 20);
        handle->SetGraphic(handlePic);
        handle->SetDividerFollow(row.follow);
        PassCount* count = new PassCount();
        form->AddGuiElement("handle", handle);
        form->AddGuiElement("count", count);
        gui.Enable(false);
        GuiDivider* container = form;
        run({310, 30}, row.acts(handle, container), row.looks, GUI::Wait::Drag, *count,
            [&] { return at(handle->GetPosition()) + " " + at(form->GetPosition()); });
        sf::Lock lock(gui.widgetLock);
        EXPECT_FALSE(handle->HasInput());
    }
}

// A press on a check box is waited out in 20 ms steps; the click counts on
// a release over the box and inverts the state it finds then, also one that
// the program set during the press; a press that leaves the box counts not.
TEST_F(Held, CheckBoxPressAndTheProgramsState) {
    struct Row {
        const char* what;
        std::vector<Act> acts;  // given the box through `box`
        std::vector<std::string> looks;
    };
    CheckBox* box = nullptr;
    const auto setChecked = [&box] { box->Checked() = true; };
    const std::vector<Row> rows = {
        {"a click, the release seen at the next test", {stay(), release()}, {"off", "off", "on"}},
        {"checked by the program during the press, then released over the box",
         {call(setChecked), release()},
         {"off", "on", "off"}},
        {"checked by the program during the press, then the pointer leaves the box",
         {call(setChecked), move({{200, 200}})},
         {"off", "on", "on"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        tk_test::xdotool({"mouseup", "1"});
        fresh();
        box = new CheckBox(&gui, 100, 100, GuiElement::Absolute);
        box->SetGraphic(boxPic);
        PassCount* count = new PassCount();
        form->AddGuiElement("box", box);
        form->AddGuiElement("count", count);
        gui.Enable(false);
        run({110, 110}, row.acts, row.looks, GUI::Wait::Press, *count,
            [&] { return std::string(box->Checked() ? "on" : "off"); });
    }
}

}  // namespace
