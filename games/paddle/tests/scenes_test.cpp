// Rallix War as a player sees and hears it: the program runs from its own
// main (renamed rallix_main for this binary) with the built pictures and sounds,
// each look compares the whole screen with a picture in scenes/, and each
// scene's sound calls, with every change of the program's wait, are
// compared with its log there.
//
// A tick is one rest() of the program, counted from 1: a credit card, a
// poll of the instruction page, the P prompt, the pause or a score page,
// one frame of play (its nap), a step of an end screen's disc. The screen
// looked at in a tick is the one the program shows while it waits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "paddle.h"
#include "scene.h"

int rallix_main();

using namespace rallix;

namespace {

using Act = std::function<void()>;

struct Step {
    long tick;
    Act act;
};

// A look at the screen in a tick. `as`/`as_tick` name another scene's
// reference that the screen must equal (a new game's first frames are a
// first game's); kAfter looks once the program has ended.
constexpr long kAfter = 0;
struct Look {
    long tick;
    std::string as = "";
    long as_tick = 0;
};

struct Scene {
    std::string name;
    std::vector<Step> steps;
    std::vector<Look> looks;
    long last;           // the scene stops in this tick...
    bool quits = false;  // ...or the program ends by itself after it
};

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

Act hold(std::vector<int> keys) {
    return [keys] {
        for (int k : keys) key[k] = 1;
    };
}
Act let_go(std::vector<int> keys) {
    return [keys] {
        for (int k : keys) key[k] = 0;
    };
}

// PADDLE_SCENE_TRACE=1 prints the play state at every tick, to find the
// ticks of a new scene.
bool tracing() { return std::getenv("PADDLE_SCENE_TRACE") != nullptr; }

void play_scene(const Scene& s) {
    // A look or a step the run never gets to would pass unseen.
    for (const Look& l : s.looks)
        EXPECT_TRUE(l.tick == kAfter ? s.quits : l.tick >= 1 && l.tick <= s.last)
            << "scene " << s.name << ": the look at tick " << l.tick << " is never reached";
    for (const Step& st : s.steps)
        EXPECT_TRUE(st.tick >= 1 && st.tick <= s.last)
            << "scene " << s.name << ": the step at tick " << st.tick << " is never reached";
    bc_scene::fresh_process([&] {
        bc_scene::enter_game_folder("Rallix War");
        bc_scene::log_clear();
        long tick = 0;
        long last_ms = -1;
        bool reached = false;
        bc_scene::on_rest = [&](unsigned ms) {
            ++tick;
            bc_scene::log_tick(tick);
            // The wait sets the pace of every screen: its changes are logged.
            if (long(ms) != last_ms) bc_scene::log_note("rest " + std::to_string(ms));
            last_ms = ms;
            if (tracing())
                std::fprintf(stderr,
                             "%ld ms=%u ball %d,%d,%d p1 %d,%d flag %d bot %d bul %d,%d,%d "
                             "up %d,%d,%d,%d,%d,%d con %d\n",
                             tick, ms, bl.x, bl.y, bl.dir, p1.y, p1.score, p1.flag, b1.y, bul.x, bul.y,
                             bul.active, plus1.x, plus1.y, plus1.visible, plus1.active, plus1.type,
                             plus1.timer, con);
            for (const Look& l : s.looks)
                if (l.tick == tick)
                    bc_scene::check_screen(l.as.empty() ? s.name : l.as, l.as.empty() ? tick : l.as_tick);
            for (const Step& st : s.steps)
                if (st.tick == tick) st.act();
            if (tick == s.last && !s.quits) {
                reached = true;
                throw bc_scene::Stop{};
            }
            if (tick > s.last) {
                ADD_FAILURE() << "scene " << s.name << " still runs at tick " << tick;
                throw bc_scene::Stop{};
            }
        };
        int status = -1;
        try {
            status = rallix_main();
        } catch (const bc_scene::Stop&) {
        }
        if (s.quits) {
            EXPECT_EQ(status, 0) << "scene " << s.name;
            EXPECT_EQ(tick, s.last) << "scene " << s.name << ": the program ended in another tick";
            for (const Look& l : s.looks)
                if (l.tick == kAfter) bc_scene::check_screen(l.as, l.as_tick);
        } else {
            EXPECT_TRUE(reached) << "scene " << s.name << " ended at tick " << tick << ", before " << s.last;
        }
        bc_scene::check_log(s.name);
    });
}

// Start-up through the program's own code, up to its first credit card:
// each picture and sample global holds its own file (a swapped or repeated
// file would only show on some later screen or cue), the back buffer is the
// screen's size, and the opening tune is start.wav, looping, before the
// credits.
TEST(StartUp, EachFileInItsGlobalAndTheOpeningTuneLooping) {
    bc_scene::fresh_process([] {
        bc_scene::enter_game_folder("Rallix War");
        bc_scene::log_clear();
        bool first_card = false;
        bc_scene::on_rest = [&](unsigned) {
            first_card = true;
            throw bc_scene::Stop{};
        };
        try {
            rallix_main();
        } catch (const bc_scene::Stop&) {
        }
        ASSERT_TRUE(first_card) << "the program ended before its credits";
        const std::vector<std::string> heard = bc_scene::log();

        const struct {
            BITMAP* const* global;
            const char* file;
        } pictures[] = {
            {&author, "Graphics/author.bmp"},     {&title, "Graphics/title.bmp"},
            {&usaflag, "Graphics/usaflag.bmp"},   {&ussrflag, "Graphics/ussrflag.bmp"},
            {&missle, "Graphics/missle.bmp"},     {&las, "Graphics/laser.bmp"},
            {&pwup1, "Graphics/pwup1.bmp"},       {&pwup2, "Graphics/pwup2.bmp"},
            {&pwup3, "Graphics/pwup3.bmp"},       {&pwup4, "Graphics/pwup4.bmp"},
            {&pwup5, "Graphics/pwup5.bmp"},       {&pwup6, "Graphics/pwup6.bmp"},
            {&pwup7, "Graphics/pwup7.bmp"},       {&pwup8, "Graphics/pwup8.bmp"},
        };
        std::vector<BITMAP*> files;
        for (const auto& p : pictures) {
            BITMAP* want = load_bitmap(p.file, nullptr);
            ASSERT_NE(want, nullptr) << p.file << " is missing from the built game";
            EXPECT_TRUE(bc_scene::same_pixels(*p.global, want)) << "the global for " << p.file << " holds another picture";
            for (size_t i = 0; i < files.size(); ++i)
                EXPECT_FALSE(bc_scene::same_pixels(files[i], want))
                    << p.file << " is the same picture as " << pictures[i].file;
            files.push_back(want);
        }

        const struct {
            SAMPLE* const* global;
            const char* file;
        } samples[] = {
            {&back1, "Sound_FX/back.wav"},        {&start, "Sound_FX/start.wav"}, {&paused, "Sound_FX/pause.wav"},
            {&hitflag, "Sound_FX/hit_flag.wav"}, {&lose, "Sound_FX/lose.wav"},   {&plsht, "Sound_FX/lazer.wav"},
            {&powsound, "Sound_FX/powerup.wav"},
        };
        std::vector<std::string> want_heard = {"@0 allegro_init",
                                               "@0 install_timer",
                                               "@0 install_keyboard",
                                               "@0 install_sound DIGI_AUTODETECT MIDI_AUTODETECT NULL",
                                               "@0 set_color_depth 32",
                                               "@0 set_gfx_mode GFX_AUTODETECT 640x480 virtual 0x0"};
        for (const auto& s : samples) {
            want_heard.push_back(std::string("@0 load ") + s.file);
            SAMPLE* want = load_sample(s.file);
            ASSERT_NE(want, nullptr) << s.file << " is missing from the built game";
            EXPECT_TRUE(bc_scene::same_sound(*s.global, want)) << "the global for " << s.file << " holds another sound";
        }
        want_heard.push_back("@0 play Sound_FX/start.wav vol=200 pan=128 freq=1000 loop=1");
        EXPECT_EQ(heard, want_heard);

        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->w, 640);
        EXPECT_EQ(buffer->h, 480);
    });
}

class Scenes : public ::testing::TestWithParam<Scene> {};

TEST_P(Scenes, ShowsAndPlaysAsBefore) { play_scene(GetParam()); }

// The credits are ticks 1-4 and the instruction page polls from tick 5; a
// flag chosen there leaves it after tick 6, the P prompt polls from tick 7,
// and P held there makes tick 7 + n the n-th frame of play.
constexpr long kPage = 5, kPrompt = 7;
constexpr long frame(long n) { return kPrompt + n; }

// An end screen after the game ended in tick e (the last frame's nap): the
// disc grows one radius a tick from 10, waits once at 300, then the score
// page polls. A there brings the next game's P prompt two ticks later
// (A and Q together: one tick), whose frames follow as the first game's.
constexpr long disc(long e, long radius) { return e + radius - 9; }
constexpr long score_page(long e) { return e + 293; }
constexpr long next_prompt(long e) { return score_page(e) + 2; }

// The program seeds its dice with the clock in every frame and the scenes'
// clock stands still, so every power-up would be the same one in the same
// place: a scene throws the dice itself in the frame one appears.
Act dice(int type, int y) {
    return [=] {
        plus1.type = type;
        plus1.y = y;
    };
}
Act set_score(int s) {
    return [=] { p1.score = s; };
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<Look> operator+(std::vector<Look> a, const std::vector<Look>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The first game as the USA (1 on the instruction page, P at once).
const std::vector<Step> kAsUsa = {
    {kPage, hold({KEY_1})}, {kPrompt, hold({KEY_P})}, {frame(1), let_go({KEY_1, KEY_P})}};

// A new game after an end screen that ended in tick e: its prompt and first
// frames are the first game's; `a` holds the keys that leave the score page.
std::vector<Step> again_steps(long e, std::vector<int> a = {KEY_A}) {
    const long prompt = a.size() > 1 ? next_prompt(e) - 1 : next_prompt(e);
    return {{score_page(e), hold(a)}, {prompt, let_go(a)}, {prompt, hold({KEY_P})}, {prompt + 1, let_go({KEY_P})}};
}
std::vector<Look> again_looks(long e, bool both = false) {
    const long prompt = both ? next_prompt(e) - 1 : next_prompt(e);
    return {{prompt, "usa", kPrompt}, {prompt + 1, "usa", frame(1)}, {prompt + 2, "usa", frame(2)}};
}
// Looks at an end screen: the game's last frame, the disc half grown and
// whole, and the score page.
std::vector<Look> end_looks(long e) { return {{e}, {disc(e, 150)}, {disc(e, 300) + 1}, {score_page(e)}}; }

// A power-up of `type` appears at frame 41 (the score is set just short of
// 5000), level with the laser that the player fires at frame 42 from the
// flag at 200; the laser claims it at frame 88 (looked at for one type)
// and vanishes at frame 98.
Scene powerup(int type, std::vector<Step> steps, std::vector<Look> looks, long last, bool quits = false) {
    return {"powerup" + std::to_string(type),
            kAsUsa + std::vector<Step>{{frame(40), set_score(4999)},
                                       {frame(41), dice(type, 230)},
                                       {frame(41), hold({KEY_SPACE})},
                                       {frame(42), let_go({KEY_SPACE})}} +
                steps,
            std::vector<Look>{{frame(60)}, {frame(100)}} + looks, last, quits};
}

std::vector<Scene> scenes() {
    return {
        // Credits, the instruction page, and Esc there ends the program
        // with the page still shown.
        {"start", {{kPage, hold({KEY_ESC})}}, {{1}, {2}, {3}, {4}, {kPage}, {kAfter, "start", kPage}}, kPage,
         true},
        {"usa",
         kAsUsa + std::vector<Step>{{frame(400), hold({KEY_UP})}, {frame(450), let_go({KEY_UP})}},
         {{kPrompt}, {frame(1)}, {frame(2)}, {frame(100)}, {frame(306)}, {frame(451)}},
         frame(451)},
        {"ussr",
         {{kPage, hold({KEY_2})}, {kPrompt, hold({KEY_P})}, {frame(1), let_go({KEY_2, KEY_P})}},
         {{kPrompt}, {frame(1)}, {frame(306)}},
         frame(306)},
        // Both digits choose the USSR, and the USA's digit held on into play
        // changes nothing; Esc in play ends the program.
        {"both_digits",
         {{kPage, hold({KEY_1, KEY_2})}, {kPrompt, hold({KEY_P})}, {frame(1), hold({KEY_ESC})}},
         {{kPrompt, "ussr", kPrompt}, {frame(1), "ussr", frame(1)}},
         frame(1), true},
        // Esc at the P prompt ends the program with the prompt shown.
        {"esc_prompt", {{kPage, hold({KEY_1})}, {kPrompt, hold({KEY_ESC})}}, {{kAfter, "usa", kPrompt}}, kPrompt,
         true},
        // The player's flag moved out of the missile's way: lost, and Q on
        // the score page ends the program with the page shown.
        {"lose",
         kAsUsa + std::vector<Step>{{frame(1), hold({KEY_UP})}, {frame(200), let_go({KEY_UP})},
                                    {score_page(frame(918)), hold({KEY_Q})}},
         end_looks(frame(918)) + std::vector<Look>{{kAfter, "lose", score_page(frame(918))}},
         score_page(frame(918)), true},
        // A laser fired from the flag at 60 meets the missile at (485, 95);
        // A and Q held together start another game.
        {"explode",
         kAsUsa + std::vector<Step>{{frame(1), hold({KEY_UP})}, {frame(140), let_go({KEY_UP})},
                                    {frame(751), hold({KEY_SPACE})}, {frame(752), let_go({KEY_SPACE})}} +
             again_steps(frame(775), {KEY_A, KEY_Q}),
         end_looks(frame(775)) + again_looks(frame(775), true),
         next_prompt(frame(775)) + 1},
        // One laser at a time: held SPACE sends the next one the frame after
        // the last vanished at the middle.
        {"laser",
         kAsUsa + std::vector<Step>{{frame(10), hold({KEY_SPACE})}, {frame(68), let_go({KEY_SPACE})}},
         {{frame(12)}, {frame(67)}, {frame(68)}, {frame(69)}},
         frame(69)},
        // The frames shorten as the score passes 30000, 70000 and 100000.
        {"speed",
         kAsUsa + std::vector<Step>{{frame(10), set_score(29990)}, {frame(30), set_score(69990)},
                                    {frame(50), set_score(99990)}},
         {{frame(21)}, {frame(41)}, {frame(61)}},
         frame(62)},
        // Enter seen at the end of frame 51 pauses with the pause polling
        // from tick 58; C resumes on a cleared screen (tick 61) and the next
        // frame brings the field back. Esc in a second pause ends the
        // program with the pause text left on the screen.
        {"pause",
         kAsUsa + std::vector<Step>{{frame(50), hold({KEY_ENTER})}, {58, let_go({KEY_ENTER})}, {60, hold({KEY_C})},
                                    {61, let_go({KEY_C})}, {70, hold({KEY_ENTER})}, {71, let_go({KEY_ENTER})},
                                    {72, hold({KEY_ESC})}},
         {{58}, {61}, {62}, {71}, {kAfter, "pause", 71}},
         72, true},
        powerup(1, {}, {}, frame(101)),
        powerup(2, {{frame(100), hold({KEY_UP})}, {frame(150), let_go({KEY_UP})}}, {{frame(150)}}, frame(150)),
        powerup(3, {}, {{frame(88)}}, frame(101)),
        powerup(4, {}, {{frame(200)}, {frame(896)}}, frame(896)),
        // Lost during Color Change: the next game is black again.
        powerup(5,
                std::vector<Step>{{frame(100), hold({KEY_UP})}, {frame(300), let_go({KEY_UP})}} +
                    again_steps(frame(918)),
                end_looks(frame(918)) + again_looks(frame(918)), next_prompt(frame(918)) + 2),
        // The computer's flag frozen away from the missile: won. The next
        // game's first power-up comes at 5000 again, and Esc in it ends the
        // program.
        powerup(6,
                again_steps(frame(308)) + std::vector<Step>{{next_prompt(frame(308)) + 2, set_score(4999)},
                                                            {next_prompt(frame(308)) + 4, hold({KEY_ESC})}},
                end_looks(frame(308)) + again_looks(frame(308)) + std::vector<Look>{{next_prompt(frame(308)) + 4}},
                next_prompt(frame(308)) + 4, true),
        powerup(7,
                {{frame(100), hold({KEY_UP})}, {frame(150), let_go({KEY_UP})}, {frame(487), hold({KEY_UP})},
                 {frame(500), let_go({KEY_UP})}},
                {{frame(150)}, {frame(486)}, {frame(487)}, {frame(500)}}, frame(500)),
        powerup(8, {}, {{frame(200)}, {frame(896)}}, frame(896)),
        // The missile flying up-right through (348, 42) claims an icon at
        // (350, 40).
        {"missile_claims",
         kAsUsa + std::vector<Step>{{frame(600), set_score(4999)}, {frame(601), dice(4, 40)}},
         {{frame(620)}, {frame(639)}, {frame(650)}},
         frame(650)},
        // An icon left alone vanishes 2000 frames after it appeared.
        {"icon_vanishes", kAsUsa + std::vector<Step>{{frame(40), set_score(4999)}}, {{frame(2038)}, {frame(2040)}},
         frame(2040)},
        // Color Change run out: the field turns black, and its name goes a
        // frame later.
        {"colour_runs_out",
         kAsUsa + std::vector<Step>{{frame(40), set_score(4999)}, {frame(41), dice(5, 230)},
                                    {frame(41), hold({KEY_SPACE})}, {frame(42), let_go({KEY_SPACE})}},
         {{frame(1585)}, {frame(1586)}, {frame(1587)}},
         frame(1587)},
        // A new power-up during Color Change ends it and keeps its colour
        // and its name on the field; the new one, shot, shows its name on
        // that colour.
        {"colour_replaced",
         kAsUsa + std::vector<Step>{{frame(40), set_score(4999)}, {frame(41), dice(5, 230)},
                                    {frame(41), hold({KEY_SPACE})}, {frame(42), let_go({KEY_SPACE})},
                                    {frame(120), set_score(9999)}, {frame(121), dice(3, 230)},
                                    {frame(123), hold({KEY_SPACE})}, {frame(124), let_go({KEY_SPACE})}},
         {{frame(122)}, {frame(171)}},
         frame(171)},
        // Paused during Color Change: the pause's lines stand on the field's
        // colour, and C clears the screen to it.
        {"pause_colour",
         kAsUsa + std::vector<Step>{{frame(40), set_score(4999)}, {frame(41), dice(5, 230)},
                                    {frame(41), hold({KEY_SPACE})}, {frame(42), let_go({KEY_SPACE})},
                                    {frame(100), hold({KEY_ENTER})}, {frame(101), let_go({KEY_ENTER})},
                                    {frame(102), hold({KEY_C})}},
         {{frame(101)}, {frame(103)}},
         frame(103)},
    };
}

INSTANTIATE_TEST_SUITE_P(RallixWar, Scenes, ::testing::ValuesIn(scenes()),
                         [](const ::testing::TestParamInfo<Scene>& i) { return i.param.name; });

}  // namespace
