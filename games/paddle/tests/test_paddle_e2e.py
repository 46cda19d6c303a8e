"""Rallix War from its own folder: the instruction page after the credit
cards, flag choice, P, play with a laser, pause on Enter, continue with C, and
Esc in the pause ends it with status 0. The cards are shown for a fixed time
and are checked in the flow test."""
import os
import sys

from bcdriver import Session, close, run_test, full_stacks_env

RED = (255, 0, 0)
YELLOW = (223, 238, 45)
US_BLUE = (30, 50, 150)
SOVIET_RED = (210, 16, 16)
LASER_GREEN = (40, 220, 60)
CARDS = 90  # the credit cards take 12 s and cannot be skipped


def instruction_page(img):
    frames = [(10, 100), (600, 100), (35, 300), (160, 300), (630, 400)]
    return (all(close(img.pixel(x, y), RED, 8) for x, y in frames)
            and img.count(YELLOW, 8, (100, 50, 140, 8)) > 20)


def prompt_shows(img):
    return img.count(RED, 8, (250, 205, 120, 8)) > 20


def pause_shows(img):
    """"PAUSED:" in yellow on the black field; the yellow disc of an end
    screen, which would fill the box, does not count."""
    box = (300, 230, 60, 8)
    return img.count(YELLOW, 8, box) > 20 and img.count((0, 0, 0), 8, box) > 100


def field_shows(img):
    """Play: the player's flag where it stood and "Score:" under the field,
    with no pause text."""
    return (close(img.pixel(630, 250), SOVIET_RED, 8) and img.count(YELLOW, 8, (20, 470, 48, 8)) > 20
            and img.count(YELLOW, 8, (300, 230, 60, 8)) == 0)


def test_paddle_e2e():
    exe = sys.argv[1]
    with Session("paddle") as s:
        env = full_stacks_env()  # leaks of the sound driver are the library's
        p = s.start([exe], cwd=os.path.dirname(exe), env=env)
        w = s.wait_window(pid=p.pid)
        s.wait_image("the instruction page", instruction_page, window=w, timeout=CARDS)

        # USSR: on the right, the USA flag on the left.
        prompt = s.hold_until("2", "the P prompt", prompt_shows, window=w)
        assert close(prompt.pixel(630, 250), SOVIET_RED, 8), prompt.pixel(630, 250)
        assert close(prompt.pixel(2, 205), US_BLUE, 8), prompt.pixel(2, 205)
        s.shot("prompt", window=w)

        # Each key is held only until what it brings shows: a space held on
        # would fire again and again, and a laser can meet the missile when
        # it comes back, which ends the game.
        s.hold_until("p", "play to start (prompt gone, missile away from the middle)",
                     lambda i: not prompt_shows(i) and i.count((0, 0, 0), 0, (318, 238, 24, 24)) == 24 * 24,
                     window=w)
        s.hold_until("space", "a laser in flight",
                     lambda i: i.count(LASER_GREEN, 12, (320, 200, 300, 80)) > 10, window=w)
        s.shot("play", window=w)

        s.hold_until("Return", "the pause text", pause_shows, window=w)
        s.shot("paused", window=w)
        assert p.poll() is None, "the game ended while paused"

        s.hold_until("c", "play to go on", field_shows, window=w)

        s.hold_until("Return", "the pause text again", pause_shows, window=w)
        # The pause waits for C or Esc: Esc ends the program from here.
        assert s.hold_until_exit("Escape", p, window=w) == 0


if __name__ == "__main__":
    run_test(test_paddle_e2e)
