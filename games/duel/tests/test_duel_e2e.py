"""Rizuriz in a window: the field with both gunners, walking and firing on
held keys, the bot winning when the player stands still, N to leave."""
import os

from bcdriver import Session, game_dir, run_test, full_stacks_env

JACKET = (40, 110, 230)
RED = (255, 0, 0)


def jacket_box(img, x0, y0, w, h):
    """The bounds (x0, y0, x1, y1) of the gunner's jacket inside a box, or None."""
    xs, ys = [], []
    for y in range(y0, min(y0 + h, img.height)):
        for x in range(x0, min(x0 + w, img.width)):
            p = img.pixel(x, y)
            if all(abs(p[k] - JACKET[k]) <= 12 for k in range(3)):
                xs.append(x)
                ys.append(y)
    if len(xs) < 40:
        return None
    return min(xs), min(ys), max(xs), max(ys)


def test_duel_plays_and_ends_on_n():
    folder = game_dir("Rizuriz")
    with Session("duel") as s:
        env = full_stacks_env()  # leaks of the sound driver are the library's
        p = s.start([os.path.join(folder, "Rizuriz.exe")], cwd=folder, env=env)
        w = s.wait_window(pid=p.pid)

        def field_with_both(img):
            if img.width < 640 or img.height < 480:
                return False
            white = img.count((255, 255, 255), tol=4, box=(0, 100, 640, 280))
            me = img.count(JACKET, tol=12, box=(0, 0, 120, 120)) >= 40
            # The bot walks its starting row right across before it turns up:
            # seconds of play, however slow the frames.
            foe = img.count(JACKET, tol=12, box=(0, 380, 640, 100)) >= 40
            return white > 640 * 280 * 0.9 and me and foe

        s.wait_image("the white field with both gunners", field_with_both, window=w)
        s.shot("start", window=w)

        # Right held: the player walks right.
        s.hold_until("Right", "the player walking right",
                     lambda img: (jacket_box(img, 0, 0, 640, 100) or (0,))[0] >= 60, window=w)

        # Space held: a bullet flies right along the player's row.
        def bullet_ahead(img):
            box = jacket_box(img, 0, 0, 640, 100)
            return box and img.count(RED, tol=30, box=(box[2] + 2, 28, 640 - box[2] - 2, 16)) >= 10

        s.hold_until("space", "a bullet ahead of the player", bullet_ahead, window=w)
        s.shot("play", window=w)

        # Standing still, the bot closes in and shoots the player down.
        s.wait_image("the lost message",
                     lambda img: img.count(RED, tol=30, box=(300, 230, 230, 8)) >= 30,
                     window=w, timeout=240)
        s.shot("lost", window=w)
        # N held until the program has gone: the prompt cannot miss it.
        assert s.hold_until_exit("n", p, window=w) == 0


if __name__ == "__main__":
    run_test(test_duel_plays_and_ends_on_n)
