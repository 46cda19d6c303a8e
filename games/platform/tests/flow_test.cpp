// Tobbin's whole program, headless: the menu by scripted clicks, the worlds
// by scripted keys, every wait and sound recorded instead of slept or played.
#include <allegro.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "allegro_headless.h"
#include "tobbinlib.h"
#include "world1.h"
#include "world2.h"
#include "world3.h"
#include "world4.h"

#include "tobbin_fixture.h"
#include "tobbin_transitions.h"

namespace fs = std::filesystem;
using namespace tobbin;

namespace {

using namespace tobbin_test;

// New Game, each world won from its first frame, the winner page, Quit: every
// automatic save, every bonus, the pacing and the sounds.
TEST_F(Flow, NewGameThroughTheFourWorldsToTheWinnerPage) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "sound on" : "sound off");
        sound(on);
        botc = -20;  // left over: the first world sets its own count
        p.score = 999;  // a new game starts from 0
        enum { MENU, PLAYING, WINNER, LEAVING } phase = MENU;
        int world_frames = 0, in_world = 0;
        std::map<int, std::string> save_at_start;  // world -> the file when its start screen shows
        std::map<int, int> botc_at_first_frame;
        std::map<int, std::vector<std::vector<int>>> frames_of;  // world -> each frame's waits
        std::vector<int> frame_waits;
        std::map<int, bool> start_screen_shown;  // world -> its title on black when the 2 s begin
        bool winner_shows_score = false;
        script = [&](int ms) {
            if (phase == PLAYING && ms != 2000) {
                frame_waits.push_back(ms);
                if (ms == 40 || ms == 80) {
                    frames_of[in_world].push_back(frame_waits);
                    frame_waits.clear();
                }
            }
            if (ms == 50 && menu == 1) {
                if (phase == MENU) new_game();
                if (phase == LEAVING) quit();
            } else if (ms == 2000) {
                start_screen_shown[world] =
                    bc_test::shows_text(TITLES[world], 320, 245, makecol(255, 0, 0), makecol(0, 0, 0)) &&
                    count_colour(0, 0, 320, 480, 0, 0, 0) == 320 * 480;
                lift_mouse();
                phase = PLAYING;
                in_world = world;
                world_frames = 0;
                save_at_start[world] = fs::exists("Settings/savegame.svg") ? save_text() : "";
            } else if ((ms == 40 || ms == 80) && phase == PLAYING) {
                if (++world_frames == 1) {
                    botc_at_first_frame[in_world] = botc;
                    bots_away();
                    put_hero(FINISH[in_world][0], FINISH[in_world][1]);
                    if (in_world == 2) botc = 0;  // as if every bot had been stood on
                }
            } else if (ms == 15) {
                phase = WINNER;
            } else if (ms == 10 && phase == WINNER) {
                winner_shows_score = count_colour(400, 200, 40, 8, 255, 0, 0) > 10;
                key[KEY_ESC] = 1;
                phase = LEAVING;
            } else if (ms == 50) {
                key[KEY_ESC] = 0;
            }
        };
        EXPECT_EQ(play(), 0);
        EXPECT_EQ(phase, LEAVING) << "the winner page was never shown";
        EXPECT_TRUE(winner_shows_score);
        EXPECT_EQ(p.score, 37000);
        EXPECT_EQ(botc_at_first_frame[1], 5);
        EXPECT_EQ(start_screen_shown, (std::map<int, bool>{{1, true}, {2, true}, {3, true}, {4, true}}));
        EXPECT_EQ(std::count(waits.begin(), waits.end(), 2000), 4) << "each world's start screen shows for 2 s";
        // Pacing: a frame with bots counted waits 35 ms in the drawing and 40 at its end; without, 80.
        ASSERT_EQ(frames_of[2].size(), 2u);
        EXPECT_EQ(frames_of[1][0], (std::vector<int>{35, 40}));
        EXPECT_EQ(frames_of[2][1], (std::vector<int>{80})) << "the frame after botc fell to 0";

        EXPECT_EQ(save_at_start[1], "") << "a new game saves nothing before world 1";
        EXPECT_EQ(saved(save_at_start[2]), (Save{2, 6, 23, 2, 5000}));
        EXPECT_EQ(saved(save_at_start[3]), (Save{3, 8, 20, 2, 12000}));
        EXPECT_EQ(saved(save_at_start[4]), (Save{4, 22, 18, 2, 22000}));

        std::vector<std::string> want;
        if (on)
            want = {"loop mback", "stop mback",
                    "loop gback", "play wl",                                     // world 1
                    "stop gback", "loop gback", "play wl",                       // world 2
                    "stop gback", "loop gback", "stop gback", "play wl",         // world 3
                    "stop gback", "loop gback", "stop gback", "loop wback",      // world 4
                    "stop wback",                                                // the winner page's Esc
                    "stop wback", "stop gback", "stop mback", "loop mback", "stop mback"};
        else
            want = {"stop mback", "stop gback", "stop gback", "stop gback", "stop gback", "stop gback",
                    "stop wback", "stop wback", "stop gback", "stop mback", "stop mback"};
        EXPECT_EQ(sounds, want);
        EXPECT_EQ(cfg_lines(), 4) << "the sound setting was not written on leaving the menu";

        // Again from a clean start, with the other sound setting.
        waits.clear();
        sounds.clear();
        frames = 0;
        free_media();
        fs::remove("Settings/savegame.svg");
        w1c = w2c = w3c = w4c = 0;
        lift_mouse();
        release_all();
    }
}

// A death, the retry screen's "1.Retry" or "3.Quit w/o Saving", and then a
// pause's "2. Save and Quit", which saves where the hero stands.
TEST_F(Flow, RetryOrQuitAfterADeathThenSaveFromThePause) {
    struct Case {
        bool sound;
        int choice;  // KEY_1 or KEY_3 on the retry screen
    } cases[] = {{true, KEY_1}, {false, KEY_1}, {true, KEY_3}, {false, KEY_3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sound ? "sound on, " : "sound off, ") + (c.choice == KEY_1 ? "retry" : "quit"));
        sound(c.sound);
        p.tscore = 4242;  // left over: each attempt takes its own
        int games = 0, attempt = 0, frame = 0;
        bool retry_shown = false, paused = false, done = false;
        size_t sounds_at_pause = 0;
        Save at_retry{};
        int dead_at_retry = -1, dead_back_at_menu = -1;
        script = [&](int ms) {
            if (ms == 50 && menu == 1) {
                if (games == 1 && dead_back_at_menu < 0) dead_back_at_menu = p.dead;
                if (!done) new_game();
                else quit();
            } else if (ms == 2000) {
                lift_mouse();
                release_all();
                if (attempt++ == 0) ++games;
                if (attempt == 2) {
                    at_retry = Save{world, p.x, p.y, p.dir, p.score};
                    dead_at_retry = p.dead;
                }
                frame = 0;
            } else if (ms == 40 || ms == 80) {
                ++frame;
                if (frame == 1) bots_away();
                if (frame == 1 && games == 1 && attempt == 1) {
                    p.score += 750;  // a bot's points, lost with the attempt
                    put_hero(45, 19);  // above the spikes of row 20
                } else if (frame == 1) {
                    put_hero(29, 16);
                    p.score = 1234;
                    key[KEY_ENTER] = 1;
                }
            } else if (ms == 10 && p.dead == 1) {
                retry_shown = count_colour(200, 105, 80, 8, 255, 0, 0) > 20;
                key[c.choice] = 1;
                if (c.choice == KEY_3) attempt = 0;
            } else if (ms == 10) {
                release_all();
                key[KEY_2] = 1;
                paused = true;
                done = true;
                sounds_at_pause = sounds.size();
            }
        };
        EXPECT_EQ(play(), 0);
        EXPECT_TRUE(retry_shown);
        EXPECT_TRUE(paused);
        EXPECT_EQ(games, c.choice == KEY_1 ? 1 : 2);
        if (c.choice == KEY_1) {
            // Respawned at the first checkpoint of the window behind him, with the attempt's start score.
            EXPECT_EQ(at_retry, (Save{1, 36, 17, 2, 0}));
            EXPECT_EQ(dead_at_retry, 0);
        } else {
            EXPECT_EQ(dead_back_at_menu, 0) << "the death followed him out of the world";
        }
        // The retry screen's sounds and its second of them.
        auto first_poll = std::find(waits.begin(), waits.end(), 10);
        ASSERT_NE(first_poll, waits.end());
        EXPECT_EQ(*(first_poll - 1) == 1000, c.sound);
        auto die = std::find(sounds.begin(), sounds.end(), "play die");
        EXPECT_EQ(die != sounds.end(), c.sound);
        if (c.sound) {
            ASSERT_LT(die + 1, sounds.end());
            EXPECT_EQ(*(die - 1), "stop gback");
            EXPECT_EQ(*(die + 1), "play die2");
        }
        // The pause's "2" stops the game music, then the save holds where he stood.
        ASSERT_LT(sounds_at_pause, sounds.size());
        EXPECT_EQ(sounds[sounds_at_pause], "stop gback");
        EXPECT_EQ(saved(save_text()), (Save{1, 29, 16, 2, 1234}));

        waits.clear();
        sounds.clear();
        frames = 0;
        w1c = 0;
        lift_mouse();
        release_all();
    }
}

// Continue in the world before, won at once; in the next world a death on
// spikes and "1.Retry": he comes back at the checkpoint behind him, not on
// the world's start cell, since the win that placed him there is spent.
// Then the pause's "3. Quit w/o Saving" stops the world music and saves nothing.
TEST_F(Flow, ARetryAfterAWonWorldComesBackAtTheCheckpointAndQuittingThePauseStopsTheMusic) {
    struct Case {
        int world;          // where he dies; the world before it is won
        int fall_x, fall_y;  // a sky cell above a spike
        int back_x, back_y;  // the checkpoint the respawn finds
    } cases[] = {{2, 29, 31, 20, 27}, {3, 25, 31, 20, 19}, {4, 40, 22, 37, 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE("world " + std::to_string(c.world));
        sound(true);
        world = c.world - 1;
        put_hero(START[world][0], START[world][1]);
        p.score = 1000;
        make_save();
        world = 0;
        p = player{};
        int attempts = 0, frame = 0;
        bool retried = false, left = false;
        Save at_retry{};
        std::string save_before_pause;
        size_t sounds_at_pause = 0;
        script = [&](int ms) {
            if (ms == 50 && menu == 1) {
                if (!left) continue_game();
                else quit();
            } else if (ms == 2000) {
                lift_mouse();
                release_all();
                if (world == c.world) ++attempts;
                frame = 0;
            } else if (ms == 40 || ms == 80) {
                bots_away();
                if (++frame != 1) return;
                if (world == c.world - 1) {
                    put_hero(FINISH[world][0], FINISH[world][1]);
                } else if (attempts == 1) {
                    put_hero(c.fall_x, c.fall_y);
                } else {
                    at_retry = Save{world, p.x, p.y, p.dir, p.score};
                    save_before_pause = save_text();
                    key[KEY_ENTER] = 1;
                }
            } else if (ms == 10 && p.dead == 1) {
                retried = true;
                key[KEY_1] = 1;
            } else if (ms == 10 && !left) {
                release_all();
                key[KEY_3] = 1;
                left = true;
                sounds_at_pause = sounds.size();
            }
        };
        EXPECT_EQ(play(), 0);
        EXPECT_TRUE(retried);
        EXPECT_EQ(attempts, 2);
        const int score_at_start = 1000 + BONUS[c.world - 1];
        EXPECT_EQ(at_retry, (Save{c.world, c.back_x, c.back_y, 2, score_at_start}));
        ASSERT_LT(sounds_at_pause, sounds.size());
        EXPECT_EQ(sounds[sounds_at_pause], "stop gback") << "the world music played on past the pause";
        EXPECT_EQ(save_text(), save_before_pause) << "quitting without saving saved";

        next_run();
    }
}

// World 1's finish reached in mid-jump: world 2 starts with the hero standing.
TEST_F(Flow, AWorldWonInMidJumpStartsTheNextStanding) {
    sound(false);
    int world_frames = 0, jump_when_won = -1;
    Save world2_first{};
    int jump_in_world2 = -1;
    script = [&](int ms) {
        if (ms == 50 && menu == 1) {
            if (world == 0) new_game();
            else quit();
        } else if (ms == 2000) {
            lift_mouse();
            release_all();
            if (world == 2) jump_when_won = p.jump;
            world_frames = 0;
        } else if (ms == 40 || ms == 80) {
            ++world_frames;
            if (world == 1 && world_frames == 1) {
                bots_away();
                put_hero(69, 15);
                key[KEY_RIGHT] = key[KEY_SPACE] = 1;
            }
            if (world == 2 && world_frames == 1) {
                world2_first = Save{world, p.x, p.y, p.dir, p.score};
                jump_in_world2 = p.jump;
                key[KEY_ENTER] = 1;
            }
        } else if (ms == 10) {
            release_all();
            key[KEY_3] = 1;
        }
    };
    EXPECT_EQ(play(), 0);
    EXPECT_EQ(jump_when_won, 1) << "the win did not come in mid-jump";
    EXPECT_EQ(world2_first, (Save{2, 6, 23, 2, 5000}));
    EXPECT_EQ(jump_in_world2, 0);
}

// Left in mid-jump from the pause, then New Game: world 1 starts with the hero standing.
TEST_F(Flow, AGameLeftInMidJumpLeavesNoJumpToTheNext) {
    sound(false);
    p.dead = 1;  // from a game before
    int games = 0, frame = 0, jump_when_left = -1, dead_in_first_game = -1;
    Save first_frame{};
    int jump_in_first_frame = -1;
    script = [&](int ms) {
        if (ms == 50 && menu == 1) {
            if (games < 2) new_game();
            else quit();
        } else if (ms == 2000) {
            lift_mouse();
            release_all();
            ++games;
            frame = 0;
        } else if (ms == 40 || ms == 80) {
            ++frame;
            if (frame == 1) bots_away();
            if (games == 1 && frame == 1) {
                dead_in_first_game = p.dead;
                key[KEY_SPACE] = 1;
            }
            if (games == 1 && frame == 2) key[KEY_ENTER] = 1;
            if (games == 2 && frame == 1) {
                first_frame = Save{world, p.x, p.y, p.dir, p.score};
                jump_in_first_frame = p.jump;
                key[KEY_ENTER] = 1;
            }
        } else if (ms == 10) {
            if (games == 1) jump_when_left = p.jump;
            release_all();
            key[KEY_3] = 1;
        }
    };
    EXPECT_EQ(play(), 0);
    EXPECT_EQ(jump_when_left, 1) << "the game was not left in mid-jump";
    EXPECT_EQ(first_frame, (Save{1, 1, 16, 2, 0}));
    EXPECT_EQ(jump_in_first_frame, 0);
    EXPECT_EQ(dead_in_first_game, 0);
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 500), 3) << "the menu was not drawn again after each game";
}

// Continue with a good save: the world begins where the save says, without a
// jump or death of an earlier game, and its automatic save keeps the values.
// A corrupt save: the corrupt-save screen, the notice, the end.
TEST_F(Flow, ContinueWithAGoodSaveOrACorruptOne) {
    struct Case {
        Save save;
    } cases[] = {{{1, 29, 16, 1, 4321}}, {{3, 75, 19, 1, 4321}}, {{4, 37, 17, 2, 88000}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.save);
        sound(false);
        put_saved(c.save);
        make_save();
        std::string file = save_text();
        world = 0;
        p = player{};
        p.jump = p.dead = 1;  // from a game before
        bool left = false;
        Save at_start{};
        int jump_at_start = -1, dead_at_start = -1;
        std::string file_at_start;
        script = [&](int ms) {
            if (ms == 50 && menu == 1) {
                if (!left) continue_game();
                else quit();
            } else if (ms == 2000) {
                lift_mouse();
                at_start = Save{world, p.x, p.y, p.dir, p.score};
                jump_at_start = p.jump;
                dead_at_start = p.dead;
                file_at_start = save_text();
            } else if (ms == 40 || ms == 80) {
                bots_away();
                key[KEY_ENTER] = 1;
            } else if (ms == 10) {
                release_all();
                key[KEY_2] = 1;
                left = true;
            }
        };
        EXPECT_EQ(play(), 0);
        EXPECT_EQ(at_start, c.save);
        EXPECT_EQ(jump_at_start, 0);
        EXPECT_EQ(dead_at_start, 0);
        EXPECT_EQ(file_at_start, file);
        EXPECT_EQ(saved(save_text()), c.save) << "saved from the pause where he stood";
        waits.clear();
        frames = 0;
        w1c = w2c = w3c = w4c = 0;
        lift_mouse();
        release_all();
    }

    // A corrupt save.
    std::ofstream("Settings/savegame.svg") << "83\n941\n818\n21\n135\n";  // world 10
    bool shown = false;
    script = [&](int ms) {
        if (ms == 50 && menu == 1) continue_game();
        if (ms == 5) {
            shown = count_colour(300, 200, 200, 8, 220, 0, 0) > 20;
            key[KEY_ESC] = 1;
        }
    };
    EXPECT_EQ(play(), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 2000), 0) << "a corrupt save was played";
    EXPECT_EQ(save_text(), "The gamesave was corrupt!\nYour data has been deleted!");
}

// World 4 from its start with Right held drops through the gap in the spike
// row and past the map's last column: he must lose the attempt, and the place
// that "2.Save and Quit" then saves must load again.
TEST_F(Flow, FallingBelowTheMapLosesTheAttempt) {
    sound(false);
    world = 4;
    put_hero(22, 18);
    p.score = 22000;
    make_save();
    max_frames = 400;
    // Found by a search over the keys: R Right, r Right and Space, . none.
    const std::string keys = "RRRRRrRRRRRr.RRr.RRRRr.RRRRr..RRr..RRr..RRR.RRRRRRRRRRRRRRRRRRRRRRRR......";
    size_t next = 0;
    auto press_next = [&] {
        release_all();
        char k = next < keys.size() ? keys[next++] : 'R';
        if (k == 'R' || k == 'r') key[KEY_RIGHT] = 1;
        if (k == 'r') key[KEY_SPACE] = 1;
    };
    bool died = false;
    Save at_death{};
    script = [&](int ms) {
        if (ms == 50 && menu == 1) {
            if (!died) continue_game();
            else quit();
        } else if (ms == 2000) {
            lift_mouse();
            press_next();
        } else if (ms == 40 || ms == 80) {
            bots_away();
            press_next();
        } else if (ms == 10 && p.dead == 1) {
            at_death = Save{world, p.x, p.y, p.dir, p.score};
            died = true;
            release_all();
            key[KEY_2] = 1;
        }
    };
    EXPECT_EQ(play(), 0);
    ASSERT_TRUE(died);
    EXPECT_EQ(at_death.x, 80);
    EXPECT_EQ(at_death.y, 41) << "dies on leaving the last row";
    Save s = saved(save_text());
    put_saved(s);
    EXPECT_EQ(save_faults(), 0u) << s;
    EXPECT_EQ(s.world, 4);
    EXPECT_EQ(s.score, 22000);
}

// The instructions page from the menu, left by its Back box; the credits;
// the sound switch. Each page polls every 10 ms and the menu is drawn again.
TEST_F(Flow, InstructionsCreditsAndTheSoundSwitchFromTheMenu) {
    sound(true);
    enum { MENU, INSTRUCTIONS, BACK, CREDITS, SWITCHED, LEAVING } phase = MENU;
    std::vector<int> instruction_waits;
    bool back_shown = false, unmute_shown = false;
    int credit_steps = 0;
    script = [&](int ms) {
        switch (phase) {
        case MENU:
            if (ms == 50) {
                hold_mouse(360, 260);
                phase = INSTRUCTIONS;
            }
            break;
        case INSTRUCTIONS:
            instruction_waits.push_back(ms);
            if (instruction_waits.size() == 3) {
                back_shown = count_colour(400, 400, 120, 60, 0, 255, 0) > 1000;
                hold_mouse(450, 430);  // Back
                phase = BACK;
            } else {
                lift_mouse();
            }
            break;
        case BACK:
            if (ms == 50) {
                hold_mouse(360, 340);  // Credits
                phase = CREDITS;
            }
            break;
        case CREDITS:
            if (ms == 15 || ms == 2500) {
                lift_mouse();
                ++credit_steps;
            }
            if (ms == 50) {
                hold_mouse(360, 420);  // the sound switch
                phase = SWITCHED;
            }
            break;
        case SWITCHED:
            if (ms == 500) {
                unmute_shown = count_colour(340, 405, 48, 8, 255, 0, 0) > 10;
                lift_mouse();
            }
            if (ms == 50 && mouse_b == 0) {
                quit();
                phase = LEAVING;
            }
            break;
        case LEAVING:
            break;
        }
    };
    EXPECT_EQ(play(), 0);
    EXPECT_EQ(phase, LEAVING);
    EXPECT_TRUE(back_shown);
    EXPECT_EQ(instruction_waits, (std::vector<int>{10, 10, 10}));
    EXPECT_EQ(credit_steps, 1180 + 1);
    EXPECT_TRUE(unmute_shown);
    EXPECT_EQ(mute, -1);
    mute = 1;
    get_cfg();
    EXPECT_EQ(mute, -1) << "the switch was not written";
    EXPECT_EQ(sounds, (std::vector<std::string>{"loop mback", "stop mback", "stop mback"}));
}

// Every way into a world, from a game in which each piece differs from what a
// start would give it: a fireball flying, bots chasing, dead or facing right, a
// jump under way, a bot count that is not 5, a score past the attempt's first.
// At the first frame's first wait (the jump start that Space asks for, before
// anything moves) each piece is as the transition table says; at that frame's
// end the fireball is drawn where it flies and nowhere else.
TEST_F(Flow, WhatEachWayIntoAWorldKeepsAndWhatItSetsAnew) {
    using namespace tobbin_transitions;
    struct Case {
        Way way;
        Save save;  // the game begins by Continue from it; world 0: by New Game
        int end_x, end_y;  // where he ends the world before (its finish, over a spike, where he pauses),
                           // or, for a way in from the menu, where the game before left him
        bool pause;        // that world is left from the pause
        int ball_x, ball_y, ball_dir;  // flying when the transition comes
        int lands;                     // the world it leads into
    } cases[] = {
        {NEW_GAME, {}, 50, 10, false, 3, 15, 2, 1},
        {CONTINUE, {3, 75, 19, 1, 4321}, 50, 10, false, 78, 19, 1, 3},
        {WON, {}, 70, 14, false, 8, 22, 1, 2},
        {WON, {3, 75, 19, 1, 4321}, 153, 26, false, 26, 17, 2, 4},
        {RETRY, {}, 45, 19, false, 38, 16, 2, 1},
        {RETRY, {2, 6, 23, 2, 5000}, 29, 31, false, 23, 25, 1, 2},
        {QUIT_THEN_NEW_GAME, {}, 45, 19, false, 3, 15, 1, 1},
        {QUIT_THEN_NEW_GAME, {}, 29, 16, true, 3, 15, 2, 1},
        {SAVE_THEN_CONTINUE, {}, 29, 16, true, 33, 16, 1, 1},
    };
    auto file = [](const char* path) { return fs::exists(path) ? slurp(path) : std::string("(none)"); };
    // Every cell of the screen that shows the fireball's picture.
    auto ball_cells = [] {
        std::vector<std::pair<int, int>> at;
        const int mask = bitmap_mask_color(fballi);
        for (int cy = 0; cy < 12; ++cy)
            for (int cx = 0; cx < 16; ++cx) {
                bool same = true;
                for (int j = 0; j < TILE && same; ++j)
                    for (int i = 0; i < TILE && same; ++i) {
                        const int c = getpixel(fballi, i, j);
                        same = c == mask || c == getpixel(screen, cx * TILE + i, cy * TILE + j);
                    }
                if (same) at.emplace_back(cx, cy);
            }
        return at;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(WAY_NAMES[c.way]) + " into world " + std::to_string(c.lands));
        sound(true);
        fs::remove("Settings/savegame.svg");
        if (c.save.world != 0) {
            put_saved(c.save);
            make_save();
        }
        const bool from_menu = c.way == NEW_GAME || c.way == CONTINUE;
        enum { BEFORE, ENDING, AWAY, LANDING, LANDED, LEAVING } phase = BEFORE;
        int frame = 0, post_ms = 0, last_ms = 0;
        State pre, post;
        std::string cfg_pre, cfg_post, save_pre, save_post;
        std::map<std::string, int> music;
        std::vector<std::pair<int, int>> drawn, flies;
        // Every piece away from what a start gives it.
        auto unsettle = [&] {
            if (from_menu) put_hero(c.end_x, c.end_y);
            unsettle_pieces(from_menu, c.ball_x, c.ball_y, c.ball_dir, "4721\n");
        };
        auto take_pre = [&] {
            pre = game_state();
            cfg_pre = file("Settings/Tobbin.cfg");
            save_pre = file("Settings/savegame.svg");
        };
        script = [&](int ms) {
            // A frame ends on 80 ms, or on 40 after the bots' 35 (a burst also waits 40).
            const bool frame_end = ms == 80 || (ms == 40 && last_ms == 35);
            last_ms = ms;
            if (phase == ENDING) {
                if (ms == 2000 || ms == 500) phase = AWAY;
                else take_pre();
            }
            if (ms == 50 && menu == 1) {
                release_all();
                if (phase == BEFORE) {
                    if (from_menu) {
                        unsettle();
                        take_pre();
                        phase = AWAY;
                    }
                    if (c.save.world != 0) continue_game();
                    else new_game();
                } else if (phase == AWAY) {
                    if (c.way == QUIT_THEN_NEW_GAME) new_game();
                    else continue_game();
                } else {
                    quit();
                }
            } else if (ms == 2000) {
                lift_mouse();
                release_all();
                frame = 0;
                if (phase == AWAY) {
                    phase = LANDING;
                    press(KEY_SPACE);
                }
            } else if (phase == LANDING) {
                post = game_state();
                post_ms = ms;
                cfg_post = file("Settings/Tobbin.cfg");
                save_post = file("Settings/savegame.svg");
                for (const std::string& s : sounds) {
                    if (s.rfind("loop ", 0) == 0) ++music[s.substr(5)];
                    if (s.rfind("stop ", 0) == 0) music.erase(s.substr(5));
                }
                phase = LANDED;
            } else if (phase == LANDED && frame_end) {
                drawn = ball_cells();
                if (bul.shot == 1)
                    for_each_view_cell([&](int mx, int my, int vc, int vr) {
                        if (mx == bul.x && my == bul.y && vc < 16 && vr < 12) flies.emplace_back(vc, vr);
                    });
                release_all();
                press(KEY_ENTER);
                press(KEY_3);
                phase = LEAVING;
            } else if (phase == BEFORE && frame_end && ++frame == 1) {
                bots_away();
                put_hero(c.end_x, c.end_y);
                if (c.pause) press(KEY_ENTER);
            } else if (phase == BEFORE && ms == 35 && frame == 1) {
                unsettle();
                take_pre();
                phase = ENDING;
            } else if (phase == ENDING && ms == 10) {
                release_all();
                press(c.way == RETRY ? KEY_1 : c.way == SAVE_THEN_CONTINUE ? KEY_2 : KEY_3);
            }
        };
        EXPECT_EQ(play(), 0);
        ASSERT_EQ(phase, LEAVING) << "the first frame after the transition never ended";
        EXPECT_EQ(post_ms, 70) << "the first frame did not begin with the jump start Space asks for";
        EXPECT_EQ(post.world, c.lands);
        ASSERT_NE(pre.bul.shot, 0) << "the fireball was not flying when the transition came";

        const Save loaded = saved(save_post);
        const State want = after(c.way, pre, c.lands, {loaded.world, loaded.x, loaded.y, loaded.dir, loaded.score});
        EXPECT_EQ(differences(want, post), "");
        for (const Row& r : TRANSITIONS) {
            SCOPED_TRACE(r.name);
            switch (r.by[c.way]) {
                case WORLD_MUSIC:
                    EXPECT_EQ(music, (std::map<std::string, int>{{"gback", 1}}));
                    break;
                case WHERE_IT_FLIES:
                    EXPECT_EQ(drawn, flies);
                    break;
                case WRITTEN:
                    EXPECT_EQ(cfg_post.substr(0, 5), "4721\n");
                    EXPECT_EQ(std::count(cfg_post.begin(), cfg_post.end(), '\n'), 4);
                    break;
                case NEXT_START:
                    EXPECT_EQ(loaded, (Save{c.lands, START[c.lands][0], START[c.lands][1], 2,
                                            pre.p.score + BONUS[c.lands - 1]}));
                    break;
                case AS_LEFT:
                    EXPECT_EQ(loaded, (Save{pre.world, pre.p.x, pre.p.y, pre.p.dir, pre.p.score}));
                    break;
                case KEPT:
                    if (r.piece == SETTING_FILE) {
                        EXPECT_EQ(cfg_post, cfg_pre);
                    }
                    if (r.piece == SAVE_FILE) {
                        EXPECT_EQ(save_post, save_pre);
                    }
                    break;
                default:
                    break;
            }
        }

        next_run();
    }
}

}  // namespace
