"""Hedgewander from its folder: cards, instruction page, round 1, moves, Esc."""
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

        # Credit card: the picture with "Developed by " on its green paper.
        s.wait_image("the credit card", lambda im: im.count(GREEN, 8, (315, 10, 104, 8)) > 100
                     and im.pixel(30, 30) != (0, 0, 0), window=w)
        s.shot("credit", window=w)
        # Title card: the picture fills the screen, without the credit's text.
        s.wait_image("the title card", lambda im: im.count(GREEN, 8, (315, 10, 104, 8)) == 0
                     and im.distinct_colours(8) > 20, window=w)
        s.shot("title", window=w)
        # Instruction page: the three colour squares and Vuz.
        s.wait_image("the instruction page", lambda im: im.pixel(60, 260) == (185, 185, 185)
                     and im.pixel(60, 210) == PATH and im.pixel(60, 310) == (20, 20, 255), window=w)
        s.shot("instructions", window=w)

        s.key("space", window=w)
        # Round 1: the maze, with Vuz on (1, 1).
        s.wait_image("round 1's maze", lambda im: im.pixel(*centre(0, 0)) == WALL
                     and im.pixel(*centre(31, 23)) == (185, 185, 185)
                     and im.pixel(30, 23) == GREEN, window=w)
        s.shot("round1", window=w)

        # Held right: along row 1 to the wall at column 5.
        s.key_down("Right", window=w)
        try:
            s.wait_pixel(90, 23, GREEN, window=w, tol=0)
        finally:
            s.key_up("Right")
        s.wait_pixel(30, 23, PATH, window=w, tol=0)
        # Held down: to (4, 3).
        s.key_down("Down", window=w)
        try:
            s.wait_pixel(90, 63, GREEN, window=w, tol=0)
        finally:
            s.key_up("Down")
        s.shot("round1_moved", window=w)

        s.key_down("Escape", window=w)
        try:
            assert s.wait_exit(p) == 0
        finally:
            s.key_up("Escape")


if __name__ == "__main__":
    run_test(test_hedgewander)
