// The duel's characters and bullets. Both source files share these.
#pragma once
#include <allegro.h>

#include <functional>
#include <vector>

class character {
public:
    character(int x, int y, int dir, int health, int ammo, int clip, BITMAP** sprites)
        : x(x), y(y), dir(dir), health(health), ammo(ammo), clip(clip), clipsize(clip), cooldown(0) {
        for (int i = 0; i < 4; ++i) this->sprites[i] = sprites[i];
    }

    int X() const { return x; }
    int Y() const { return y; }

    virtual void move() {}
    void update();
    void shoot();
    void draw(BITMAP* target);

    int x;
    int y;
    int dir;  // 0 up, 1 right, 2 down, 3 left
    int health;
    int ammo;  // reserve not yet loaded
    int clip;
    int clipsize;
    int cooldown;
    BITMAP* sprites[4];  // shared, not owned
};

class player : public character {
public:
    player(int x, int y, int dir, int health, int ammo, int clip, BITMAP** sprites)
        : character(x, y, dir, health, ammo, clip, sprites) {}
    void move() override;
};

class bot : public character {
public:
    bot(int x, int y, int dir, int health, int ammo, int clip, BITMAP** sprites)
        : character(x, y, dir, health, ammo, clip, sprites) {}
    void move(player& p);
};

class bullet {
public:
    bullet(int x, int y, int dir) : x(x), y(y), dir(dir) {}
    void move();
    void draw(BITMAP* target);
    bool hit(character& c);
    // True once it is beyond the reach of every place a character can stand
    // and not heading back.
    bool spent() const;

    int x;
    int y;
    int dir;
};

extern std::vector<bullet> bullets;

// Moves every bullet one step and forgets those that can hit no one any more.
void move_bullets();

// The frame's parts, in main.cpp.
// One step of play: the player, the bot every second frame, the bullets.
void step_frame(player& p, bot& b, bool& bot_turn);
// The field, bullets, both characters and the heads-up display.
void draw_frame(BITMAP* buffer, player& p, bot& b);
// True while play goes on; on a beaten side, asks to play again.
bool checkwin(player& p, bot& b);
// Frames until Esc, or N at the prompt; the bot steps in the first.
void play_duel(BITMAP* buffer, player& p, bot& b);
// What the program sets up once its window is open: the back buffer, the
// music and the four pictures (index = facing) from the working folder,
// and both sides at their starting places on those pictures. It frees
// what it loaded when it goes.
struct duel_start {
    duel_start();
    ~duel_start();
    duel_start(const duel_start&) = delete;
    duel_start& operator=(const duel_start&) = delete;

    BITMAP* buffer;
    SAMPLE* music;
    BITMAP* sprites[4];
    player p;
    bot b;
};
// Every wait of the game passes through this, so that tests can run its
// frames and its prompt without a timer. It starts as Allegro's rest().
extern std::function<void(int ms)> wait_ms;
