"""Corvahl from its own folder: the mouse menu, a one-player game, turning
and firing on held keys, the pause's Quit, the end screen, and Quit in the
menu ending the program with status 0."""
import os
import sys

from bcdriver import Session, close, full_stacks_env, run_test

RED = (255, 0, 0)
GREEN = (0, 255, 0)
DARK_RED = (200, 0, 0)
GREY = (60, 60, 60)
SHOT = (60, 255, 255)
SHIP_BOX = (285, 205, 70, 70)


def menu_shown(img):
    return (close(img.pixel(410, 92), RED, 8) and close(img.pixel(560, 200), GREEN, 8)
            and close(img.pixel(70, 45), DARK_RED, 8))


def in_game(img):
    return close(img.pixel(300, 35), GREEN, 8) and close(img.pixel(269, 24), RED, 8)


def countdown_text(img):
    box = (318, 198, 40, 12)
    return img.count(GREEN, 8, box) + img.count(RED, 8, box)


def turned_from(before, box):
    """A predicate: the ship drawn in `box` of `before` has turned. Only the
    ship's own lit pixels are compared: a ship is drawn over the bots, shots
    and stars at its place, so none of those passing behind it changes them.
    One step of a turn changes more than a third of them."""
    x0, y0, w, h = box
    lit = [(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w) if sum(before.pixel(x, y)) > 150]
    assert len(lit) > 200, "no ship at %s" % (box,)

    def turned(img):
        return sum(img.pixel(x, y) != before.pixel(x, y) for x, y in lit) > len(lit) // 3
    return turned


def start_at_menu(s, exe):
    """Starts the game from its own folder and waits for its menu."""
    p = s.start([exe], cwd=os.path.dirname(exe), env=full_stacks_env())
    w = s.wait_window(pid=p.pid)
    s.wait_image("the menu", menu_shown, window=w)
    return p, w


def quit_from_menu(s, w, p):
    """Presses the menu's Quit and checks that the game ends cleanly."""
    s.point_drawn(70, 40, window=w)  # on "Quit"
    s.xdotool("mousedown", 1)
    try:
        assert s.wait_exit(p) == 0
    finally:
        s.xdotool("mouseup", 1)


def test_spaceshooter_e2e():
    exe = sys.argv[1]
    with Session("spaceshooter") as s:
        p, w = start_at_menu(s, exe)
        s.shot("menu", window=w)

        # The menu looks at the mouse every 50 ms: the button stays down until
        # the game's first frame shows (under the countdown, then in play).
        first = s.press_until(360, 70, "the first frame of a one-player game", in_game, window=w)
        if countdown_text(first) > 5:  # shown for four seconds only: checked headless
            s.shot("countdown", window=w)
        upright = s.wait_image("play after the countdown",
                               lambda i: countdown_text(i) == 0 and in_game(i), window=w)
        assert p.poll() is None

        # Turning: the ship's picture at the centre turns.
        turned = turned_from(upright, SHIP_BOX)
        s.hold_until("c", "the ship turned", lambda i: in_game(i) and turned(i), window=w)

        # Firing: shots leave the ship.
        def shots(img):
            return img.count(SHOT, 10) > 8
        s.hold_until("b", "shots in flight", shots, window=w)
        s.shot("play", window=w)
        assert p.poll() is None

        # Pause, then its Quit: the end screen, Esc back to the menu.
        s.hold_until("Return", "the pause box", lambda i: close(i.pixel(235, 195), GREY, 8), window=w)
        s.hold_until("2", "the end screen", lambda i: close(i.pixel(5, 5), GREY, 8)
                     and i.count(RED, 8, (100, 400, 260, 8)) > 50, window=w)
        s.shot("game_over", window=w)
        s.hold_until("Escape", "the menu again", menu_shown, window=w)

        quit_from_menu(s, w, p)


if __name__ == "__main__":
    run_test(test_spaceshooter_e2e)
