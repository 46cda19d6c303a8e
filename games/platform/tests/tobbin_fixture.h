// What Tobbin's headless tests share: a small world drawn as text, and the
// whole program in a copy of its folder with every wait and sound recorded.
#pragma once
#include <allegro.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "allegro_headless.h"
#include "tobbin_save.h"
#include "tobbin_transitions.h"
#include "tobbinlib.h"

namespace tobbin_test {

namespace fs = std::filesystem;
using namespace tobbin;

// A small world of our own, drawn as text like the real ones.
struct TestWorld {
    std::vector<int32_t> cells;
    int w = 0, h = 0, state = 0;
    world_def def{};
    explicit TestWorld(const std::vector<std::string>& rows, int limit = 100) {
        h = int(rows.size());
        w = int(rows[0].size());
        for (const auto& r : rows)
            for (char c : r) cells.push_back(c == '.' ? 0 : c == '#' ? 1 : c - '0');
        def = world_def{2, cells.data(), w, h, 1, 1, 6, 4, 7, 10, limit, 3, &state};
    }
};

struct Stuck {};  // the script ran out of waits: the program never got where it should

using Save = tobbin_transitions::Saved;

inline std::string slurp(const fs::path& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The values the saved game on disk loads as, through the program's own load.
inline Save saved_file() { return loaded_by(load_save); }

const int FINISH[5][2] = {{0, 0}, {70, 13}, {116, 22}, {152, 25}, {24, 24}};
using tobbin_transitions::BONUS;  // added when a world is left
using tobbin_transitions::START;
const char* const TITLES[5] = {"", "World 1", "World 2", "World 3", "World 4 (designed by Saphine Vantrell)"};

// The globals as the program starts.
inline void start_values() {
    p = player{};
    bul = projectile{};
    for (bot* b : bots) *b = bot{};
    botc = 0;
    world = 0;
    menu = drawmen = mute = 1;
    scrnh = 480;
    w1c = w2c = w3c = w4c = 0;
    wbuf = xbuf = ybuf = dirbuf = sbuf = 0;
    current = nullptr;
    mouse_x = mouse_y = mouse_b = 0;
}

// Every piece away from what a start or a reset would give it, around the
// hero where he stands: from the menu he is dead with scores of his own,
// else his score is past his world's; a ball flies, bots are near him, and
// the setting file holds its code alone (a write makes it whole).
inline void unsettle_pieces(bool from_menu, int ball_x, int ball_y, int ball_dir, const std::string& cfg_code) {
    if (from_menu) {
        p.dead = 1;
        p.score = 999;
        p.tscore = 77;
    } else {
        p.score = p.tscore + 750;
    }
    p.dir = 1;
    p.jump = 1;
    p.ty = p.y;
    bul.shot = 1;
    bul.x = ball_x;
    bul.y = ball_y;
    bul.dir = ball_dir;
    const int near[5][5] = {{2, 0, 2, 1, 0}, {-3, -1, 2, 1, 1}, {4, -2, 2, 0, 0}, {-1, -3, 1, 1, 0}, {5, 0, 2, 0, 1}};
    for (int i = 0; i < 5; ++i) {  // dx, dy, facing, mode, death
        bots[i]->x = p.x + near[i][0];
        bots[i]->y = p.y + near[i][1];
        bots[i]->dir = near[i][2];
        bots[i]->attack = near[i][3];
        bots[i]->dead = near[i][4];
    }
    botc = 2;
    std::ofstream("Settings/Tobbin.cfg") << cfg_code;
}

// A sound by the name the logs give it.
inline std::string sound_name(SAMPLE* s) {
    const std::map<SAMPLE*, const char*> names{
        {ouch, "ouch"}, {gmus, "gback"}, {bkill, "bkill"}, {die1, "die"},   {die2, "die2"}, {mmus, "mback"},
        {gwin, "wback"}, {levwin, "wl"}, {j, "jump"},     {fballs, "fball"}, {fbhw, "fbhw"}};
    auto it = names.find(s);
    return it == names.end() ? "?" : it->second;
}

class Flow : public bc_test::AllegroHeadless {
protected:
    void SetUp() override {
        AllegroHeadless::SetUp();
        start_values();

        // The game reads its pictures and sounds and writes its files beside it: play in a copy.
        const char* root = std::getenv("BC_COLLECTION");
        ASSERT_NE(root, nullptr);
        // In memory where there is such a folder: the game syncs every file it writes.
        char shm[] = "/dev/shm/tobbin_flow_XXXXXX", tmp[] = "/tmp/tobbin_flow_XXXXXX";
        char* tmpl = mkdtemp(shm) ? shm : tmp;
        if (tmpl == tmp) {
            ASSERT_NE(mkdtemp(tmp), nullptr);
        }
        dir_ = tmpl;
        fs::copy(fs::path(root) / "Resources/Games/Tobbin", dir_, fs::copy_options::recursive);
        fs::remove(dir_ / "Tobbin.exe");
        fs::remove(dir_ / "Settings/savegame.svg");
        old_ = fs::current_path();
        fs::current_path(dir_);

        on_wait = [this](int ms) {
            waits.push_back(ms);
            if (ms == 40 || ms == 80) ++frames;
            if (--budget < 0 || frames > max_frames) throw Stuck{};
            if (script) script(ms);
        };
        on_play = [this](SAMPLE* s, bool loop) { sounds.push_back((loop ? "loop " : "play ") + sound_name(s)); };
        on_stop = [this](SAMPLE* s) { sounds.push_back("stop " + sound_name(s)); };
    }
    void TearDown() override {
        on_wait = nullptr;
        on_play = nullptr;
        on_stop = nullptr;
        free_media();
        // A set-up that stopped early never left the old folder or made the copy.
        if (!old_.empty()) fs::current_path(old_);
        if (!dir_.empty()) fs::remove_all(dir_);
        AllegroHeadless::TearDown();
    }

    // The sound setting the program will read at its menu entry: only the
    // code, which the program writes back whole when it leaves the menu.
    static void sound(bool on) {
        std::ofstream("Settings/Tobbin.cfg") << (on ? "4721\n" : "3958\n");
        mute = on ? -1 : 1;  // the file must decide
    }
    static int cfg_lines() {
        std::string t = slurp("Settings/Tobbin.cfg");
        return int(std::count(t.begin(), t.end(), '\n'));
    }
    static void hold_mouse(int x, int y) {
        mouse_x = x;
        mouse_y = y;
        mouse_b = 1;
    }
    static void new_game() { hold_mouse(360, 180); }
    static void continue_game() { hold_mouse(360, 70); }
    static void quit() { hold_mouse(70, 40); }
    static void lift_mouse() { mouse_b = 0; }
    static void bots_away() {
        for (bot* b : bots) b->dead = 1;
    }
    static void put_hero(int x, int y, int dir = 2) {
        p.x = x;
        p.y = y;
        p.dir = dir;
    }

    // The saved game as the program would load it.
    static Save saved(const std::string& text) {
        std::ofstream("Settings/savegame.svg") << text;
        return saved_file();
    }
    static std::string save_text() { return slurp("Settings/savegame.svg"); }

    // Between two runs of the program in one test: a fresh record, no world
    // under way, nothing held.
    void next_run() {
        waits.clear();
        sounds.clear();
        frames = 0;
        w1c = w2c = w3c = w4c = 0;
        lift_mouse();
        release_all();
    }

    int play() {
        try {
            return run();
        } catch (Stuck&) {
            ADD_FAILURE() << "the program never got where the script expected; " << frames << " frames";
            return -99;
        }
    }

    fs::path dir_, old_;
    std::vector<int> waits;
    std::vector<std::string> sounds;
    std::function<void(int)> script;
    long budget = 200000;
    int frames = 0, max_frames = 2000;
};

}  // namespace tobbin_test
