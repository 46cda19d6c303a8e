// Tobbin between worlds: the menu and the chain of worlds as one state
// machine, and the menu over every mouse button. The whole program runs on a
// thread of its own and stops at each of its waits, so that the test can look
// at every piece and press keys and buttons between two waits.
#include <allegro.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "property.h"
#include "tobbin_fixture.h"
#include "tobbin_transitions.h"

namespace {

using namespace tobbin;
using namespace tobbin_test;
using namespace tobbin_transitions;
namespace fs = std::filesystem;

void release_all() { std::memset(const_cast<char*>(key), 0, KEY_MAX); }
void press(int k) { key[k] = 1; }

struct Abort {};  // ends the program from inside its wait

// The program, one wait at a time: step() lets it run to its next wait and
// says which (-1 once run() has returned). Globals are touched by one side
// at a time, handed over under the mutex.
class Program {
public:
    std::vector<std::string> sounds;       // every play and stop, in order
    std::map<std::string, int> looping;    // what plays looped now
    int rc = -99;
    int menu_entries = 0;

    // The globals as the program starts, then its run() on a thread.
    void start() {
        stop();
        start_values();
        release_all();
        looping.clear();
        on_wait = [this](int ms) {
            std::unique_lock<std::mutex> l(m_);
            ms_ = ms;
            test_turn_ = true;
            cv_.notify_all();
            cv_.wait(l, [this] { return !test_turn_; });
            if (abort_) throw Abort{};
        };
        on_play = [this](SAMPLE* s, bool loop) {
            sounds.push_back((loop ? "loop " : "play ") + sound_name(s));
            if (loop) ++looping[sound_name(s)];
        };
        on_stop = [this](SAMPLE* s) {
            sounds.push_back("stop " + sound_name(s));
            looping.erase(sound_name(s));
            // The menu's entry stops the three musics in this order, and nothing else does.
            const size_t n = sounds.size();
            if (n >= 3 && sounds[n - 3] == "stop wback" && sounds[n - 2] == "stop gback" && sounds[n - 1] == "stop mback")
                ++menu_entries;
        };
        test_turn_ = true;
        done_ = abort_ = false;
        thread_ = std::thread([this] {
            {
                std::unique_lock<std::mutex> l(m_);
                cv_.wait(l, [this] { return !test_turn_; });
            }
            int r = -99;
            try {
                r = run();
            } catch (Abort&) {
            }
            std::unique_lock<std::mutex> l(m_);
            rc = r;
            done_ = true;
            test_turn_ = true;
            cv_.notify_all();
        });
    }
    int step() {
        std::unique_lock<std::mutex> l(m_);
        if (done_) return -1;
        test_turn_ = false;
        cv_.notify_all();
        cv_.wait(l, [this] { return test_turn_; });
        return done_ ? -1 : ms_;
    }
    bool running() const { return thread_.joinable() && !done_; }
    void stop() {
        if (!thread_.joinable()) return;
        {
            std::unique_lock<std::mutex> l(m_);
            abort_ = true;
            test_turn_ = false;
            cv_.notify_all();
        }
        thread_.join();
        on_wait = nullptr;
        on_play = nullptr;
        on_stop = nullptr;
    }
    ~Program() { stop(); }

private:
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    bool test_turn_ = true, done_ = false, abort_ = false;
    int ms_ = 0;
};

std::string file_text(const char* path) {
    return fs::exists(path) ? slurp(path) : std::string("(none)");
}

// Boxes of the menu, and a point strictly inside each.
struct Box {
    const char* name;
    int l, t, r, b;
};
const Box CONTINUE_BOX{"Continue", 300, 40, 420, 100}, NEW_GAME_BOX{"New Game", 300, 150, 420, 210},
    INSTRUCTIONS_BOX{"Instructions", 300, 230, 420, 290}, CREDITS_BOX{"Credits", 300, 310, 420, 370},
    SWITCH_BOX{"the sound switch", 300, 390, 420, 450}, QUIT_BOX{"Quit", 10, 10, 130, 70};
void hold(const Box& b, int button = 1) {
    mouse_x = (b.l + b.r) / 2;
    mouse_y = (b.t + b.b) / 2;
    mouse_b = button;
}

int count_on_screen(int x, int y, int w, int h, int r, int g, int b) {
    const int want = makecol(r, g, b);
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) n += getpixel(screen, i, j) == want;
    return n;
}

// ---------------------------------------------------------------------------
// The chain as a state machine.

const int WIN_CODE[5] = {0, 2, 3, 3, 3};

bool finish_cell(int w, int x, int y) {
    const int c = cell(world_of(w), x, y);
    return c == 5 || c == 8;
}
// A cell where he stands and Space starts a jump at once: the first wait of
// a world's first frame, before anything moves, is then that jump's.
bool standable(int w, int x, int y) {
    const world_def& d = world_of(w);
    const int c = cell(d, x, y);
    return x >= 0 && x < d.w && y >= 1 && y < d.h && c != 1 && c != 3 && cell(d, x, y + 1) == 1 &&
           cell(d, x, y - 1) != 1;
}

using Cells = std::vector<std::pair<int, int>>;
enum Spot { PLAIN, CHECKPOINT_SPOT, FINISH, ABOVE_SPIKE, SPOTS };
const Cells& spots(Spot kind, int w) {
    static const std::vector<Cells> all = [] {
        std::vector<Cells> all(SPOTS * 5);
        for (int w = 1; w <= 4; ++w) {
            const world_def& d = world_of(w);
            for (int y = 0; y < d.h; ++y)
                for (int x = 0; x < d.w; ++x) {
                    const int code = cell(d, x, y);
                    if (standable(w, x, y))
                        all[(finish_cell(w, x, y) ? FINISH : code == CHECKPOINT_CODE[w] ? CHECKPOINT_SPOT : PLAIN) *
                                5 + w]
                            .emplace_back(x, y);
                    // He falls onto the spike in the next frame, and comes back where a jump can start.
                    if (code != 1 && code != 3 && !finish_cell(w, x, y) && cell(d, x, y + 1) == 3) {
                        int rx = 0, ry = 0;
                        checkpoint_behind(w, x, y + 1, rx, ry);
                        if (standable(w, rx, ry)) all[ABOVE_SPIKE * 5 + w].emplace_back(x, y);
                    }
                }
        }
        return all;
    }();
    return all[kind * 5 + w];
}
std::pair<int, int> spot(Spot kind, int w, int pick) {
    const Cells& c = spots(kind, w);
    return c[pick % c.size()];
}

enum Phase { MENU, PLAYING, ENDED };
enum Held { NOTHING_HELD, NEW_GAME_HELD, CONTINUE_HELD };
const char* const HELD_NAMES[3] = {"", ", the button kept down over New Game", ", the button kept down over Continue"};

// The pieces the transition table does not hold, and where the chain goes.
struct Pieces {
    Phase phase = MENU;
    int world = 0;     // being played
    int code[5] = {};  // w1c .. w4c
    int menu = 1, drawmen = 0, mute = 1;
    bool button = false;       // the left button down through this game
    Held held = NOTHING_HELD;  // ... over the box that began it, for when the menu comes back
    Saved file;                // the saved game's world and place (world 0: nothing Continue can play)
    Way way = NEW_GAME;        // how the world being played was entered
};
// Where one command's run stops for a judge: a world's first frame, the
// menu coming back, or the end of the program.
enum StopKind { LANDING, MENU_ENTRY, END };
struct Stop {
    StopKind kind;
    Pieces at;
};
struct Model : Pieces {
    std::vector<Stop> stops;
};

void land(Model& m, int w, Way way);
void menu_entry(Model& m);

void win(Model& m) {
    const int w = m.world;
    m.code[w] = WIN_CODE[w];
    if (w < 4) {
        m.file = {w + 1, START[w + 1][0], START[w + 1][1], 2, 0};  // the automatic save
        land(m, w + 1, WON);
    } else {
        m.drawmen = 1;  // the winner page
        menu_entry(m);
    }
}
void land(Model& m, int w, Way way) {
    m.phase = PLAYING;
    m.world = w;
    m.way = way;
    m.code[w] = 0;
    if (w == 1 && m.menu == 6) m.menu = 1;
    // Only a previous world's win value places him on the start cell, and is spent by it.
    if (w >= 2 && m.code[w - 1] == WIN_CODE[w - 1]) m.code[w - 1] = 0;
    m.stops.push_back({LANDING, m});
}
void continue_game(Model& m) {
    m.menu = 7;
    if (m.file.world == 0) {  // the corrupt-save page, then Esc ends the program
        m.phase = ENDED;
        m.file = {};
        m.stops.push_back({END, m});
        return;
    }
    land(m, m.file.world, CONTINUE);
    if (finish_cell(m.file.world, m.file.x, m.file.y)) win(m);  // in its first frame
}
void new_game(Model& m) {
    m.menu = 6;
    land(m, 1, NEW_GAME);
}
void menu_entry(Model& m) {
    m.phase = MENU;
    m.menu = 1;
    m.stops.push_back({MENU_ENTRY, m});
    const Held h = m.held;
    m.held = NOTHING_HELD;
    m.button = false;
    if (h == NEW_GAME_HELD) new_game(m);
    if (h == CONTINUE_HELD) continue_game(m);
    if (h == NOTHING_HELD) m.drawmen = 0;  // drawn at its first pass
}
void leave(Model& m, int code) {
    m.code[m.world] = code;
    m.drawmen = 1;
    menu_entry(m);
}
// A command from the menu after the corrupt-save page starts the program anew.
void restart_if_ended(Model& m) {
    if (m.phase != ENDED) return;
    const Saved file = m.file;
    const int mute = m.mute;
    static_cast<Pieces&>(m) = Pieces{};
    m.file = file;
    m.mute = mute;
}

// The program as the chain left it, the state before the step, and the judge.
struct Sut {
    Program prog;
    int ms = 0, last = 0;
    long steps = 0;
    State pre;
    std::string cfg_pre, save_pre;

    int next() {
        last = ms;
        ms = prog.step();
        if (++steps > 100000) RC_FAIL("the program never got where the chain goes; stuck at a " + std::to_string(ms));
        return ms;
    }
    bool frame_end() const { return ms == 80 || (ms == 40 && last == 35); }
    void take_pre() {
        pre = game_state();
        cfg_pre = file_text("Settings/Tobbin.cfg");
        save_pre = file_text("Settings/savegame.svg");
    }
    // The program from its start to its menu's first drawing.
    void start() {
        prog.start();
        ms = last = 0;
        if (next() != 500) RC_FAIL("the menu was not drawn first");
    }
    // On to a pass of the menu loop, where a click is read.
    void to_menu_loop() {
        while (!(ms == 50 && menu == 1)) {
            if (next() == -1) RC_FAIL("the program ended on the menu");
        }
    }
};

// Every piece away from what a start or a reset would give it.
void unsettle(bool from_menu) {
    if (from_menu) {
        p.x = 50;
        p.y = 10;
    }
    unsettle_pieces(from_menu, p.x + 3, p.y, 2, mute == 1 ? "4721\n" : "3958\n");
}

std::string codes_seen() {
    return std::to_string(w1c) + " " + std::to_string(w2c) + " " + std::to_string(w3c) + " " + std::to_string(w4c);
}
std::string codes_of(const Pieces& m) {
    return std::to_string(m.code[1]) + " " + std::to_string(m.code[2]) + " " + std::to_string(m.code[3]) + " " +
           std::to_string(m.code[4]);
}
std::map<std::string, int> music(const Pieces& m, const char* name) {
    if (m.mute != 1) return {};
    return {{name, 1}};
}
struct Verdict {
    std::string bad;
    void expect(bool ok, const std::string& what) {
        if (!ok) bad += what + "\n";
    }
};

// Every piece at the first wait of the world's first frame: the jump start
// that Space asks for, before anything moves.
void judge_landing(Sut& s, const Pieces& m) {
    Verdict v;
    v.expect(s.ms == 70, "the first frame's first wait is a " + std::to_string(s.ms) + ", not the jump start");
    const Saved loaded = saved_file();
    v.bad += differences(after(m.way, s.pre, m.world, loaded), game_state());
    v.expect(world == m.world, "world " + std::to_string(world));
    v.expect(codes_seen() == codes_of(m), "the worlds' state codes " + codes_seen() + ", not " + codes_of(m));
    v.expect(menu == m.menu, "menu " + std::to_string(menu) + ", not " + std::to_string(m.menu));
    v.expect(drawmen == m.drawmen, "drawmen " + std::to_string(drawmen) + ", not " + std::to_string(m.drawmen));
    v.expect(s.prog.looping == music(m, "gback"), "the music is not the world's alone");
    const std::string cfg = file_text("Settings/Tobbin.cfg");
    const std::string save = file_text("Settings/savegame.svg");
    for (const Row& r : TRANSITIONS) {
        switch (r.by[m.way]) {
            case WRITTEN:
                v.expect(cfg.substr(0, 5) == (m.mute == 1 ? "4721\n" : "3958\n") &&
                             std::count(cfg.begin(), cfg.end(), '\n') == 4,
                         "the sound setting was not written whole on leaving the menu");
                break;
            case NEXT_START:
                v.expect(loaded == Saved{m.world, START[m.world][0], START[m.world][1], 2,
                                         s.pre.p.score + BONUS[m.world - 1]},
                         "the automatic save holds " + ::testing::PrintToString(loaded));
                break;
            case KEPT:
                if (r.piece == SETTING_FILE) v.expect(cfg == s.cfg_pre, "the sound setting file changed");
                // A Continue into world 2 to 4 writes the loaded game again, unchanged.
                if (r.piece == SAVE_FILE) v.expect(save == s.save_pre, "the saved game changed");
                break;
            default:
                break;
        }
    }
    if (m.way == CONTINUE || m.way == WON)
        v.expect(loaded.world == m.file.world && loaded.x == m.file.x && loaded.y == m.file.y &&
                     loaded.dir == m.file.dir,
                 "the saved game holds " + ::testing::PrintToString(loaded));
    if (!v.bad.empty()) RC_FAIL("into world " + std::to_string(m.world) + " by " + WAY_NAMES[m.way] + ":\n" + v.bad);
}

// The menu's first pass as it comes back after a game. `left` is what the
// game ended with: the save it wrote, if any, is judged here.
void judge_menu_entry(Sut& s, const Pieces& m, const Held held, int left) {
    Verdict v;
    v.expect(codes_seen() == codes_of(m), "the worlds' state codes " + codes_seen() + ", not " + codes_of(m));
    if (held == NOTHING_HELD) {
        v.expect(s.ms == 500, "the menu was not drawn at its first pass (a " + std::to_string(s.ms) + ")");
        v.expect(menu == 1 && drawmen == 1, "menu " + std::to_string(menu) + ", drawmen " + std::to_string(drawmen));
    } else {
        // Held over a box that leaves the menu: left at once, and not drawn.
        v.expect(s.ms == 50, "the menu was drawn while it was being left (a " + std::to_string(s.ms) + ")");
        v.expect(drawmen == 1, "drawmen " + std::to_string(drawmen) + " as the menu is left");
        v.expect(menu == (held == NEW_GAME_HELD ? 6 : 7), "menu " + std::to_string(menu));
    }
    if (held == NOTHING_HELD) v.expect(s.prog.looping == music(m, "mback"), "the music is not the menu's alone");
    const std::string save = file_text("Settings/savegame.svg");
    if (left == 10) {
        // Saved as he was left: after a death, at the checkpoint with the attempt's score.
        State as_left = s.pre;
        if (as_left.p.dead == 1) as_left = after(RETRY, s.pre, m.world, {});
        const Saved got = saved_file();
        v.expect(got == Saved{s.pre.world, as_left.p.x, as_left.p.y, as_left.p.dir, as_left.p.score},
                 "the save holds " + ::testing::PrintToString(got));
        v.expect(got.x == m.file.x && got.y == m.file.y, "the save is not where the player left");
    } else {
        v.expect(save == s.save_pre, "the saved game changed");
    }
    if (!v.bad.empty()) RC_FAIL("back on the menu:\n" + v.bad);
}

// Runs the program on from a step to the last of the model's stops for it,
// judging each stop where it comes. `choice` answers the pause or the retry
// screen; `unsettled` once everything was moved away from what comes next.
void follow(Sut& s, const Model& to, const Pieces& from, int choice, bool unsettled) {
    size_t k = 0;
    bool credits = false;
    int left = 0;  // the world's code as it was left
    Held held = from.held;
    int entries = s.prog.menu_entries;
    auto expect_stop = [&](StopKind kind, const char* what) {
        if (k >= to.stops.size() || to.stops[k].kind != kind)
            RC_FAIL(std::string("the program reached ") + what + " where the chain does not go");
    };
    const int* const codes[5] = {nullptr, &w1c, &w2c, &w3c, &w4c};
    for (;;) {
        const int ms = s.next();
        if (ms == -1) {
            expect_stop(END, "its end");
            RC_ASSERT(s.prog.rc == 0);
            RC_ASSERT(file_text("Settings/savegame.svg") ==
                      std::string("The gamesave was corrupt!\nYour data has been deleted!"));
            return;
        }
        if (ms == 2000) {
            // A world's start screen; the judge is at the first wait after it.
            expect_stop(LANDING, "a world's start screen");
            const Pieces& at = to.stops[k].at;
            release_all();
            press(KEY_SPACE);
            mouse_b = at.button ? 1 : 0;
            s.next();
            release_all();
            judge_landing(s, at);
            if (++k == to.stops.size()) return;
            unsettled = false;
            credits = false;
            continue;
        }
        if (ms == 35 && !unsettled && world >= 1 && world <= 4 && (*codes[world] != 0 || key[KEY_ENTER])) {
            // The frame that decides the world: everything away from what comes next.
            unsettle(false);
            unsettled = true;
        }
        if (ms == 15) {
            credits = true;
            if (scrnh > -699) scrnh = -699;  // the scroll to its last step: the chain is not about it
        }
        if (ms == 10) {
            left = choice == KEY_2 ? 10 : -1;
            s.take_pre();
            release_all();
            press(credits ? KEY_ESC : choice);  // the winner page, or the pause or retry screen
            if (credits) left = 0;
            continue;
        }
        if (ms == 5) {
            // The corrupt-save page: the save is destroyed only after Esc.
            expect_stop(END, "the corrupt-save page");
            RC_ASSERT(count_on_screen(300, 200, 200, 8, 220, 0, 0) > 20);
            RC_ASSERT(file_text("Settings/savegame.svg") == s.save_pre);
            press(KEY_ESC);
            continue;
        }
        if ((ms == 500 || ms == 50) && s.prog.menu_entries > entries) {
            entries = s.prog.menu_entries;
            expect_stop(MENU_ENTRY, "the menu");
            judge_menu_entry(s, to.stops[k].at, held, left);
            held = NOTHING_HELD;
            left = 0;
            if (++k == to.stops.size()) return;
            s.take_pre();
            continue;
        }
        s.take_pre();
    }
}

// ---- what the player does between worlds ----

// Over the whole range whatever the size: places and scores, not lengths.
rc::Gen<int> uniform(int lo, int hi) { return rc::gen::resize(100, rc::gen::inRange(lo, hi)); }

using Cmd = rc::state::Command<Model, Sut>;

// A command that starts at the menu: the program (started again if it had
// ended) at a pass of its menu loop with nothing held; the model as `cmd`
// leaves it.
Model at_menu(const Cmd& cmd, const Model& m, Sut& s) {
    if (m.phase == ENDED) s.start();
    Model to = m;
    cmd.apply(to);
    s.to_menu_loop();
    release_all();
    return to;
}

// The way the next game begins, from the menu.
struct NewGame : Cmd {
    bool keep = *rc::gen::arbitrary<bool>();
    NewGame() = default;
    explicit NewGame(bool k) : keep(k) {}
    void checkPreconditions(const Model& m) const override { RC_PRE(m.phase != PLAYING); }
    void apply(Model& m) const override {
        restart_if_ended(m);
        m.stops.clear();
        m.held = keep ? NEW_GAME_HELD : NOTHING_HELD;
        m.button = keep;
        new_game(m);
    }
    void run(const Model& m, Sut& s) const override {
        const Model to = at_menu(*this, m, s);
        unsettle(true);
        s.take_pre();
        hold(NEW_GAME_BOX);
        follow(s, to, m, 0, true);
    }
    void show(std::ostream& os) const override { os << "New Game" << (keep ? HELD_NAMES[NEW_GAME_HELD] : ""); }
};

enum SaveKind { GOOD_SAVE, ON_A_CHECKPOINT, ON_THE_FINISH, BAD_SAVE, AS_IT_IS, SAVE_KINDS };
const char* const SAVE_KIND_NAMES[SAVE_KINDS] = {"a good save", "a save on a checkpoint", "a save on the finish",
                                                 "a bad save", "the saved game as it is"};
// Saves the load test refuses, one field or more out of its range.
const Saved BAD_SAVES[] = {{0, 5, 5, 2, 10},       {5, 5, 5, 2, 10},
                           {2, MAX_COLUMN + 1, 5, 2, 10}, {2, 5, MIN_ROW - 1, 1, 10},
                           {3, 5, 5, 0, 10},       {3, 5, 5, 3, 10},
                           {4, 5, 5, 1, -1},       {4, 5, 5, 1, SCORE_CAP + 1},
                           {0, 0, 0, 0, 0}};

struct ContinueGame : Cmd {
    SaveKind kind = *rc::gen::element(GOOD_SAVE, ON_A_CHECKPOINT, ON_THE_FINISH, BAD_SAVE, AS_IT_IS);
    int w = *rc::gen::element(1, 2, 3, 4);
    int pick = *uniform(0, 10000);
    int dir = *rc::gen::element(1, 2);
    int score = *uniform(0, 90000);
    bool keep = *rc::gen::arbitrary<bool>();
    ContinueGame() = default;
    ContinueGame(SaveKind k, int world, int at) : kind(k), w(world), pick(at), dir(1), score(4321), keep(false) {}

    Saved written() const {
        if (kind == BAD_SAVE) return BAD_SAVES[pick % (sizeof BAD_SAVES / sizeof BAD_SAVES[0])];
        const auto c = spot(kind == GOOD_SAVE ? PLAIN : kind == ON_A_CHECKPOINT ? CHECKPOINT_SPOT : FINISH, w, pick);
        return {w, c.first, c.second, dir, score};
    }
    void checkPreconditions(const Model& m) const override { RC_PRE(m.phase != PLAYING); }
    void apply(Model& m) const override {
        restart_if_ended(m);
        m.stops.clear();
        if (kind != AS_IT_IS) {
            m.file = written();
            if (kind == BAD_SAVE) m.file = {};
            else m.file.score = 0;
        }
        m.held = keep ? CONTINUE_HELD : NOTHING_HELD;
        m.button = keep;
        continue_game(m);
    }
    void run(const Model& m, Sut& s) const override {
        const Model to = at_menu(*this, m, s);
        if (kind != AS_IT_IS) {
            put_saved(written());
            make_save();
        }
        unsettle(true);
        s.take_pre();
        hold(CONTINUE_BOX);
        follow(s, to, m, 0, true);
    }
    void show(std::ostream& os) const override {
        os << "Continue with " << SAVE_KIND_NAMES[kind];
        if (kind != AS_IT_IS) os << " (" << written() << ")";
        os << (keep ? HELD_NAMES[CONTINUE_HELD] : "");
    }
};

// A page from the menu and back: the menu is drawn again.
enum Page { INSTRUCTIONS, CREDITS, SOUND_SWITCH };
struct MenuPage : Cmd {
    Page page = *rc::gen::element(INSTRUCTIONS, CREDITS, SOUND_SWITCH);
    MenuPage() = default;
    explicit MenuPage(Page pg) : page(pg) {}
    void checkPreconditions(const Model& m) const override { RC_PRE(m.phase != PLAYING); }
    void apply(Model& m) const override {
        restart_if_ended(m);
        m.stops.clear();
        if (page == SOUND_SWITCH) m.mute = m.mute == 1 ? -1 : 1;
    }
    void run(const Model& m, Sut& s) const override {
        const Model to = at_menu(*this, m, s);
        if (page == INSTRUCTIONS) {
            hold(INSTRUCTIONS_BOX);
            RC_ASSERT(s.next() == 10);
            mouse_b = 0;
            RC_ASSERT(s.next() == 10);
            mouse_x = 450;  // Back
            mouse_y = 430;
            mouse_b = 1;
            s.next();
        } else if (page == CREDITS) {
            hold(CREDITS_BOX);
            RC_ASSERT(s.next() == 15);
            mouse_b = 0;
            scrnh = -699;
            while (s.ms == 15) s.next();
        } else {
            hold(SWITCH_BOX);
            s.next();
        }
        mouse_b = 0;
        Verdict v;
        v.expect(s.ms == 500 && drawmen == 1 && menu == 1, "the menu was not drawn again");
        v.expect(mute == to.mute, "the sound setting is " + std::to_string(mute));
        const std::string cfg = file_text("Settings/Tobbin.cfg");
        v.expect(cfg.substr(0, 5) == (to.mute == 1 ? "4721\n" : "3958\n"), "the setting file says " + cfg.substr(0, 4));
        v.expect(codes_seen() == codes_of(to), "the worlds' state codes " + codes_seen());
        v.expect(s.prog.looping == music(to, "mback"), "the music is not the menu's alone");
        if (!v.bad.empty()) RC_FAIL(v.bad);
    }
    void show(std::ostream& os) const override {
        os << (page == INSTRUCTIONS ? "Instructions" : page == CREDITS ? "Credits" : "the sound switch");
    }
};

// The way a game ends, in a world.
enum Ending { WIN, DIE_RETRY, DIE_QUIT, DIE_SAVE, PAUSE_QUIT, PAUSE_SAVE, ENDINGS };
const char* const ENDING_NAMES[ENDINGS] = {"the world won", "a death and 1.Retry", "a death and 3.Quit w/o Saving",
                                           "a death and 2.Save and Quit", "the pause's 3. Quit w/o Saving",
                                           "the pause's 2. Save and Quit"};
template <Ending ending>
struct End : Cmd {
    int pick = *uniform(0, 10000);
    End() = default;
    explicit End(int at) : pick(at) {}

    std::pair<int, int> where(int w) const {
        return spot(ending == WIN ? FINISH : ending <= DIE_SAVE ? ABOVE_SPIKE : PLAIN, w, pick);
    }
    void checkPreconditions(const Model& m) const override { RC_PRE(m.phase == PLAYING); }
    void apply(Model& m) const override {
        m.stops.clear();
        const int w = m.world;
        const auto c = where(w);
        switch (ending) {
            case WIN: win(m); break;
            case DIE_RETRY: land(m, w, RETRY); break;
            case DIE_QUIT:
            case PAUSE_QUIT: leave(m, -1); break;
            case DIE_SAVE: {
                int x = 0, y = 0;
                checkpoint_behind(w, c.first, c.second + 1, x, y);
                m.file = {w, x, y, 1, 0};
                leave(m, 10);
                break;
            }
            case PAUSE_SAVE:
                m.file = {w, c.first, c.second, 1, 0};
                leave(m, 10);
                break;
            default: break;
        }
    }
    void run(const Model& m, Sut& s) const override {
        Model to = m;
        apply(to);
        release_all();
        while (!s.frame_end()) s.next();
        // At the frame's end: bots out of the way, the hero where this ending begins.
        for (bot* b : bots) b->dead = 1;
        const auto c = where(m.world);
        p.x = c.first;
        p.y = c.second;
        p.jump = 0;
        if (ending >= PAUSE_QUIT) press(KEY_ENTER);
        const int choice = ending == DIE_RETRY ? KEY_1 : ending == DIE_SAVE || ending == PAUSE_SAVE ? KEY_2 : KEY_3;
        follow(s, to, m, choice, false);
    }
    void show(std::ostream& os) const override { os << ENDING_NAMES[ending] << " (place " << pick << ")"; }
};

// The program from its start, with the sound on or off and no saved game.
void play_chain(bool sound_on, const std::vector<std::shared_ptr<const Cmd>>* fixed) {
    fs::remove("Settings/savegame.svg");
    std::ofstream("Settings/Tobbin.cfg") << (sound_on ? "4721\n" : "3958\n");
    Sut s;
    s.start();
    Model m0;
    m0.mute = sound_on ? 1 : -1;
    if (fixed)
        rc::state::runAll(*fixed, m0, s);
    else
        rc::state::check(m0, s,
                         rc::state::gen::execOneOfWithArgs<NewGame, ContinueGame, MenuPage, End<WIN>,
                                                           End<DIE_RETRY>, End<DIE_QUIT>, End<DIE_SAVE>,
                                                           End<PAUSE_QUIT>, End<PAUSE_SAVE>>());
}

// Every way a game ends followed by every way the next begins, judged piece
// by piece at the first frame (or the menu's first pass) after each step,
// from a game in which every piece differs from what that step gives it.
TEST_F(Flow, TheChainOfGamesAsOneStateMachine) {
    for (int w = 1; w <= 4; ++w)
        for (Spot k : {PLAIN, CHECKPOINT_SPOT, FINISH, ABOVE_SPIKE}) ASSERT_FALSE(spots(k, w).empty()) << w << " " << k;
    bc_prop::check(40, 16, [] { play_chain(*rc::gen::arbitrary<bool>(), nullptr); });
}

// Each way a game ends (from a world that changes from row to row), then
// each way the next begins: the property's chains, pair by pair.
TEST_F(Flow, EveryWayAGameEndsThenEveryWayTheNextBegins) {
    using C = std::shared_ptr<const Cmd>;
    auto in_world = [](int w, int pick) -> C {
        if (w == 1) return std::make_shared<NewGame>(false);
        return std::make_shared<ContinueGame>(GOOD_SAVE, w, pick);
    };
    const struct {
        const char* name;
        std::function<std::vector<C>(int w, int pick)> commands;
    } endings[] = {
        {"a death and 3.Quit w/o Saving",
         [&](int w, int k) { return std::vector<C>{in_world(w, k), std::make_shared<End<DIE_QUIT>>(k)}; }},
        {"a death and 2.Save and Quit",
         [&](int w, int k) { return std::vector<C>{in_world(w, k), std::make_shared<End<DIE_SAVE>>(k)}; }},
        {"the pause's 3. Quit w/o Saving",
         [&](int w, int k) { return std::vector<C>{in_world(w, k), std::make_shared<End<PAUSE_QUIT>>(k)}; }},
        {"the pause's 2. Save and Quit",
         [&](int w, int k) { return std::vector<C>{in_world(w, k), std::make_shared<End<PAUSE_SAVE>>(k)}; }},
        {"the last world won and its winner page",
         [&](int, int k) { return std::vector<C>{std::make_shared<ContinueGame>(ON_THE_FINISH, 4, k)}; }},
        {"Esc on the corrupt-save page",
         [&](int, int k) { return std::vector<C>{std::make_shared<ContinueGame>(BAD_SAVE, 1, k)}; }},
    };
    const struct {
        const char* name;
        std::function<std::vector<C>(int w, int pick)> commands;
    } beginnings[] = {
        {"New Game", [](int, int) { return std::vector<C>{std::make_shared<NewGame>(false)}; }},
        {"Continue with a good save in world 1",
         [](int, int k) { return std::vector<C>{std::make_shared<ContinueGame>(GOOD_SAVE, 1, k)}; }},
        {"Continue with a good save in world 2",
         [](int, int k) { return std::vector<C>{std::make_shared<ContinueGame>(GOOD_SAVE, 2, k)}; }},
        {"Continue with a good save in world 3",
         [](int, int k) { return std::vector<C>{std::make_shared<ContinueGame>(GOOD_SAVE, 3, k)}; }},
        {"Continue with a good save in world 4",
         [](int, int k) { return std::vector<C>{std::make_shared<ContinueGame>(GOOD_SAVE, 4, k)}; }},
        {"Continue with a save on a checkpoint of the next world",
         [](int w, int k) { return std::vector<C>{std::make_shared<ContinueGame>(ON_A_CHECKPOINT, w % 4 + 1, k)}; }},
        {"Continue with a save on the finish of the next world",
         [](int w, int k) { return std::vector<C>{std::make_shared<ContinueGame>(ON_THE_FINISH, w % 4 + 1, k)}; }},
        {"Continue with a bad save",
         [](int, int k) { return std::vector<C>{std::make_shared<ContinueGame>(BAD_SAVE, 1, k)}; }},
        {"Continue with the saved game as it is",
         [](int, int) { return std::vector<C>{std::make_shared<ContinueGame>(AS_IT_IS, 1, 0)}; }},
        {"the instructions, then New Game",
         [](int, int) { return std::vector<C>{std::make_shared<MenuPage>(INSTRUCTIONS), std::make_shared<NewGame>(false)}; }},
        {"the credits, then Continue with the saved game as it is",
         [](int, int) { return std::vector<C>{std::make_shared<MenuPage>(CREDITS), std::make_shared<ContinueGame>(AS_IT_IS, 1, 0)}; }},
        {"the sound switch, then Continue with a good save in the same world",
         [](int w, int k) { return std::vector<C>{std::make_shared<MenuPage>(SOUND_SWITCH), std::make_shared<ContinueGame>(GOOD_SAVE, w, k)}; }},
    };
    int row = 0;
    for (const auto& e : endings)
        for (const auto& b : beginnings) {
            const int w = 1 + row % 4, pick = 7 * row + 3;
            ++row;
            SCOPED_TRACE(std::string(e.name) + " in world " + std::to_string(w) + ", then " + b.name);
            std::vector<C> commands = e.commands(w, pick);
            for (const C& c : b.commands(w, pick + 1)) commands.push_back(c);
            bc_prop::check(1, 0, [&] { play_chain(row % 2 == 0, &commands); });
        }
}

// A world left by a quit keeps its code (-1 or 10), which is not its win
// value: a Continue into the next world then plays from the saved place and
// facing, not from that world's start cell.
TEST_F(Flow, AWorldLeftThenASaveOfTheNextContinuedKeepsTheSavedPlace) {
    using C = std::shared_ptr<const Cmd>;
    const std::vector<std::vector<C>> rows = {
        {std::make_shared<NewGame>(false), std::make_shared<End<PAUSE_QUIT>>(3),
         std::make_shared<ContinueGame>(GOOD_SAVE, 2, 40)},
        {std::make_shared<NewGame>(false), std::make_shared<End<DIE_QUIT>>(3),
         std::make_shared<ContinueGame>(GOOD_SAVE, 2, 40)},
        {std::make_shared<NewGame>(false), std::make_shared<End<PAUSE_SAVE>>(3),
         std::make_shared<ContinueGame>(ON_A_CHECKPOINT, 2, 4)},
        {std::make_shared<ContinueGame>(GOOD_SAVE, 2, 7), std::make_shared<End<DIE_SAVE>>(1),
         std::make_shared<ContinueGame>(GOOD_SAVE, 3, 90)},
        {std::make_shared<ContinueGame>(GOOD_SAVE, 3, 7), std::make_shared<End<PAUSE_QUIT>>(5),
         std::make_shared<ContinueGame>(GOOD_SAVE, 4, 30)},
    };
    for (const auto& row : rows) {
        std::ostringstream name;
        for (const C& c : row) c->show(name << "; ");
        SCOPED_TRACE(name.str());
        bc_prop::check(1, 0, [&] { play_chain(true, &row); });
    }
}

// ---------------------------------------------------------------------------
// The menu over every mouse button.

const int LEFT = 1, RIGHT = 2, MIDDLE = 4;
enum Effect { NO_EFFECT, CONTINUES, NEW_GAME_BEGINS, INSTRUCTIONS_PAGE, CREDITS_PAGE, SOUND_SWITCHED, QUITS };
const char* const EFFECT_NAMES[] = {"nothing", "Continue", "New Game", "the instructions", "the credits",
                                    "the sound switched", "Quit"};

// One pass of the menu (its tests, then its drawing) as the menu comes back,
// drawmen 1: what it did, and whether it drew itself.
struct Pass {
    Effect effect = NO_EFFECT;
    bool drawn = false;
    bool operator==(const Pass& o) const { return effect == o.effect && drawn == o.drawn; }
};
std::ostream& operator<<(std::ostream& os, const Pass& p) {
    return os << EFFECT_NAMES[p.effect] << (p.drawn ? ", drawn" : ", not drawn");
}

// Each box, at its centre, on each edge and just inside it, with each
// button alone and the left with another: only the left button strictly
// inside a box answers, and the menu draws itself only while it stays.
TEST_F(Flow, TheMenuAnswersTheLeftButtonStrictlyInsideABox) {
    const struct {
        Box box;
        Effect effect;
    } boxes[] = {{CONTINUE_BOX, CONTINUES},    {NEW_GAME_BOX, NEW_GAME_BEGINS}, {INSTRUCTIONS_BOX, INSTRUCTIONS_PAGE},
                 {CREDITS_BOX, CREDITS_PAGE}, {SWITCH_BOX, SOUND_SWITCHED},    {QUIT_BOX, QUITS}};
    const struct {
        const char* name;
        int buttons;
    } presses[] = {{"left", LEFT},
                   {"right", RIGHT},
                   {"middle", MIDDLE},
                   {"left and right", LEFT | RIGHT},
                   {"left and middle", LEFT | MIDDLE}};
    load_media();
    for (const auto& b : boxes) {
        const int cx = (b.box.l + b.box.r) / 2, cy = (b.box.t + b.box.b) / 2;
        const struct {
            const char* name;
            int x, y;
            bool inside;
        } places[] = {{"centre", cx, cy, true},
                      {"left edge", b.box.l, cy, false},       {"just inside the left edge", b.box.l + 1, cy, true},
                      {"right edge", b.box.r, cy, false},      {"just inside the right edge", b.box.r - 1, cy, true},
                      {"top edge", cx, b.box.t, false},        {"just inside the top edge", cx, b.box.t + 1, true},
                      {"bottom edge", cx, b.box.b, false},     {"just inside the bottom edge", cx, b.box.b - 1, true}};
        for (const auto& place : places)
            for (const auto& press : presses) {
                SCOPED_TRACE(std::string(b.box.name) + ", " + place.name + ", " + press.name + " button");
                menu = drawmen = mute = 1;
                scrnh = 480;
                std::vector<int> seen;
                on_wait = [&](int ms) {
                    seen.push_back(ms);
                    if (ms == 10) mouse_x = 450, mouse_y = 430, mouse_b = LEFT;  // the instructions' Back
                    if (ms == 15 && scrnh > -699) scrnh = -699;                    // the credits to their end
                };
                mouse_x = place.x;
                mouse_y = place.y;
                mouse_b = press.buttons;
                main_menu();
                const bool drawn_before = !seen.empty() && seen.back() == 500;
                const size_t before = seen.size();
                mendraw();
                Pass got;
                got.drawn = seen.size() > before && seen.back() == 500;
                ASSERT_FALSE(drawn_before);
                if (menu == 7) got.effect = CONTINUES;
                if (menu == 6) got.effect = NEW_GAME_BEGINS;
                if (menu == 0) got.effect = QUITS;
                if (std::count(seen.begin(), seen.end(), 10)) got.effect = INSTRUCTIONS_PAGE;
                if (std::count(seen.begin(), seen.end(), 15)) got.effect = CREDITS_PAGE;
                if (mute != 1) got.effect = SOUND_SWITCHED;
                const Effect want = place.inside && (press.buttons & LEFT) ? b.effect : NO_EFFECT;
                EXPECT_EQ(got, (Pass{want, want != CONTINUES && want != NEW_GAME_BEGINS && want != QUITS}));
            }
    }
    on_wait = nullptr;
}

// The button already down as the menu comes back, by each way back to it:
// the menu's first pass acts on it before it draws, and a menu being left
// is not drawn. Each row: the waits from the menu's return on, with the
// sound setting at each (-1: the program has ended).
TEST_F(Flow, TheMenuComingBackWithTheButtonDown) {
    enum Way { AFTER_A_GAME, AFTER_INSTRUCTIONS, AFTER_CREDITS, AFTER_THE_SWITCH };
    const char* const way_names[] = {"after a game", "after the instructions", "after the credits",
                                     "after the sound switch"};
    const struct {
        Way way;
        const char* held;
        int x, y, buttons;
        std::vector<std::pair<int, int>> waits;  // ms, mute
    } rows[] = {
        {AFTER_A_GAME, "over New Game", 360, 180, LEFT, {{50, 1}, {2000, 1}}},
        {AFTER_A_GAME, "over Continue, no save", 360, 70, LEFT, {{50, 1}, {5, 1}}},
        {AFTER_A_GAME, "over Quit", 70, 40, LEFT, {{50, 1}, {-1, 1}}},
        {AFTER_A_GAME, "over Quit, with the right button too", 70, 40, LEFT | RIGHT, {{50, 1}, {-1, 1}}},
        {AFTER_A_GAME, "the right button alone over Quit", 70, 40, RIGHT, {{500, 1}, {50, 1}, {50, 1}}},
        {AFTER_A_GAME, "over no box", 200, 300, LEFT, {{500, 1}, {50, 1}, {50, 1}}},
        {AFTER_A_GAME, "over the sound switch", 360, 420, LEFT, {{500, -1}, {50, -1}, {500, 1}, {50, 1}}},
        {AFTER_INSTRUCTIONS, "on Back", 450, 430, LEFT, {{500, 1}, {50, 1}, {50, 1}}},
        {AFTER_INSTRUCTIONS, "on Back where it meets the sound switch", 410, 420, LEFT,
         {{500, -1}, {50, -1}, {500, 1}, {50, 1}}},
        {AFTER_CREDITS, "over Quit", 70, 40, LEFT, {{50, 1}, {-1, 1}}},
        {AFTER_CREDITS, "over New Game", 360, 180, LEFT, {{500, 1}, {50, 1}, {50, 1}, {2000, 1}}},
        {AFTER_CREDITS, "over the sound switch", 360, 420, LEFT, {{500, -1}, {50, -1}, {500, 1}}},
        {AFTER_CREDITS, "over no box", 200, 300, LEFT, {{500, 1}, {50, 1}, {50, 1}}},
        {AFTER_THE_SWITCH, "on the switch", 360, 420, LEFT, {{500, -1}, {50, -1}, {500, 1}, {50, 1}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(way_names[r.way]) + ", the button held " + r.held);
        std::ofstream("Settings/Tobbin.cfg") << "4721\n";
        Program prog;
        prog.start();
        int ms = prog.step();
        ASSERT_EQ(ms, 500);
        // On to the next wait of this length; false when the program ended or never got there.
        auto until = [&](std::initializer_list<int> want) {
            for (int n = 0; n < 10000; ++n) {
                ms = prog.step();
                if (ms == -1) return false;
                if (std::find(want.begin(), want.end(), ms) != want.end()) return true;
            }
            return false;
        };
        ASSERT_TRUE(until({50}));
        auto held_at_return = [&] {
            mouse_x = r.x;
            mouse_y = r.y;
            mouse_b = r.buttons;
        };
        switch (r.way) {
            case AFTER_A_GAME:
                hold(NEW_GAME_BOX);
                ASSERT_TRUE(until({2000}));
                mouse_b = 0;
                ASSERT_TRUE(until({40, 80}));
                press(KEY_ENTER);
                ASSERT_TRUE(until({10}));
                release_all();
                press(KEY_3);
                ms = prog.step();  // the frame's own end
                ASSERT_TRUE(ms == 40 || ms == 80) << ms;
                held_at_return();
                break;
            case AFTER_INSTRUCTIONS:
                hold(INSTRUCTIONS_BOX);
                ASSERT_EQ(prog.step(), 10);
                held_at_return();
                break;
            case AFTER_CREDITS:
                hold(CREDITS_BOX);
                ASSERT_EQ(prog.step(), 15);
                scrnh = -699;  // to the scroll's last step
                held_at_return();
                ASSERT_EQ(prog.step(), 15);
                break;
            case AFTER_THE_SWITCH:
                held_at_return();
                break;
        }
        std::vector<std::pair<int, int>> got;
        while (got.size() < r.waits.size()) {
            ms = prog.step();
            got.emplace_back(ms, mute);
            if (ms == -1) break;
        }
        EXPECT_EQ(got, r.waits);
        prog.stop();
        next_run();
        fs::remove("Settings/savegame.svg");
    }
}

}  // namespace
