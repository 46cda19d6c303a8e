"""Tobbin from a copy of its folder: Continue by mouse, a walk in world 1, "2. Save and Quit", and a
second run whose Continue resumes at that place with that score."""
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


# The saved game's scramble, per field: stored = m * value + a (world, column, row, facing, score).
SCRAMBLE = [(7, 13), (4, 917), (9, 611), (5, 11), (3, 29)]


def write_save(path, values):
    with open(path, "w") as f:
        for (m, a), v in zip(SCRAMBLE, values):
            f.write("%d\n" % (m * v + a))
        for n in (52, 54, 58, 56, 53, 55, 56, 57, 53, 52, 56, 57):
            f.write("x" * n + "\n")


def read_save(path):
    with open(path) as f:
        stored = [int(f.readline()) for _ in SCRAMBLE]
    return [int((s - a) / m) for (m, a), s in zip(SCRAMBLE, stored)]


def pause_screen(im):
    return near(im, 10, 10, YELLOW) and im.count((255, 0, 0), 10, (280, 305, 48, 8)) > 20


def score_pixels(im):
    """The pause screen's score, as its red pixels."""
    return [(x, y) for y in range(306, 314) for x in range(80, 160) if near(im, x, y, (255, 0, 0), 40)]


def start_game(s, folder, exe):
    p = s.start([os.path.join(folder, os.path.basename(exe))], cwd=folder, env=full_stacks_env())
    w = s.wait_window(pid=p.pid)
    s.wait_image("the menu", menu_shown, window=w)
    return p, w


def quit_game(s, p, w):
    s.point_drawn(70, 40, window=w)
    s.click(70, 40, window=w, hold=0.8)
    if p.poll() is None:
        try:
            s.wait_exit(p, timeout=15)
        except DriverError:
            s.click(70, 40, window=w, hold=0.8)
    assert s.wait_exit(p) == 0


def continue_to_play(s, w, what, predicate):
    click_until(s, w, 360, 70, "world 1's start screen",
                lambda im: near(im, 10, 400, (0, 0, 0)) and im.count((255, 0, 0), 10, (320, 245, 60, 8)) > 20)
    return s.wait_image(what, predicate, window=w)


def test_tobbin():
    exe = sys.argv[1]
    # The game writes its settings and save beside it: play in a copy.
    work = tempfile.mkdtemp(prefix="tobbin-e2e-")
    try:
        folder = os.path.join(work, "Tobbin")
        shutil.copytree(os.path.dirname(exe), folder)
        save = os.path.join(folder, "Settings", "savegame.svg")
        # A game saved in world 1 on its start cell with 12345 points.
        write_save(save, [1, 1, 16, 2, 12345])
        with Session("platform") as s:
            # First run: Continue, walk to the wall, pause, "2. Save and Quit", Quit.
            p, w = start_game(s, folder, exe)
            s.shot("1_menu", window=w)
            # The hero on (1, 16), drawn at x 280; map column 4 (a wall) sits at view column 10.
            continue_to_play(s, w, "play with the hero on his start cell",
                             lambda im: im.count(SKY, 10) > 20000 and im.count(TUNIC, 10, (280, 240, 40, 40)) > 40
                             and brick_cell(im, 10, 6) and not brick_cell(im, 8, 6))
            s.shot("2_world1_start", window=w)

            # Held Right walks him two cells to the wall: it comes from view column 10 to 8, beside him.
            s.key_down("Right", window=w)
            s.wait_image("the hero walked up to the wall",
                         lambda im: brick_cell(im, 8, 6) and not brick_cell(im, 7, 6)
                         and im.count(TUNIC, 10, (280, 240, 40, 40)) > 40,
                         window=w)
            s.key_up("Right")
            s.shot("3_world1_walked", window=w)

            s.key("Return", window=w, hold=0.3)
            paused = s.wait_image("the pause screen", pause_screen, window=w)
            s.shot("4_paused", window=w)
            score = score_pixels(paused)
            assert len(score) > 20, "no score on the pause screen"

            s.key("2", window=w, hold=0.3)
            s.wait_image("the menu again", menu_shown, window=w)
            quit_game(s, p, w)
            assert read_save(save) == [1, 3, 16, 2, 12345], read_save(save)

            # Second run: Continue resumes beside the wall with the same score.
            p, w = start_game(s, folder, exe)
            continue_to_play(s, w, "play with the hero beside the wall",
                             lambda im: brick_cell(im, 8, 6) and not brick_cell(im, 7, 6)
                             and im.count(TUNIC, 10, (280, 240, 40, 40)) > 40)
            s.shot("5_continued", window=w)
            s.key("Return", window=w, hold=0.3)
            again = s.wait_image("the pause screen", pause_screen, window=w)
            assert score_pixels(again) == score, "the score differs after Continue"
            s.key("3", window=w, hold=0.3)
            s.wait_image("the menu again", menu_shown, window=w)
            quit_game(s, p, w)
            assert read_save(save) == [1, 3, 16, 2, 12345], "quit without saving saved"
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    run_test(test_tobbin)
