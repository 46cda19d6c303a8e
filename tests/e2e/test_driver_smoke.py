"""The driver works: window found, key seen, colour read, Esc ends with 0."""
import os
import sys

from bcdriver import Session, run_test


def test_driver_smoke():
    exe = sys.argv[1]
    with Session("driver_smoke") as s:
        p = s.start([exe], cwd=os.path.dirname(exe))
        w = s.wait_window(pid=p.pid)
        s.wait_pixel(320, 240, (0, 0, 200), window=w)
        s.hold_until("space", "green", lambda img: img.pixel(320, 240) == (0, 200, 0), window=w)
        s.shot("green", window=w)
        assert s.hold_until_exit("Escape", p, window=w) == 0


if __name__ == "__main__":
    run_test(test_driver_smoke)
