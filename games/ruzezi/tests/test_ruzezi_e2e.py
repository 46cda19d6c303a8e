"""Tessmark from its folder: the instruction page, level 1, a slide, Esc.

The credit, title and level cards are shown for a fixed time and are checked
in the headless tests. Here the cards are only looked for on the way to the
instruction page, and kept as screenshots when a look caught them."""
import os
import sys

from bcdriver import Session, close, run_test, full_stacks_env

GREY = (188, 188, 188)
RED = (255, 30, 30)
BLUE = (30, 30, 255)
GOLD = (255, 204, 40)  # the piece's face
CARDS_AND_PAGE = 90  # 13.5 s of cards before the page, on a slow machine


def near(img, x, y, colour):
    return close(img.pixel(x, y), colour, 10)


def piece_on(img, cx, cy):
    return img.count(GOLD, 12, (cx * 20, cy * 20, 20, 20)) > 80


CARDS = [
    ("1_credits", lambda im: im.count((0, 255, 0), 10, (320, 15, 96, 8)) > 100),
    ("2_library", lambda im: near(im, 10, 10, GREY) and im.count((0, 0, 0), 10, (300, 240, 216, 8)) > 300),
    ("3_tool", lambda im: near(im, 10, 10, GREY) and im.count((0, 0, 0), 10, (230, 150, 128, 8)) > 200),
    ("4_title", lambda im: im.count(GOLD, 20, (40, 40, 560, 90)) > 2000),
]


def instruction_page(im):
    return near(im, 588, 100, RED) and near(im, 360, 130, BLUE) and near(im, 5, 470, GREY)


def level1_at_start(im):
    return near(im, 10, 10, RED) and near(im, 30, 450, BLUE) and piece_on(im, 1, 1)


def test_tessmark():
    exe = sys.argv[1]
    with Session("ruzezi") as s:
        env = full_stacks_env()  # leaks of the sound driver are the library's
        p = s.start([exe], cwd=os.path.dirname(exe), env=env)
        w = s.wait_window(pid=p.pid)

        seen = {}

        def page_noting_cards(im):
            for name, is_card in CARDS:
                if name not in seen and is_card(im):
                    seen[name] = im
            return instruction_page(im)
        s.wait_image("the instruction page", page_noting_cards, window=w, timeout=CARDS_AND_PAGE)
        s.shot("5_instructions", window=w)
        for name, im in seen.items():
            with open(os.path.join(s.shot_dir, name + ".png"), "wb") as f:
                f.write(im.png())
        print("cards caught on the way:", ", ".join(sorted(seen)) or "none")

        # P is held through the level card until level 1 is drawn.
        s.hold_until("p", "level 1 with the piece on its start", level1_at_start, window=w)
        s.shot("6_level1", window=w)

        # Down from the start slides the length of column 1, to the wall above row 21.
        s.hold_until("Down", "the piece at the foot of column 1",
                     lambda im: piece_on(im, 1, 20) and near(im, 30, 30, GREY) and near(im, 30, 210, GREY),
                     window=w)
        s.shot("7_level1_slid", window=w)

        assert s.hold_until_exit("Escape", p, window=w) == 0


if __name__ == "__main__":
    run_test(test_tessmark)
