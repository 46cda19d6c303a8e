// The picture cursor and the system pointer as the X server shows it: the
// cursor image that the server puts under the pointer (XFixes), with the
// pointer moved over one window or another.
#include "window_helpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// After SFML: Xlib's macros (None) would clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

// What the pointer shows over a window's middle: "shown", "hidden" (an all
// transparent image), or why it could not be told.
std::string pointerOver(Display* d, sf::Window& window) {
    // A round trip on the windows' own connection: what they asked of the
    // server (a cursor for a window, a move) is done before it is looked at.
    sf::Mouse::getPosition();
    const Window w = window.getSystemHandle();
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable)
        return "window not on the screen";
    // Off every window first, so that the pointer enters this one afresh.
    XWarpPointer(d, 0, DefaultRootWindow(d), 0, 0, 0, 0, 0, 0);
    XWarpPointer(d, 0, w, 0, 0, 0, 0, a.width / 2, a.height / 2);
    XSync(d, False);
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rootX, &rootY, &x, &y, &buttons);
    if (child != w)
        return "pointer not over the window";
    XFixesCursorImage* image = XFixesGetCursorImage(d);
    if (image == nullptr)
        return "no cursor image";
    bool shown = false;
    for (int i = 0; i < image->width * image->height; ++i)
        shown = shown || (image->pixels[i] >> 24 & 0xff) != 0;
    XFree(image);
    return shown ? "shown" : "hidden";
}

}  // namespace

// The cursor hides the system pointer in the window it is given, for good:
// neither a null window afterwards nor the cursor's end shows it again
// there. Another window keeps its pointer.
TEST(GameMouse, HidesTheSystemPointerInItsWindowOnly) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    int event = 0, error = 0;
    ASSERT_TRUE(XFixesQueryExtension(d, &event, &error)) << "the X server cannot show its cursor image";

    const auto style = sf::Style::Titlebar | sf::Style::Close;
    sf::RenderWindow given(sf::VideoMode(200, 150), "given", style);
    sf::RenderWindow other(sf::VideoMode(200, 150), "other", style);
    // Side by side, clear of the screen's corner where the pointer rests.
    given.setPosition({100, 100});
    other.setPosition({400, 100});
    std::optional<GameMouse> cursor(std::in_place);

    enum Act { Nothing, GiveWindow, GiveNull, EndCursor };
    const struct {
        const char* when;
        Act act;
        const char* overGiven;
        const char* overOther;
    } rows[] = {
        {"before SetWindow", Nothing, "shown", "shown"},
        {"after SetWindow(window)", GiveWindow, "hidden", "shown"},
        {"after a later SetWindow(nullptr)", GiveNull, "hidden", "shown"},
        {"after SetWindow(window) again", GiveWindow, "hidden", "shown"},
        {"after the cursor, still holding the window, is destroyed", EndCursor, "hidden", "shown"},
    };
    for (const auto& row : rows) {
        switch (row.act) {
        case Nothing: break;
        case GiveWindow: cursor->SetWindow(&given); break;
        case GiveNull: cursor->SetWindow(nullptr); break;
        case EndCursor: cursor.reset(); break;
        }
        EXPECT_EQ(pointerOver(d, given), row.overGiven) << row.when << ", over the window given";
        EXPECT_EQ(pointerOver(d, other), row.overOther) << row.when << ", over a window never given";
    }
    XCloseDisplay(d);
}
