"""Corvahl from its own folder, beyond the one-player game: the help page
and its Back button at the button's edges, the scrolling credits, and the
two-player and player-against-player modes (countdown in both views, the
split screen, both players steering, pause with Continue, then Quit and
the end screen)."""
import sys
import time

from bcdriver import DriverError, Session, close, run_test
from test_spaceshooter_e2e import GREEN, GREY, RED, hold_until, menu_shown, quit_from_menu, start_at_menu

BLUE = (0, 0, 255)
BLACK = (0, 0, 0)
VIEW1_SHIP = (290, 90, 60, 60)
VIEW2_SHIP = (290, 330, 60, 60)


def box_pixels(img, box):
    x0, y0, w, h = box
    return [img.pixel(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)]


def changed(before, box, at_least=150):
    return lambda img: sum(a != b for a, b in zip(before, box_pixels(img, box))) > at_least


def help_shown(img):
    return (close(img.pixel(560, 410), RED, 8) and close(img.pixel(8, 200), BLUE, 8)
            and close(img.pixel(258, 200), GREEN, 8))


def split_screen(img):
    return img.count(BLUE, 8, (0, 237, 640, 7)) > 600


def countdown_in(img, y):
    box = (318, y - 2, 40, 12)
    return img.count(GREEN, 8, box) + img.count(RED, 8, box)


def press_until(s, w, x, y, what, predicate, timeout=40):
    """Presses the left button at (x, y) and keeps it down until the program
    shows what was asked for; presses again when a menu pass missed it."""
    s.point_drawn(x, y, window=w)
    for attempt in range(3):
        s.xdotool("mousedown", 1)
        try:
            return s.wait_image(what, predicate, window=w, timeout=timeout)
        except DriverError:
            s.shot("missed_%d_%d_%d" % (x, y, attempt), window=w)
            if attempt == 2:
                raise
        finally:
            s.xdotool("mouseup", 1)


def help_page_back_at_edges(s, w):
    for edge in ((500, 400), (620, 470)):
        press_until(s, w, 360, 260, "the help page", help_shown)
        # Just outside the button nothing happens; on its very edge it leaves.
        s.point_drawn(499, 435, window=w)
        s.xdotool("mousedown", 1)
        try:
            # Proving that nothing happens needs some time: a second is a
            # hundred looks of the page's 10 ms poll.
            time.sleep(1.0)
            assert help_shown(s.grab(w)), "a press beside Back left the help page"
        finally:
            s.xdotool("mouseup", 1)
        s.shot("help", window=w)
        press_until(s, w, edge[0], edge[1], "the menu after Back at %s" % (edge,), menu_shown)


def credits_scroll(s, w):
    def credits_started(img):
        return not menu_shown(img) and img.count(RED, 8, (300, 0, 340, 480)) > 30
    press_until(s, w, 360, 340, "the credits rising", credits_started)
    # The page halts with its last line, "Thanks for Playing!!!", at row 181.
    def halted(img):
        return (img.count(RED, 8, (300, 181, 170, 8)) > 60 and img.count(BLACK, 0, (0, 0, 640, 28)) == 640 * 28
                and img.count(BLACK, 0, (0, 200, 640, 280)) == 640 * 280)
    s.wait_image("the credits halted on their last line", halted, window=w)
    s.shot("credits", window=w)
    s.wait_image("the menu after the credits", menu_shown, window=w, timeout=60)


def two_player_game(s, w, at, name, end_screen):
    def countdown_both(img):
        return split_screen(img) and countdown_in(img, 80) > 5 and countdown_in(img, 320) > 5
    press_until(s, w, at[0], at[1], "the countdown in both views of " + name, countdown_both)
    s.shot(name + "_countdown", window=w)
    # "GO!!" is the countdown's last step, green in both views.
    s.wait_image("GO in both views", lambda i: split_screen(i) and i.count(GREEN, 8, (318, 78, 40, 12)) > 5
                 and i.count(GREEN, 8, (318, 318, 40, 12)) > 5, window=w)
    play = s.wait_image("play after the countdown", lambda i: split_screen(i)
                        and i.count(GREEN, 8, (318, 78, 40, 12)) == 0, window=w)
    s.shot(name + "_play", window=w)

    # Each player turns the ship at the centre of its own view.
    hold_until(s, w, "c", "player 1 turned", changed(box_pixels(play, VIEW1_SHIP), VIEW1_SHIP))
    img = s.grab(w)
    hold_until(s, w, "Left", "player 2 turned", changed(box_pixels(img, VIEW2_SHIP), VIEW2_SHIP))

    # Pause, Continue: play goes on (the box is drawn over by new frames).
    def paused(i):
        return close(i.pixel(285, 195), GREY, 8) and close(i.pixel(410, 285), GREY, 8)
    hold_until(s, w, "Return", "the pause box", paused)
    s.shot(name + "_paused", window=w)
    hold_until(s, w, "1", "play again after Continue", lambda i: not paused(i) and split_screen(i))

    hold_until(s, w, "Return", "the pause box again", paused)
    hold_until(s, w, "2", "the end screen", lambda i: close(i.pixel(5, 5), GREY, 8) and end_screen(i))
    s.shot(name + "_end", window=w)
    hold_until(s, w, "Escape", "the menu again", menu_shown)


def test_spaceshooter_modes_e2e():
    exe = sys.argv[1]
    with Session("spaceshooter_modes") as s:
        p, w = start_at_menu(s, exe)

        help_page_back_at_edges(s, w)
        credits_scroll(s, w)
        # Cooperative: "GAME OVER" and both players' cards.
        two_player_game(s, w, (360, 180), "two_players",
                        lambda i: i.count(RED, 8, (320, 100, 72, 8)) > 20 and i.count(RED, 8, (215, 225, 346, 116)) > 200)
        # Against each other, quit before anyone won: no winner's line.
        two_player_game(s, w, (510, 180), "duel",
                        lambda i: i.count(RED, 8, (100, 300, 260, 8)) > 50 and i.count(GREEN, 8, (280, 150, 120, 8)) == 0
                        and i.count(BLUE, 8, (280, 150, 120, 8)) == 0)
        assert p.poll() is None

        quit_from_menu(s, w, p)


if __name__ == "__main__":
    run_test(test_spaceshooter_modes_e2e)
