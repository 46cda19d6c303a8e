// The menu's buttons as the launcher's own main builds them for a test: click
// buttons that tell the test when the update thread reaches one and when one
// is destroyed.
#pragma once

#include <functional>

#include "ClickButton.h"

struct MenuButton : ClickButton {
    using ClickButton::ClickButton;
    ~MenuButton() override {
        if (destroying)
            destroying(*this);
    }
    void Update(sf::RenderWindow* window, GuiElement* parent) override {
        if (updating)
            updating(*this);
        ClickButton::Update(window, parent);
    }
    GUI* owner() const { return gui; }

    // Set by the test before main runs.
    static inline std::function<void(MenuButton&)> updating, destroying;
};
