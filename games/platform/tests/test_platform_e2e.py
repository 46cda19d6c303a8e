"""Tobbin from a copy of its folder: Continue by mouse, a walk in world 1, "2. Save and Quit", and a
second run whose Continue resumes at that place with that score, and whose "3. Quit w/o Saving" keeps
the save as it was."""
import os
import shutil
import sys
import tempfile

from bcdriver import Session, close, run_test, full_stacks_env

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


def settled_score(s, w):
    """The pause screen's score once two grabs in a row show it whole: a grab
    can fall while the screen is still being drawn."""
    last = [None]

    def same_twice(im):
        score = score_pixels(im) if pause_screen(im) else None
        ok = score is not None and len(score) > 20 and score == last[0]
        last[0] = score
        return ok

    return score_pixels(s.wait_image("the pause screen's score drawn whole", same_twice, window=w))


def start_game(s, folder, exe):
    p = s.start([os.path.join(folder, os.path.basename(exe))], cwd=folder, env=full_stacks_env())
    w = s.wait_window(pid=p.pid)
    s.wait_image("the menu", menu_shown, window=w)
    return p, w


def quit_game(s, p, w):
    s.press_until(70, 40, "the game to end", lambda im: p.poll() is not None, window=w)
    assert s.wait_exit(p) == 0


def continue_to_play(s, w, what, predicate):
    """Continue, held until play shows. The world's start screen between
    lasts 2 s only: the headless flow test checks it, not this one."""
    return s.press_until(360, 70, what, predicate, window=w)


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
            s.hold_until("Right", "the hero walked up to the wall",
                         lambda im: brick_cell(im, 8, 6) and not brick_cell(im, 7, 6)
                         and im.count(TUNIC, 10, (280, 240, 40, 40)) > 40,
                         window=w)
            s.shot("3_world1_walked", window=w)

            s.hold_until("Return", "the pause screen", pause_screen, window=w)
            score = settled_score(s, w)
            s.shot("4_paused", window=w)

            s.hold_until("2", "the menu again", menu_shown, window=w)
            quit_game(s, p, w)
            assert read_save(save) == [1, 3, 16, 2, 12345], read_save(save)

            # Second run: Continue resumes beside the wall with the same score.
            p, w = start_game(s, folder, exe)
            continue_to_play(s, w, "play with the hero beside the wall",
                             lambda im: brick_cell(im, 8, 6) and not brick_cell(im, 7, 6)
                             and im.count(TUNIC, 10, (280, 240, 40, 40)) > 40)
            s.shot("5_continued", window=w)
            # Held Left turns him and walks him away from the wall, so that a save would differ.
            s.hold_until("Left", "the hero walked away from the wall",
                         lambda im: not brick_cell(im, 8, 6) and (brick_cell(im, 9, 6) or brick_cell(im, 10, 6)),
                         window=w)
            s.hold_until("Return", "the pause screen", pause_screen, window=w)
            assert settled_score(s, w) == score, "the score differs after Continue"
            s.hold_until("3", "the menu again", menu_shown, window=w)
            quit_game(s, p, w)
            assert read_save(save) == [1, 3, 16, 2, 12345], "quit without saving saved"
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    run_test(test_tobbin)
