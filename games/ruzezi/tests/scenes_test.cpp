// Tessmark's scenes: the program runs from its own start-up with the built
// pictures and sounds, keys are held by tick, and the whole screen and every
// sound call are compared with the references in scenes/.
//
// A tick is one of the program's waits: tick t is the t-th call of rest()
// (a credit card, a poll of the instruction page, a level card, a trap's
// message, a step of a slide, the 100 ms at the end of a frame). A look at
// tick t sees the screen as it stands during that wait; keys set at tick t
// are read once it is over. Sound lines are stamped with the tick before
// them; "rest <ms>" marks every wait but the run of 100 ms ones that
// follows the first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "allegro_headless.h"
#include "ruzezi.h"
#include "scene.h"

namespace {

const char* const kGame = "Tessmark";

// The keys the scripts hold: the arrows, P, R (restart) and Esc.
const std::map<std::string, int>& key_names() {
    static const std::map<std::string, int> k = {{"U", KEY_UP},  {"D", KEY_DOWN}, {"L", KEY_LEFT}, {"R", KEY_RIGHT},
                                                 {"P", KEY_P},   {"Rst", KEY_R},  {"Esc", KEY_ESC}};
    return k;
}

// "5:P 7:D 28:Rst 153:D+Rst 160:-": from tick 5 on P alone is held, from 7
// down alone, and so on; "-" holds nothing.
std::map<long, std::vector<int>> parse_script(const std::string& script) {
    std::map<long, std::vector<int>> out;
    std::istringstream in(script);
    std::string tok;
    while (in >> tok) {
        const size_t colon = tok.find(':');
        EXPECT_NE(colon, std::string::npos) << "bad step " << tok;
        if (colon == std::string::npos) continue;
        std::vector<int>& held = out[std::stol(tok.substr(0, colon))];
        std::istringstream keys(tok.substr(colon + 1));
        std::string k;
        while (std::getline(keys, k, '+')) {
            if (k == "-") continue;
            auto it = key_names().find(k);
            EXPECT_NE(it, key_names().end()) << "no key " << k;
            if (it != key_names().end()) held.push_back(it->second);
        }
    }
    return out;
}

// A look at `tick`, compared with the reference of scene `ref` (empty: this
// scene) at `ref_tick` (0: the same tick): a screen that must equal one seen
// elsewhere is compared with that one.
struct Look {
    long tick;
    std::string ref;
    long ref_tick;
};

struct Scene {
    std::string name;
    std::string script;
    std::vector<Look> looks;
    long end;      // the last tick of the run
    bool returns;  // the program itself ends after `end` (else the scene stops it there)
    bool new_game; // a new run follows this end
    std::vector<Look> at_exit{};  // the screen once the program has returned
};

std::ostream& operator<<(std::ostream& os, const Scene& s) { return os << s.name; }

// The solutions that bring each scene to its level, from the page on; the
// keys are let go on each winning frame, as a key held into the next level
// would slide its piece at once.
const std::string kToLevel2 = "5:P 7:D 27:R 54:U 71:L 87:U 91:L 101:D 123:L 126:-";
const std::string kToLevel3 = kToLevel2 + " 128:D 139:R 153:D 165:L 179:U 189:R 219:D 225:L 236:U 244:L 249:-";
const std::string kToLevel4 = kToLevel3 + " 251:R 268:D 289:R 297:U 299:R 306:U 320:L 327:U 333:R 337:D 358:R 362:-";
const std::string kToLevel5 = kToLevel4 + " 364:R 379:D 382:R 396:U 399:R 402:D 424:-";

std::vector<Look> own(std::initializer_list<long> ticks) {
    std::vector<Look> v;
    for (long t : ticks) v.push_back({t, "", 0});
    return v;
}

const Scene kScenes[] = {
    // The three credit cards (1-3), the title (4), the page (5); the arrows
    // and R do nothing there (7), and Esc ends the run before any music.
    {"start", "5:U+D+L+R+Rst 7:Esc",
     {{1, "", 0}, {2, "", 0}, {3, "", 0}, {4, "", 0}, {5, "", 0}, {7, "start", 5}}, 7, true, true},
    // P held through the cards: the page does not wait, level 1's card comes at tick 5.
    {"p_held_through_cards", "2:P 5:Esc", {{5, "level1", 6}}, 5, true, false},
    // Level 1: its card (6) and start (7); up against the wall refused (no
    // sound); a slide down (18) to rest on the wall (28), R back to the start
    // (29), then the solution, looked at inside its first slide right (62),
    // up (85) and left (101), and the win on the target (148).
    {"level1", "5:P 7:U 8:D 28:Rst 29:D 49:R 76:U 93:L 109:U 113:L 123:D 145:L",
     own({6, 7, 18, 28, 29, 62, 85, 101, 148}), 149, false, false},
    // Level 2: card (127), start (128), down (133) to the wall (139), right
    // (146); a slide with R held (158) runs to its wall, then the piece jumps
    // back (165); the solution, left (209), up (221), the win (286).
    {"level2", kToLevel2 + " 128:D 139:R 153:D+Rst 165:D 176:R 190:D 202:L 216:U 226:R 256:D 262:L 273:U 281:L",
     own({127, 128, 133, 139, 146, 158, 165, 209, 221, 286}), 287, false, false},
    // Level 3: card (250), start (251); up held against a wall together with
    // right slides right (260) to the wall (268); down (279), up (314), left
    // (324), the win (362).
    {"level3", kToLevel3 + " 251:U+R 268:D 289:R 297:U 299:R 306:U 320:L 327:U 333:R 337:D 358:R",
     own({250, 251, 260, 268, 279, 314, 324, 362}), 363, false, false},
    // Level 4: card (363), start (364), down (370) to the wall (377), right
    // (379), left (381), as its solution has none, R (384); then the
    // solution, right (390), up (417), the win (444).
    {"level4", kToLevel4 + " 364:D 377:R 380:L 383:Rst 384:R 399:D 402:R 416:U 419:R 422:D",
     own({363, 364, 370, 377, 379, 381, 384, 390, 417, 444}), 445, false, false},
    // Level 5 in its fewest slides, never on a trap: card (425), start (426),
    // right (435) to the wall (444), down (455), left (468), up (479); the win
    // (546) ends the program.
    {"level5", kToLevel5 + " 426:R 444:D 466:L 470:U 487:R 497:D 512:L 517:U 527:L 531:U 538:L 540:D",
     own({425, 426, 435, 444, 455, 468, 479, 546}), 546, true, true},
    // Level 5's traps: down with R held lands on (1, 10) but the restart comes
    // first (436); then each trap in turn: its card again, "Got You!!!" over
    // the grid with its new walls, the box wiped and the piece home (446-448
    // for (1, 10), 516-518 for (9, 6), 622-624 for (22, 11)); the solution
    // still wins with all three walled in (744).
    {"level5_traps",
     kToLevel5 + " 426:D+Rst 436:D 448:R 466:D 488:L 492:U 509:L 518:R 536:D 558:L 562:U 579:R 589:D 604:L 609:U" +
         " 619:R 624:R 642:D 664:L 668:U 685:R 695:D 710:L 715:U 725:L 729:U 736:L 738:D",
     {{436, "", 0},
      {446, "level5", 425},
      {447, "", 0},
      {448, "", 0},
      {516, "level5", 425},
      {517, "", 0},
      {518, "", 0},
      {622, "level5", 425},
      {623, "", 0},
      {624, "", 0},
      {744, "", 0}},
     744, true, false},
    // Esc held while a slide runs: the slide ends (26), and so does the
    // program, without the frame's wait.
    {"esc_in_slide", "5:P 7:D 12:Esc", own({26}), 26, true, true},
};

// Steps of one frame that meet on the same cell or the same state, both due
// in the same frame, in the order a frame takes them: the slide, the
// restart, level 5's trap, the redraw, the win test and Esc. (A slide onto a
// trap with R held is level5_traps' first look; R with any level's last
// slide is in the rules tests.)
const Scene kMeetings[] = {
    // Level 1's last slide ends on the target (125) with R held: the restart
    // sends the piece home, so the redraw paints the cell it left, the target,
    // in floor colour, and the win test finds the start cell (126); the next
    // frame is still level 1's (127), not level 2's card.
    {"meet_restart_on_target", "5:P 7:D 27:R 54:U 71:L 87:U 91:L 101:D 123:L+Rst 126:-",
     {{125, "", 0}, {126, "", 0}, {127, "meet_restart_on_target", 126}}, 127, false, false},
    // Esc held as a slide comes to rest on level 5's trap (1, 10): the trap's
    // card (436) and message (437) run, the box is wiped and the piece drawn
    // home, and the program ends at the end of that frame.
    {"meet_esc_in_trap", kToLevel5 + " 426:D+Esc",
     {{436, "level5", 425}, {437, "level5_traps", 447}}, 437, true, false,
     {{0, "level5_traps", 448}}},
};

// The files of the game folder with their sizes and times: a run leaves it as it was.
std::string folder_listing(const std::string& dir) {
    std::string out;
    DIR* d = opendir(dir.c_str());
    if (!d) return "(no folder " + dir + ")";
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
        const std::string p = dir + "/" + n;
        struct stat st;
        if (stat(p.c_str(), &st) != 0) continue;
        out += p + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtime) + "\n";
        if (S_ISDIR(st.st_mode)) out += folder_listing(p);
    }
    return out;
}

// The program's own body, run in this (child) process with keys held by
// `script`; `at` sees the screen at each tick before the keys change. It
// stops the run after tick `stop_at` (0: let the program end by itself).
struct ProgramRun {
    int status = -1;  // what the program returned; -1 when stopped
    long ticks = 0;
    bool stopped = false;
};

ProgramRun run_program(const std::string& script, long stop_at, const std::function<void(long tick, unsigned ms)>& at) {
    const auto steps = parse_script(script);
    ProgramRun run;
    bc_scene::on_rest = [&](unsigned ms) {
        const long tick = ++run.ticks;
        bc_scene::log_tick(tick);
        if (at) at(tick, ms);
        auto it = steps.find(tick);
        if (it != steps.end()) {
            for (const auto& k : key_names()) key[k.second] = 0;
            for (int k : it->second) key[k] = 1;
        }
        if (stop_at && tick >= stop_at) {
            run.stopped = true;
            throw bc_scene::Stop{};
        }
        if (tick > 5000) {
            ADD_FAILURE() << "the run goes on past tick 5000";
            throw bc_scene::Stop{};
        }
    };
    try {
        run.status = ruzezi::program();
    } catch (const bc_scene::Stop&) {
    }
    bc_scene::on_rest = nullptr;
    return run;
}

// Runs `scene` in this (child) process, looking at its ticks and comparing
// its sound log with `log_ref`.
void play(const Scene& scene, const std::string& log_ref) {
    bc_scene::enter_game_folder(kGame);
    bc_scene::log_clear();
    long looked = 0;
    unsigned pace = 0;
    const ProgramRun run = run_program(scene.script, scene.returns ? 0 : scene.end, [&](long tick, unsigned ms) {
        if (ms != pace || ms != 100) bc_scene::log_note("rest " + std::to_string(ms));
        pace = ms;
        for (const Look& l : scene.looks)
            if (l.tick == tick) {
                ++looked;
                // Writing references anew writes only a scene's own.
                if (bc_scene::updating() && !l.ref.empty()) continue;
                SCOPED_TRACE("scene " + scene.name + " tick " + std::to_string(tick));
                bc_scene::check_screen(l.ref.empty() ? scene.name : l.ref, l.ref_tick ? l.ref_tick : tick);
            }
    });
    if (scene.returns) {
        EXPECT_EQ(run.status, 0) << "scene " << scene.name;
        EXPECT_EQ(run.ticks, scene.end) << "scene " << scene.name << " ended at another tick";
    } else {
        EXPECT_TRUE(run.stopped) << "scene " << scene.name << " ended at tick " << run.ticks << " before tick "
                                 << scene.end;
    }
    EXPECT_EQ(looked, long(scene.looks.size())) << "scene " << scene.name << ": a look was never reached";
    for (const Look& l : scene.at_exit)
        if (!bc_scene::updating() || l.ref.empty()) bc_scene::check_screen(l.ref.empty() ? scene.name : l.ref, l.ref_tick);
    bc_scene::check_log(log_ref);
}

class RuzeziScenes : public ::testing::TestWithParam<Scene> {};

TEST_P(RuzeziScenes, ScreensAndSounds) {
    const Scene& scene = GetParam();
    const std::string folder = std::string(BC_SCENE_COLLECTION) + "/Resources/Games/" + kGame;
    const std::string before = folder_listing(folder);
    bc_scene::fresh_process([&] { play(scene, scene.name); });
    if (!scene.new_game) return;
    // The program keeps nothing between runs: the next one starts as the
    // first did, with the first game's pictures and sounds.
    EXPECT_EQ(folder_listing(folder), before) << "the run after scene " << scene.name << " changed the game folder";
    const Scene again{"new_game_after_" + scene.name,
                      "5:P",
                      {{1, "start", 0},
                       {2, "start", 0},
                       {3, "start", 0},
                       {4, "start", 0},
                       {5, "start", 0},
                       {6, "level1", 0},
                       {7, "level1", 0}},
                      7,
                      false,
                      false};
    bc_scene::fresh_process([&] { play(again, "new_game"); });
}

INSTANTIATE_TEST_SUITE_P(Tessmark, RuzeziScenes, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& i) { return i.param.name; });
INSTANTIATE_TEST_SUITE_P(Meetings, RuzeziScenes, ::testing::ValuesIn(kMeetings),
                         [](const ::testing::TestParamInfo<Scene>& i) { return i.param.name; });

}  // namespace

namespace {

const Scene& scene_named(const std::string& name) {
    for (const Scene& s : kScenes)
        if (s.name == name) return s;
    ADD_FAILURE() << "no scene " << name;
    return kScenes[0];
}

// The program's own start-up opens a 32-bit 640 x 480 screen, loads each
// picture and sound from its own file, and starts level 1's tune looped at
// volume 190 once P is held, just before the level's card.
TEST(RuzeziStartUp, LoadsEachFileAndStartsLevelOnesTuneLooped) {
    bc_scene::fresh_process([] {
        bc_scene::enter_game_folder(kGame);
        bc_scene::log_clear();
        const ProgramRun run = run_program("5:P", 6, nullptr);
        EXPECT_TRUE(run.stopped);
        const std::vector<std::string> want = {
            "@0 allegro_init",
            "@0 install_timer",
            "@0 install_keyboard",
            "@0 install_sound DIGI_AUTODETECT MIDI_AUTODETECT NULL",
            "@0 set_color_depth 32",
            "@0 set_gfx_mode GFX_AUTODETECT 640x480 virtual 0x0",
            "@0 load Sound_FX/hitwall.wav",
            "@0 load Sound_FX/bgtlv9.wav",
            "@0 load Sound_FX/bglv10.wav",
            "@5 play Sound_FX/bgtlv9.wav vol=190 pan=128 freq=1000 loop=1",
        };
        EXPECT_EQ(bc_scene::log(), want);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(bitmap_color_depth(screen), 32);
        // The screen above is the harness's own; the program's choice shows in
        // the depth it leaves set and in the pictures it loaded under it.
        EXPECT_EQ(get_color_depth(), 32);
        EXPECT_EQ(SCREEN_W, 640);
        EXPECT_EQ(SCREEN_H, 480);
        struct Picture {
            BITMAP* got;
            const char* file;
            int w, h;
        } const pictures[] = {{ruzezi::author, "Graphics/author.bmp", 640, 480},
                              {ruzezi::title, "Graphics/title.bmp", 640, 480},
                              {ruzezi::player, "Graphics/player.bmp", 20, 20}};
        for (const Picture& p : pictures) {
            BITMAP* file = load_bitmap(p.file, nullptr);
            ASSERT_NE(file, nullptr) << p.file;
            EXPECT_EQ(file->w, p.w) << p.file;
            EXPECT_EQ(file->h, p.h) << p.file;
            EXPECT_EQ(bitmap_color_depth(p.got), 32) << p.file;
            EXPECT_TRUE(bc_scene::same_pixels(p.got, file)) << "not the picture of " << p.file;
            destroy_bitmap(file);
        }
        struct Sound {
            SAMPLE* got;
            const char* file;
        } const sounds[] = {{ruzezi::hitwall, "Sound_FX/hitwall.wav"},
                            {ruzezi::backlv1_9, "Sound_FX/bgtlv9.wav"},
                            {ruzezi::backlv10, "Sound_FX/bglv10.wav"}};
        for (const Sound& s : sounds) {
            SAMPLE* file = load_sample(s.file);
            ASSERT_NE(file, nullptr) << s.file;
            EXPECT_TRUE(bc_scene::same_sound(s.got, file)) << "not the sound of " << s.file;
            destroy_sample(file);
        }
    });
}

// Over a whole run: one looped copy of the first tune from level 1 to 4,
// stopped just before level 5's own tune starts, looped at full volume; every
// other sound is the wall's, once at full volume, centred, at normal speed.
TEST(RuzeziStartUp, TheTunesOfAWholeRun) {
    bc_scene::fresh_process([] {
        bc_scene::enter_game_folder(kGame);
        bc_scene::log_clear();
        const Scene& s = scene_named("level5");
        const ProgramRun run = run_program(s.script, 0, nullptr);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.ticks, s.end);
        std::vector<std::string> tunes;
        int walls = 0;
        for (const std::string& l : bc_scene::log()) {
            if (l.find("hitwall.wav vol=") == std::string::npos)
                tunes.push_back(l);
            else if (l.substr(l.find(' ')) == " play Sound_FX/hitwall.wav vol=255 pan=128 freq=1000 loop=0")
                ++walls;
            else
                ADD_FAILURE() << "wall sound played as " << l;
        }
        const std::vector<std::string> want = {
            "@0 allegro_init",
            "@0 install_timer",
            "@0 install_keyboard",
            "@0 install_sound DIGI_AUTODETECT MIDI_AUTODETECT NULL",
            "@0 set_color_depth 32",
            "@0 set_gfx_mode GFX_AUTODETECT 640x480 virtual 0x0",
            "@0 load Sound_FX/hitwall.wav",
            "@0 load Sound_FX/bgtlv9.wav",
            "@0 load Sound_FX/bglv10.wav",
            "@5 play Sound_FX/bgtlv9.wav vol=190 pan=128 freq=1000 loop=1",
            "@424 stop Sound_FX/bgtlv9.wav",
            "@424 play Sound_FX/bglv10.wav vol=255 pan=128 freq=1000 loop=1",
        };
        EXPECT_EQ(tunes, want);
        EXPECT_EQ(walls, 8 + 10 + 11 + 6 + 12) << "one wall sound for each slide of the five solutions";
    });
}

// Without its pictures and sounds (an empty folder) the program still runs:
// nothing missing is drawn or played.
TEST(RuzeziStartUp, MissingFilesAreNeitherDrawnNorPlayed) {
    bc_scene::fresh_process([] {
        char dir[] = "/tmp/ruzezi-empty-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        bc_scene::log_clear();
        std::vector<std::string> seen;
        const ProgramRun run = run_program("5:P 7:D 12:Esc", 0, [&](long tick, unsigned) {
            auto is = [](int x, int y, int r, int g, int b) { return getpixel(screen, x, y) == makecol(r, g, b); };
            if (tick == 1 && !is(100, 300, 0, 0, 0)) seen.push_back("tick 1: something where the credit picture goes");
            if (tick == 4 && !is(100, 300, 188, 188, 188)) seen.push_back("tick 4: something where the title goes");
            if (tick == 5 && !is(215, 45, 188, 188, 188)) seen.push_back("tick 5: a piece on the page");
            if (tick == 26 && !is(30, 410, 188, 188, 188)) seen.push_back("tick 26: a piece on the grid");
        });
        rmdir(dir);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.ticks, 26);
        EXPECT_TRUE(seen.empty()) << seen[0];
        const std::vector<std::string> want = {
            "@0 allegro_init",
            "@0 install_timer",
            "@0 install_keyboard",
            "@0 install_sound DIGI_AUTODETECT MIDI_AUTODETECT NULL",
            "@0 set_color_depth 32",
            "@0 set_gfx_mode GFX_AUTODETECT 640x480 virtual 0x0",
            "@0 load Sound_FX/hitwall.wav (missing)",
            "@0 load Sound_FX/bgtlv9.wav (missing)",
            "@0 load Sound_FX/bglv10.wav (missing)",
        };
        EXPECT_EQ(bc_scene::log(), want);
    });
}

// A whole run without the files, through every level to the end: the tune of
// levels 1 to 4 that never loaded is neither played nor stopped before level 5.
TEST(RuzeziStartUp, AWholeRunWithoutFilesPlaysAndStopsNothing) {
    bc_scene::fresh_process([] {
        char dir[] = "/tmp/ruzezi-empty-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        bc_scene::log_clear();
        const Scene& s = scene_named("level5");
        const ProgramRun run = run_program(s.script, 0, nullptr);
        rmdir(dir);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.ticks, s.end);
        const std::vector<std::string> want = {
            "@0 allegro_init",
            "@0 install_timer",
            "@0 install_keyboard",
            "@0 install_sound DIGI_AUTODETECT MIDI_AUTODETECT NULL",
            "@0 set_color_depth 32",
            "@0 set_gfx_mode GFX_AUTODETECT 640x480 virtual 0x0",
            "@0 load Sound_FX/hitwall.wav (missing)",
            "@0 load Sound_FX/bgtlv9.wav (missing)",
            "@0 load Sound_FX/bglv10.wav (missing)",
        };
        EXPECT_EQ(bc_scene::log(), want);
    });
}

}  // namespace
