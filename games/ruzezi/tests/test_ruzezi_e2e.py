"""Tessmark from its folder: the cards, the instruction page, level 1, a slide, Esc."""
import os
import sys

from bcdriver import Session, close, run_test, full_stacks_env

GREY = (188, 188, 188)
RED = (255, 30, 30)
BLUE = (30, 30, 255)
GOLD = (255, 204, 40)  # the piece's face


def near(img, x, y, colour):
    return close(img.pixel(x, y), colour, 10)


def piece_on(img, cx, cy):
    return img.count(GOLD, 12, (cx * 20, cy * 20, 20, 20)) > 80


def test_tessmark():
    exe = sys.argv[1]
    with Session("ruzezi") as s:
        env = full_stacks_env()  # leaks of the sound driver are the library's
        p = s.start([exe], cwd=os.path.dirname(exe), env=env)
        w = s.wait_window(pid=p.pid)

        s.wait_image("the credit card", lambda im: im.count((0, 255, 0), 10, (320, 15, 96, 8)) > 100, window=w)
        s.shot("1_credits", window=w)
        s.wait_image("the library card",
                     lambda im: near(im, 10, 10, GREY) and im.count((0, 0, 0), 10, (300, 240, 216, 8)) > 300,
                     window=w)
        s.shot("2_library", window=w)
        s.wait_image("the tool card",
                     lambda im: near(im, 10, 10, GREY) and im.count((0, 0, 0), 10, (230, 150, 128, 8)) > 200,
                     window=w)
        s.shot("3_tool", window=w)
        s.wait_image("the title card", lambda im: im.count(GOLD, 20, (40, 40, 560, 90)) > 2000, window=w)
        s.shot("4_title", window=w)
        s.wait_image("the instruction page",
                     lambda im: near(im, 588, 100, RED) and near(im, 360, 130, BLUE) and near(im, 5, 470, GREY),
                     window=w)
        s.shot("5_instructions", window=w)

        s.key("p", window=w, hold=0.3)
        s.wait_image("level 1 with the piece on its start",
                     lambda im: near(im, 10, 10, RED) and near(im, 30, 450, BLUE) and piece_on(im, 1, 1),
                     window=w)
        s.shot("6_level1", window=w)

        # Down from the start slides the length of column 1, to the wall above row 21.
        s.key_down("Down", window=w)
        s.wait_image("the piece at the foot of column 1",
                     lambda im: piece_on(im, 1, 20) and near(im, 30, 30, GREY) and near(im, 30, 210, GREY),
                     window=w)
        s.key_up("Down")
        s.shot("7_level1_slid", window=w)

        s.key("Escape", window=w, hold=0.3)
        assert s.wait_exit(p) == 0


if __name__ == "__main__":
    run_test(test_tessmark)
