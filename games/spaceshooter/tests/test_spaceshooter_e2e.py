"""Corvahl from its own folder: the mouse menu, a one-player game, turning
and firing on held keys, the pause's Quit, the end screen, and Quit in the
menu ending the program with status 0."""
import os
import sys

from bcdriver import DriverError, Session, close, full_stacks_env, run_test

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


def ship_pixels(img):
    x0, y0, w, h = SHIP_BOX
    return [img.pixel(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)]


def hold_until(s, w, key, what, predicate, timeout=60):
    s.key_down(key, window=w)
    try:
        return s.wait_image(what, predicate, window=w, timeout=timeout)
    finally:
        s.key_up(key)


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

        s.point_drawn(360, 70, window=w)  # on "1 Player"

        # The menu looks at the mouse every 50 ms: keep the button down until the
        # game shows; press again while the menu is still there.
        for attempt in range(3):
            s.xdotool("mousedown", 1)
            try:
                s.wait_image("the first frame of a one-player game", in_game, window=w, timeout=40)
                break
            except DriverError:
                s.shot("no_game_%d" % attempt, window=w)
                if attempt == 2 or not menu_shown(s.grab(w)):
                    raise
            finally:
                s.xdotool("mouseup", 1)
        s.wait_image("the countdown", lambda i: countdown_text(i) > 5, window=w)
        upright = s.wait_image("play after the countdown",
                               lambda i: countdown_text(i) == 0 and in_game(i), window=w)
        assert p.poll() is None

        # Turning: the ship's picture at the centre changes.
        before = ship_pixels(upright)

        def turned(img):
            return sum(a != b for a, b in zip(before, ship_pixels(img))) > 150
        hold_until(s, w, "c", "the ship turned", turned)

        # Firing: shots leave the ship.
        def shots(img):
            return img.count(SHOT, 10) > 8
        hold_until(s, w, "b", "shots in flight", shots)
        s.shot("play", window=w)
        assert p.poll() is None

        # Pause, then its Quit: the end screen, Esc back to the menu.
        hold_until(s, w, "Return", "the pause box", lambda i: close(i.pixel(235, 195), GREY, 8))
        hold_until(s, w, "2", "the end screen", lambda i: close(i.pixel(5, 5), GREY, 8)
                   and i.count(RED, 8, (100, 400, 260, 8)) > 50)
        s.shot("game_over", window=w)
        hold_until(s, w, "Escape", "the menu again", menu_shown)

        quit_from_menu(s, w, p)


if __name__ == "__main__":
    run_test(test_spaceshooter_e2e)
