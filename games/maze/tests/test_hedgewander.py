"""Hedgewander from its folder: the instruction page, round 1, moves, Esc.

The opening cards are shown for a fixed time (14 s in all, no key ends them);
their content and times are checked in the headless flow test. Here they are
only looked for on the way to the instruction page, which waits for a key."""
import os

from bcdriver import Session, game_dir, run_test, full_stacks_env

GREEN = (20, 255, 20)      # Vuz's body, and the paper of the opening texts
PATH = (230, 20, 20)
WALL = (10, 10, 10)


def centre(col, row):
    return col * 20 + 10, row * 20 + 10


def test_hedgewander():
    folder = game_dir("Hedgewander")
    with Session("hedgewander") as s:
        env = full_stacks_env()  # leaks of the sound driver are the library's
        p = s.start([os.path.join(folder, "Hedgewander.exe")], cwd=folder, env=env)
        w = s.wait_window(pid=p.pid)

        def credit(im):  # the picture with "Developed by " on its green paper
            return im.count(GREEN, 8, (315, 10, 104, 8)) > 100 and im.pixel(30, 30) != (0, 0, 0)

        def title(im):  # the picture fills the screen, without the credit's text
            return im.count(GREEN, 8, (315, 10, 104, 8)) == 0 and im.distinct_colours(8) > 20

        def page(im):  # the three colour squares
            return (im.pixel(60, 260) == (185, 185, 185) and im.pixel(60, 210) == PATH
                    and im.pixel(60, 310) == (20, 20, 255))

        cards = {}

        def cards_then_page(im):
            if "credit" not in cards and credit(im):
                cards["credit"] = im
            elif "credit" in cards and "title" not in cards and title(im):
                cards["title"] = im
            return page(im)

        s.wait_image("the instruction page", cards_then_page, window=w)
        s.shot("instructions", window=w)
        for name, im in cards.items():
            with open(os.path.join(s.shot_dir, name + ".png"), "wb") as f:
                f.write(im.png())
        print("cards seen on the way:", ", ".join(cards) or "none")

        # Any key leaves the page for round 1's card, then the maze with Vuz on (1, 1).
        s.hold_until("space", "the instruction page gone", lambda im: not page(im), window=w)
        s.wait_image("round 1's maze", lambda im: im.pixel(*centre(0, 0)) == WALL
                     and im.pixel(*centre(31, 23)) == (185, 185, 185)
                     and im.pixel(30, 23) == GREEN, window=w)
        s.shot("round1", window=w)

        # Held right: along row 1 to the wall at column 5.
        s.hold_until("Right", "Vuz on (4, 1)", lambda im: im.pixel(90, 23) == GREEN, window=w)
        s.wait_pixel(30, 23, PATH, window=w, tol=0)
        # Held down: to (4, 3).
        s.hold_until("Down", "Vuz on (4, 3)", lambda im: im.pixel(90, 63) == GREEN, window=w)
        s.shot("round1_moved", window=w)

        assert s.hold_until_exit("Escape", p, window=w) == 0


if __name__ == "__main__":
    run_test(test_hedgewander)
