// A click button destroyed while its callback runs, by its own destructor
// (not the GUI's removal): the run under way ends, and none of the clicks
// remembered behind it runs. Needs no display.
#include "ClickButton.h"
#include "GUI.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

struct Runs {
    std::atomic<int> started{0}, finished{0};
    std::atomic<bool> go{false};
};

// Works until let go.
void held(Runs* r) {
    ++r->started;
    while (!r->go)
        sf::sleep(sf::milliseconds(1));
    ++r->finished;
}

}  // namespace

TEST(ClickButton, DestroyedDuringItsRunRunsNoneOfTheClicksBehindIt) {
    struct Row {
        const char* what;
        bool withGui;
        int clicks;  // made before the destruction, the first of them running
    } rows[] = {
        {"one click waiting, no GUI", false, 2},
        {"three clicks waiting, no GUI", false, 4},
        {"two clicks waiting, on a GUI", true, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<GUI> gui(row.withGui ? new GUI(nullptr, nullptr) : nullptr);
        Runs runs;
        auto* button = new ClickButton(gui.get(), 0, 0, Callback(&held, &runs), GuiElement::Absolute);
        for (int i = 0; i < row.clicks; ++i)
            button->Click();
        ASSERT_TRUE(tk_test::waitFor([&] { return runs.started == 1; }));
        ASSERT_EQ(button->WaitingClicks(), row.clicks - 1);
        // The destructor waits for the run under way; let the run go once
        // the destructor has dropped what waits behind it.
        std::thread destroyer([&] { delete button; });
        EXPECT_TRUE(tk_test::waitFor([&] { return button->WaitingClicks() == 0; }, nullptr, 10.0))
            << "the destructor kept the clicks behind the run";
        runs.go = true;
        destroyer.join();
        EXPECT_EQ(runs.finished, 1);
        EXPECT_EQ(runs.started, 1) << "a click remembered behind the run ran";
    }
}
