"""Tobbin from a copy of its folder: the menu by mouse, world 1, a walk, the pause screen, Quit."""
import os
import shutil
import sys
import tempfile

from bcdriver import DriverError, Session, close, run_test, full_stacks_env

YELLOW = (230, 230, 40)  # menu and pause background
GREEN = (0, 255, 0)      # the New Game box
SKY = (120, 190, 250)
BRICK = (190, 80, 45)
TUNIC = (40, 150, 60)    # the hero's green tunic


def near(img, x, y, colour, tol=10):
    return close(img.pixel(x, y), colour, tol)


def menu_shown(im):
    return near(im, 200, 20, YELLOW) and near(im, 360, 190, GREEN) and near(im, 20, 20, (200, 0, 0))


def brick_cell(im, vc, vr):
    return im.count(BRICK, 12, (vc * 40, vr * 40, 40, 40)) > 400


def click_until(s, w, x, y, what, predicate):
    """The menu reads the button once per pass (and not while it redraws): click until it answers."""
    s.point_drawn(x, y, window=w)
    for _ in range(5):
        s.click(x, y, window=w, hold=0.8)
        try:
            return s.wait_image(what, predicate, window=w, timeout=15)
        except DriverError:
            pass
    return s.wait_image(what, predicate, window=w)


def test_tobbin():
    exe = sys.argv[1]
    # The game writes its settings and save beside it: play in a copy.
    work = tempfile.mkdtemp(prefix="tobbin-e2e-")
    try:
        folder = os.path.join(work, "Tobbin")
        shutil.copytree(os.path.dirname(exe), folder)
        with Session("platform") as s:
            p = s.start([os.path.join(folder, os.path.basename(exe))], cwd=folder, env=full_stacks_env())
            w = s.wait_window(pid=p.pid)

            s.wait_image("the menu", menu_shown, window=w)
            s.shot("1_menu", window=w)

            click_until(s, w, 360, 180, "world 1's start screen",
                        lambda im: near(im, 10, 400, (0, 0, 0)) and im.count((255, 0, 0), 10, (320, 245, 60, 8)) > 20)
            s.shot("2_world1_title", window=w)

            # The hero starts on (1, 16), drawn at x 280; map column 4 (a wall) sits at view column 10.
            s.wait_image("play with the hero on his start cell",
                         lambda im: im.count(SKY, 10) > 20000 and im.count(TUNIC, 10, (280, 240, 40, 40)) > 40
                         and brick_cell(im, 10, 6) and not brick_cell(im, 8, 6),
                         window=w)
            s.shot("3_world1_start", window=w)

            # Held Right walks him two cells to the wall: it comes from view column 10 to 8, beside him.
            s.key_down("Right", window=w)
            s.wait_image("the hero walked up to the wall",
                         lambda im: brick_cell(im, 8, 6) and not brick_cell(im, 7, 6)
                         and im.count(TUNIC, 10, (280, 240, 40, 40)) > 40,
                         window=w)
            s.key_up("Right")
            s.shot("4_world1_walked", window=w)

            s.key("Return", window=w, hold=0.3)
            s.wait_image("the pause screen",
                         lambda im: near(im, 10, 10, YELLOW) and im.count((255, 0, 0), 10, (280, 305, 48, 8)) > 20,
                         window=w)
            s.shot("5_paused", window=w)

            # "3. Quit w/o Saving" goes back to the menu; Quit there ends the game.
            s.key("3", window=w, hold=0.3)
            s.wait_image("the menu again", menu_shown, window=w)
            s.point_drawn(70, 40, window=w)
            s.click(70, 40, window=w, hold=0.8)
            if p.poll() is None:
                try:
                    s.wait_exit(p, timeout=15)
                except DriverError:
                    s.click(70, 40, window=w, hold=0.8)
            assert s.wait_exit(p) == 0
            assert not os.path.exists(os.path.join(folder, "Settings", "savegame.svg")), "quit without saving saved"
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    run_test(test_tobbin)
