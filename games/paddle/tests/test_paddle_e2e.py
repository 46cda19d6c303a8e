"""Rallix War from its own folder: cards, flag choice, P, play with a laser,
pause on Enter, continue with C, and Esc in the pause ends it with status 0."""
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


def paused_text(img):
    return img.count(YELLOW, 8, (300, 230, 60, 8))


def test_paddle_e2e():
    exe = sys.argv[1]
    with Session("paddle") as s:
        env = full_stacks_env()  # leaks of the sound driver are the library's
        p = s.start([exe], cwd=os.path.dirname(exe), env=env)
        w = s.wait_window(pid=p.pid)
        s.wait_image("the instruction page", instruction_page, window=w, timeout=CARDS)

        s.key("2", window=w)  # USSR: on the right, the USA flag on the left
        prompt = s.wait_image("the P prompt",
                              lambda i: i.count(RED, 8, (250, 205, 120, 8)) > 20, window=w)
        assert close(prompt.pixel(630, 250), SOVIET_RED, 8), prompt.pixel(630, 250)
        assert close(prompt.pixel(2, 205), US_BLUE, 8), prompt.pixel(2, 205)
        s.shot("prompt", window=w)

        s.key("p", window=w)
        s.wait_image("play to start (prompt gone, missile away from the middle)",
                     lambda i: i.count(RED, 8, (250, 205, 120, 8)) == 0
                     and i.count((0, 0, 0), 0, (318, 238, 24, 24)) == 24 * 24, window=w)
        s.key_down("space", window=w)
        try:
            s.wait_image("a laser in flight",
                         lambda i: i.count(LASER_GREEN, 12, (320, 200, 300, 80)) > 10, window=w)
        finally:
            s.key_up("space")
        s.shot("play", window=w)

        s.key_down("Return", window=w)
        try:
            s.wait_image("the pause text", lambda i: paused_text(i) > 20, window=w)
        finally:
            s.key_up("Return")
        s.shot("paused", window=w)
        assert p.poll() is None, "the game ended while paused"

        s.key("c", window=w)
        s.wait_image("play to go on", lambda i: paused_text(i) == 0, window=w)

        s.key_down("Return", window=w)
        try:
            s.wait_image("the pause text again", lambda i: paused_text(i) > 20, window=w)
        finally:
            s.key_up("Return")
        s.key("Escape", window=w, hold=0.3)
        assert s.wait_exit(p) == 0


if __name__ == "__main__":
    run_test(test_paddle_e2e)
