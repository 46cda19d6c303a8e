"""Corvahl from its own folder, beyond the one-player game: the help page
and its Back button at the button's edges, the scrolling credits, and the
two-player and player-against-player modes (the split screen, both players
steering, pause with Continue, then Quit and the end screen). Screens shown
for a fixed time, the countdowns and the credits' halt, are checked in the
headless flow test; here they are only kept as pictures when seen."""
import sys
import time

from bcdriver import Session, close, run_test
from test_spaceshooter_e2e import GREEN, GREY, RED, menu_shown, quit_from_menu, start_at_menu, turned_from

BLUE = (0, 0, 255)
VIEW1_SHIP = (290, 90, 60, 60)
VIEW2_SHIP = (290, 330, 60, 60)


def help_shown(img):
    return (close(img.pixel(560, 410), RED, 8) and close(img.pixel(8, 200), BLUE, 8)
            and close(img.pixel(258, 200), GREEN, 8))


def split_screen(img):
    return img.count(BLUE, 8, (0, 237, 640, 7)) > 600


def countdown_in(img, y):
    box = (318, y - 2, 40, 12)
    return img.count(GREEN, 8, box) + img.count(RED, 8, box)


def help_page_back_at_edges(s, w):
    for edge in ((500, 400), (620, 470)):
        s.press_until(360, 260, "the help page", help_shown, window=w)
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
        s.press_until(edge[0], edge[1], "the menu after Back at %s" % (edge,), menu_shown, window=w)


def credits_scroll(s, w):
    # The credits rise for about twenty seconds, then the menu comes back by
    # itself. Their timing and their halt on the last line are checked
    # headless; here only what lasts long enough to be seen on any machine.
    def credits_rising(img):
        return not menu_shown(img) and img.count(RED, 8, (300, 0, 340, 480)) > 30
    s.press_until(360, 340, "the credits rising", credits_rising, window=w)
    s.shot("credits", window=w)
    halted = []

    def menu_back(img):
        # The halt on the last line, "Thanks for Playing!!!" at row 181 with
        # nothing below it, is kept as a picture if a look falls in it.
        if (not halted and img.count(RED, 8, (300, 181, 170, 8)) > 60
                and img.count((0, 0, 0), 0, (0, 200, 640, 280)) == 640 * 280):
            halted.append(s.shot("credits_halted", window=w))
        return menu_shown(img)
    s.wait_image("the menu after the credits", menu_back, window=w, timeout=60)


def two_player_game(s, w, at, name, end_screen):
    # The split screen shows from the game's first frame on, under the
    # countdown (four seconds, checked headless) and in play.
    first = s.press_until(at[0], at[1], "the split screen of " + name, split_screen, window=w)
    if countdown_in(first, 80) > 5 and countdown_in(first, 320) > 5:
        s.shot(name + "_countdown", window=w)
    play = s.wait_image("play in both views", lambda i: split_screen(i) and countdown_in(i, 80) == 0
                        and countdown_in(i, 320) == 0, window=w)
    s.shot(name + "_play", window=w)

    # Each player turns the ship at the centre of its own view.
    turned1 = turned_from(play, VIEW1_SHIP)
    s.hold_until("c", "player 1 turned", lambda i: split_screen(i) and turned1(i), window=w)
    turned2 = turned_from(s.grab(w), VIEW2_SHIP)
    s.hold_until("Left", "player 2 turned", lambda i: split_screen(i) and turned2(i), window=w)

    # Pause, Continue: play goes on (the box is drawn over by new frames).
    def paused(i):
        return close(i.pixel(285, 195), GREY, 8) and close(i.pixel(410, 285), GREY, 8)
    s.hold_until("Return", "the pause box", paused, window=w)
    s.shot(name + "_paused", window=w)
    s.hold_until("1", "play again after Continue", lambda i: not paused(i) and split_screen(i), window=w)

    s.hold_until("Return", "the pause box again", paused, window=w)
    s.hold_until("2", "the end screen", lambda i: close(i.pixel(5, 5), GREY, 8) and end_screen(i), window=w)
    s.shot(name + "_end", window=w)
    s.hold_until("Escape", "the menu again", menu_shown, window=w)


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
