// Rallix War: the player's flag on the right, the computer's on the left,
// a missile between them, a laser and timed power-ups.
#pragma once
#include <allegro.h>

#include <functional>

// allegro.h brings in POSIX pause(), so the game keeps its names in here.
namespace rallix {

struct player {
    int y, oldy, score, flag;
};
struct bot {
    int y, oldy;
};
struct ball {
    int x, y, dir;
};
struct bullet {
    int x, y, oldx, oldy, active;
};
struct powerup {
    int x, y, visible, active, type, timer, lastspawn;
};

extern player p1;
extern bot b1;
extern ball bl;
extern bullet bul;
extern powerup plus1;
extern int con;      // 0 play, 1 lost, 5 won, -1 laser hit the missile
extern int r, g, b;  // background colour
extern int boomx, boomy;  // where the laser met the missile

extern BITMAP *buffer, *author, *title, *usaflag, *ussrflag, *missle;
extern BITMAP *pwup1, *pwup2, *pwup3, *pwup4, *pwup5, *pwup6, *pwup7, *pwup8, *las;
extern SAMPLE *back1, *start, *paused, *hitflag, *lose, *plsht, *powsound;

// Every wait and every sound of the program passes through these, so that
// its whole flow can run without a display, a timer or a sound card. They
// start as Allegro's rest() and its sample calls (which skip a NULL sample).
enum class sound_op { play, adjust, stop };
extern std::function<void(int ms)> wait_ms;
extern std::function<void(sound_op, SAMPLE*, int vol, int pan, int freq, int loop)> sound;

// The play field, one call per step of a frame.
void move_player();
void move_bot();
void move_ball();
void check_ball();
void check_win();
void check_shoot();
void update_shot();
void check_powerups();
void update_powerups();
void draw_screen();
bool nap();    // true when the player quit from the pause
bool pause();  // true when the player quit

bool runs(int type);   // power-up effect of this type running
int nap_ms();          // the frame's sleep for the current score and effect
bool frame();          // one whole frame of play; true when the player quit
void reset_game();

// The screens around play.
void credits();
bool instructions();   // true when the player quit
void explode();
void win();
void after_game();
bool start_up();       // library, screen, pictures and sounds; false if it cannot run
int play_all();        // from the opening music to the end; the exit status
int run();             // the whole program; its exit status

}  // namespace rallix
