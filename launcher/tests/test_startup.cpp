// The launcher's own start-up and shutdown, run through its main: the first
// menu it shows is looked at whole, as the screen shows it, and again once a
// game has come back. What the menu must be (window, background, each
// button's place and picture) is written here, apart from the program's own
// table, so that a wrong number there shows. The close box's end is read
// from standard output and from the buttons' last moments.
#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Launch.h"
#include "menu_button.h"
#include "menu_rig.h"
#include "window_helpers.h"

#include <X11/Xutil.h>

int LauncherMain(const MenuSeams& seams);

namespace {

// --- What the menu is ---

constexpr unsigned kWidth = 800, kHeight = 600;
const char* const kBackground = "Resources/Graphics/background.png";

struct Place {
    const char* key;
    int x, y;  // top-left corner of the picture in the window
    const char* picture;
};

const Place kButtons[] = {
    {"maze", 30, 60, "Resources/Graphics/hedgewander.png"},
    {"slide", 230, 60, "Resources/Graphics/tessmark.png"},
    {"tobbin", 430, 60, "Resources/Graphics/tobbin.png"},
    {"rallix", 630, 60, "Resources/Graphics/rallix war.png"},
    {"space", 125, 335, "Resources/Graphics/corvahl.png"},
    {"zudad", 325, 335, "Resources/Graphics/zudad.png"},
    {"shoot", 525, 335, "Resources/Graphics/shooter.png"},
};

// Title bar, resize handle and close box, as the window manager is told
// (Motif hints: what the window may do, and what it is framed with).
constexpr long kMwmFuncResize = 1 << 1, kMwmFuncMove = 1 << 2, kMwmFuncMinimize = 1 << 3,
               kMwmFuncMaximize = 1 << 4, kMwmFuncClose = 1 << 5;
constexpr long kMwmDecorBorder = 1 << 1, kMwmDecorResizeH = 1 << 2, kMwmDecorTitle = 1 << 3,
               kMwmDecorMenu = 1 << 4, kMwmDecorMinimize = 1 << 5, kMwmDecorMaximize = 1 << 6;
constexpr long kFunctions = kMwmFuncResize | kMwmFuncMove | kMwmFuncMinimize | kMwmFuncMaximize | kMwmFuncClose;
constexpr long kDecorations = kMwmDecorBorder | kMwmDecorResizeH | kMwmDecorTitle | kMwmDecorMenu |
                              kMwmDecorMinimize | kMwmDecorMaximize;

// --- What the screen shows ---

struct Look {
    Window window = 0;
    int shownWindows = 0;  // top-level windows on the screen
    std::string title;
    int width = 0, height = 0;
    long functions = -1, decorations = -1;  // -1: no hints
    bool fixedSize = false;                 // a maximum size is set
    bool closeBox = false;                  // the window takes the close box's request
    sf::Image picture;
};

long motifHint(Display* d, Window w, int index) {
    const Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(d, w, motif, 0, 5, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && format == 32 && count > static_cast<unsigned long>(index))
        value = reinterpret_cast<long*>(data)[index];
    if (data != nullptr)
        XFree(data);
    return value;
}

sf::Image windowPicture(Display* d, Window w, int width, int height) {
    sf::Image picture;
    XImage* image = XGetImage(d, w, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;
    picture.create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            picture.setPixel(x, y, sf::Color((p & image->red_mask) >> 16, (p & image->green_mask) >> 8,
                                             p & image->blue_mask));
        }
    XDestroyImage(image);
    return picture;
}

// The program's window as the X server has it (its picture too, when
// asked): called on the window's thread, right after a frame is displayed.
Look lookAtScreen(bool withPicture = true) {
    // A round trip on the program's own connection: what it sent to show
    // the frame has been done by the server.
    sf::Mouse::getPosition();
    Look look;
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
        return look;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
            ++look.shownWindows;
            look.window = children[i];
            look.width = a.width;
            look.height = a.height;
        }
    }
    if (children != nullptr)
        XFree(children);
    if (look.window != 0) {
        char* name = nullptr;
        if (XFetchName(d, look.window, &name) && name != nullptr) {
            look.title = name;
            XFree(name);
        }
        look.functions = motifHint(d, look.window, 1);
        look.decorations = motifHint(d, look.window, 2);
        XSizeHints hints{};
        long supplied = 0;
        look.fixedSize = XGetWMNormalHints(d, look.window, &hints, &supplied) && (hints.flags & PMaxSize);
        Atom* protocols = nullptr;
        int n = 0;
        const Atom closeRequest = XInternAtom(d, "WM_DELETE_WINDOW", False);
        if (XGetWMProtocols(d, look.window, &protocols, &n)) {
            for (int i = 0; i < n; ++i)
                look.closeBox = look.closeBox || protocols[i] == closeRequest;
            XFree(protocols);
        }
        if (withPicture)
            look.picture = windowPicture(d, look.window, look.width, look.height);
    }
    XCloseDisplay(d);
    return look;
}

void expectMenuWindow(const Look& look, const char* title) {
    EXPECT_EQ(look.shownWindows, 1);
    EXPECT_EQ(look.title, title);
    EXPECT_EQ(look.width, int(kWidth));
    EXPECT_EQ(look.height, int(kHeight));
    EXPECT_EQ(look.functions, kFunctions) << "what the window may do: resized, moved, closed...";
    EXPECT_EQ(look.decorations, kDecorations) << "its frame: title bar, resize handle...";
    EXPECT_FALSE(look.fixedSize) << "the window cannot be resized";
    EXPECT_TRUE(look.closeBox);
}

// --- Pictures got, references and differences ---

bool updating() {
    const char* v = std::getenv("BC_UPDATE_SCENES");
    return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
}

void makeDirs(const std::string& path) {
    for (std::size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0755);
}

// Writes the picture got and a difference picture (what agrees greyed,
// what differs red) and says where they are.
std::string keepMismatch(const std::string& name, const sf::Image& got, const sf::Image& want,
                         const std::vector<bool>& differs) {
    makeDirs(BC_SCENE_OUT);
    const std::string gotPath = std::string(BC_SCENE_OUT) + "/" + name + ".got.png";
    const std::string diffPath = std::string(BC_SCENE_OUT) + "/" + name + ".diff.png";
    got.saveToFile(gotPath);
    if (!differs.empty()) {
        sf::Image diff;
        diff.create(want.getSize().x, want.getSize().y);
        for (unsigned y = 0; y < want.getSize().y; ++y)
            for (unsigned x = 0; x < want.getSize().x; ++x) {
                const sf::Color c = want.getPixel(x, y);
                const auto grey = static_cast<sf::Uint8>((c.r + c.g + c.b) / 9);
                diff.setPixel(x, y, differs[y * want.getSize().x + x] ? sf::Color::Red : sf::Color(grey, grey, grey));
            }
        diff.saveToFile(diffPath);
        return "\n  got:  " + gotPath + "\n  diff: " + diffPath;
    }
    return "\n  got:  " + gotPath;
}

// Compares two pictures pixel by pixel, each channel within `tolerance`.
// Returns the differing pixels' flags; empty when the sizes differ.
std::vector<bool> differing(const sf::Image& got, const sf::Image& want, int tolerance, long& count) {
    count = 0;
    if (got.getSize() != want.getSize())
        return {};
    std::vector<bool> differs(want.getSize().x * want.getSize().y);
    for (unsigned y = 0; y < want.getSize().y; ++y)
        for (unsigned x = 0; x < want.getSize().x; ++x) {
            const sf::Color a = got.getPixel(x, y), b = want.getPixel(x, y);
            if (std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance || std::abs(a.b - b.b) > tolerance) {
                differs[y * want.getSize().x + x] = true;
                ++count;
            }
        }
    return differs;
}

// The whole picture against the reference kept with the tests, pixel for
// pixel; BC_UPDATE_SCENES=1 writes the reference instead.
void checkReference(const std::string& name, const sf::Image& got) {
    const std::string ref = std::string(BC_SCENE_REFS) + "/" + name + ".png";
    sf::Image want;
    const bool have = want.loadFromFile(ref);
    long count = 0;
    const std::vector<bool> differs = have ? differing(got, want, 0, count) : std::vector<bool>();
    if (updating()) {
        if (!have || differs.empty() || count > 0) {
            makeDirs(BC_SCENE_REFS);
            EXPECT_TRUE(got.saveToFile(ref)) << "cannot write " << ref;
        }
        return;
    }
    if (!have) {
        ADD_FAILURE() << "no reference " << ref << " (scripts/update-scenes writes it)"
                      << keepMismatch(name, got, got, {});
    } else if (differs.empty()) {
        ADD_FAILURE() << name << ": the window's picture is " << got.getSize().x << "x" << got.getSize().y
                      << ", the reference's " << want.getSize().x << "x" << want.getSize().y
                      << keepMismatch(name, got, want, {});
    } else if (count > 0) {
        ADD_FAILURE() << name << ": " << count << " pixels differ from " << ref << keepMismatch(name, got, want, differs);
    }
}

// --- The menu made from the pictures at their places ---

sf::Color over(sf::Color below, sf::Color c) {
    const auto mix = [&](int b, int o) { return static_cast<sf::Uint8>((o * c.a + b * (255 - c.a) + 127) / 255); };
    return sf::Color(mix(below.r, c.r), mix(below.g, c.g), mix(below.b, c.b));
}

void paint(sf::Image& target, const sf::Image& picture, int left, int top) {
    for (unsigned y = 0; y < picture.getSize().y; ++y)
        for (unsigned x = 0; x < picture.getSize().x; ++x) {
            const int tx = left + int(x), ty = top + int(y);
            if (tx >= 0 && ty >= 0 && tx < int(target.getSize().x) && ty < int(target.getSize().y))
                target.setPixel(tx, ty, over(target.getPixel(tx, ty), picture.getPixel(x, y)));
        }
}

// Black, the background at the corner, each button's picture at its place.
// Paths from the collection's root, the working directory main makes.
bool composeMenu(sf::Image& menu, std::string& missing) {
    menu.create(kWidth, kHeight, sf::Color::Black);
    sf::Image picture;
    if (!picture.loadFromFile(kBackground)) {
        missing = kBackground;
        return false;
    }
    paint(menu, picture, 0, 0);
    for (const Place& b : kButtons) {
        if (!picture.loadFromFile(b.picture)) {
            missing = b.picture;
            return false;
        }
        paint(menu, picture, b.x, b.y);
    }
    return true;
}

// The picture got against the menu composed from its parts; names the
// parts where it differs. Blending may round a unit either way.
void checkComposition(const std::string& name, const sf::Image& got) {
    sf::Image want;
    std::string missing;
    ASSERT_TRUE(composeMenu(want, missing)) << "cannot read " << missing;
    long count = 0;
    const std::vector<bool> differs = differing(got, want, 1, count);
    ASSERT_FALSE(differs.empty()) << name << ": the window's picture is " << got.getSize().x << "x"
                                  << got.getSize().y;
    if (count == 0)
        return;
    std::string where;
    for (const Place& b : kButtons) {
        long inside = 0;
        for (int y = b.y; y < b.y + 220 && y < int(kHeight); ++y)
            for (int x = b.x; x < b.x + 150 && x < int(kWidth); ++x)
                inside += differs[y * kWidth + x];
        if (inside > 0)
            where += std::string(" ") + b.key + "'s place (" + std::to_string(inside) + ")";
    }
    ADD_FAILURE() << name << ": " << count << " pixels differ from the background and buttons at their places;"
                  << (where.empty() ? " none on a button's place" : where) << keepMismatch(name + "-parts", got, want, differs);
}

}  // namespace

// main, from its first frame to the close box, with a game between: the
// first frame and the first after the game are looked at on the screen.
// The clicks and the close are sent from the menu's own steps, so each
// lands where it is meant to, whatever the machine's speed: one on a
// button before each first frame (nothing starts), one once the menu runs
// (its game starts), the close box once it runs again.
TEST(Startup, TheMenuAsMainShowsItAndAsItComesBackAfterAGame) {
    tk_test::Watchdog watchdog(120, "the launcher's main did not end");
    {
        // The pointer off the window: nothing is drawn as under it.
        Display* d = XOpenDisplay(nullptr);
        ASSERT_NE(d, nullptr);
        XWarpPointer(d, 0, DefaultRootWindow(d), 0, 0, 0, 0, 0, 0);
        XSync(d, False);
        XCloseDisplay(d);
    }
    const Place& clicked = kButtons[3];
    std::vector<Look> looks;
    std::vector<std::string> started;
    bool shownDuringGame = true;
    int enables = 0, frames = 0;
    bool clickSent = false, closeSent = false;

    MenuSeams seams;
    seams.run = [&](const LaunchEntry& entry) {
        started.push_back(entry.key);
        shownDuringGame = looks.empty() || launch_test::shown(looks.back().window);
    };
    seams.step = [&](MenuStep step) {
        if (step == MenuStep::FirstFrame) {
            // A click where a button is about to show counts for nothing.
            const Look look = lookAtScreen(false);
            EXPECT_NE(look.window, 0u) << "no window on the screen before the first frame";
            if (look.window != 0)
                launch_test::sendClick(look.window, sf::Vector2i(kButtons[0].x + 75, kButtons[0].y + 110));
        } else if (step == MenuStep::Enable) {
            // The first frame of a new window is on the screen.
            ++enables;
            looks.push_back(lookAtScreen());
            frames = 0;
        } else if (step == MenuStep::Frame && ++frames == 1 && !looks.empty()) {
            // The menu is enabled and running: a click, then, back from the game, the close box.
            if (looks.back().window == 0) {
                return;
            } else if (!clickSent) {
                clickSent = true;
                launch_test::sendClick(looks.back().window,
                                       sf::Vector2i(clicked.x + 75, clicked.y + 110));
            } else if (!closeSent && enables == 2) {
                closeSent = true;
                launch_test::sendCloseRequest(looks.back().window);
            }
        }
    };
    EXPECT_EQ(LauncherMain(seams), 0);

    EXPECT_EQ(started, std::vector<std::string>{clicked.key});
    EXPECT_FALSE(shownDuringGame) << "the menu showed while the game ran";
    ASSERT_EQ(looks.size(), 2u);
    {
        SCOPED_TRACE("the first frame");
        expectMenuWindow(looks[0], "Lanternhall");
        checkReference("menu", looks[0].picture);
        checkComposition("menu", looks[0].picture);
    }
    {
        SCOPED_TRACE("the first frame after the game");
        expectMenuWindow(looks[1], "Brightcourt");
        long count = 0;
        const std::vector<bool> differs = differing(looks[1].picture, looks[0].picture, 0, count);
        EXPECT_TRUE(!differs.empty() && count == 0)
            << count << " pixels differ from the first frame"
            << keepMismatch("menu-after-game", looks[1].picture, looks[0].picture, differs);
    }
}

namespace {

// Standard output sent to a file of its own until restored; what has been
// written so far can be read at any moment.
class StdoutToFile {
public:
    StdoutToFile() {
        char name[] = "/tmp/bc-stdout-XXXXXX";
        const int fd = mkstemp(name);
        path = name;
        flush();
        saved = dup(1);
        dup2(fd, 1);
        close(fd);
    }
    ~StdoutToFile() { restore(); }
    std::string text() const {
        flush();
        std::ifstream in(path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Standard output back where it was (a test's failures show again);
    // returns all that was written meanwhile.
    std::string restore() {
        if (saved < 0)
            return "";
        const std::string all = text();
        dup2(saved, 1);
        close(saved);
        saved = -1;
        unlink(path.c_str());
        return all;
    }

private:
    static void flush() {
        std::cout.flush();
        std::fflush(stdout);
    }
    std::string path;
    int saved = -1;
};

// Standard output at the menu's end: the GUI disabled before the widgets go,
// then the container's element store, the GUI's destructor around its own
// Disable, its texture store and its container store. "@" stands for the
// store's address.
const char* const kShutdownLines[] = {
    "Gui.Disable()",
    "~ResourceManager()", "Type: P10GuiElement", "Clearing resources from: @", "Return",
    "Gui::~Gui()", "Gui.Disable()", "return",
    "~ResourceManager()", "Type: N2sf7TextureE", "Clearing resources from: @", "Return",
    "~ResourceManager()", "Type: P10GuiDivider", "Clearing resources from: @", "Return",
};

// The update threads that have updated a button, and those of them that have
// ended: a mark made on the thread at its first update goes when the thread
// ends, before a join of it returns.
std::atomic<int> updateThreads{0}, updateThreadsEnded{0};
struct UpdateThreadMark {
    UpdateThreadMark() { ++updateThreads; }
    ~UpdateThreadMark() { ++updateThreadsEnded; }
};

}  // namespace

// The close box ends the program after the frame it came in: the update
// thread is stopped and joined before the first button is destroyed, and
// standard output holds the shutdown lines, each whole and in order, and
// nothing else.
TEST(Shutdown, TheCloseBoxStopsTheUpdateThreadFirstAndTheStoresSayTheirLines) {
    tk_test::Watchdog watchdog(120, "the launcher's main did not end after the close box");
    constexpr int kCloseFrame = 3;
    struct {
        bool seen = false, windowOpen = true;
        int updateThreads = 0, ended = 0;
        std::string printed;  // standard output so far
        const void *textures = nullptr, *dividers = nullptr;
        const GuiDivider* divider = nullptr;
    } first;  // at the first button's destruction
    int frames = 0, framesAfterClose = 0;
    bool closeSent = false;

    StdoutToFile out;
    MenuButton::updating = [](MenuButton&) {
        thread_local UpdateThreadMark mark;
        (void)mark;
    };
    MenuButton::destroying = [&](MenuButton& button) {
        if (first.seen)
            return;
        first.seen = true;
        first.updateThreads = updateThreads;
        first.ended = updateThreadsEnded;
        first.printed = out.text();
        GUI* gui = button.owner();
        first.windowOpen = gui->window->isOpen();
        first.textures = &gui->textures;
        first.dividers = &gui->dividers;
        first.divider = gui->GetGuiDivider("main");
    };
    MenuSeams seams;
    seams.step = [&](MenuStep step) {
        if (step != MenuStep::Frame)
            return;
        if (closeSent) {
            ++framesAfterClose;
            return;
        }
        if (++frames < kCloseFrame)
            return;
        EXPECT_TRUE(tk_test::waitFor([] { return updateThreads > 0; })) << "no update pass reached the buttons";
        const Look look = lookAtScreen(false);
        ASSERT_NE(look.window, 0u) << "no window on the screen";
        launch_test::sendCloseRequest(look.window);
        closeSent = true;
    };
    const int result = LauncherMain(seams);
    MenuButton::updating = nullptr;
    MenuButton::destroying = nullptr;
    const std::string printed = out.restore();

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(closeSent);
    // The frame that takes the close in may still draw, into the closed window.
    EXPECT_LE(framesAfterClose, 1) << "frames after the one the close request came in";
    ASSERT_TRUE(first.seen) << "no button was destroyed";
    EXPECT_FALSE(first.windowOpen) << "the window was open when the first button went";
    EXPECT_EQ(first.printed, "Gui.Disable()\n") << "standard output when the first button went";
    EXPECT_GT(first.updateThreads, 0);
    EXPECT_EQ(first.ended, first.updateThreads) << "the update thread still ran when the first button went";

    // Line by line; each address must be its store's own.
    const std::regex clearing("Clearing resources from: (0x[0-9a-f]+)");
    std::vector<std::string> lines;
    std::istringstream in(printed);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const std::size_t want = std::size(kShutdownLines);
    EXPECT_TRUE(!printed.empty() && printed.back() == '\n') << "the last line has no end";
    ASSERT_EQ(lines.size(), want) << "standard output:\n" << printed;
    std::vector<std::uintptr_t> addresses;
    for (std::size_t i = 0; i < want; ++i) {
        const std::string expected = kShutdownLines[i];
        std::smatch m;
        if (expected.find('@') == std::string::npos) {
            EXPECT_EQ(lines[i], expected) << "line " << i + 1 << " of:\n" << printed;
        } else if (std::regex_match(lines[i], m, clearing)) {
            addresses.push_back(std::stoull(m[1].str(), nullptr, 16));
        } else {
            ADD_FAILURE() << "line " << i + 1 << " is \"" << lines[i] << "\", not " << expected << " of:\n" << printed;
        }
    }
    ASSERT_EQ(addresses.size(), 3u);
    const auto divider = reinterpret_cast<std::uintptr_t>(first.divider);
    EXPECT_TRUE(addresses[0] >= divider && addresses[0] < divider + sizeof(GuiDivider))
        << "the element store cleared does not lie in the menu's container";
    EXPECT_EQ(addresses[1], reinterpret_cast<std::uintptr_t>(first.textures)) << "the texture store's address";
    EXPECT_EQ(addresses[2], reinterpret_cast<std::uintptr_t>(first.dividers)) << "the container store's address";
}
