"""CPU cost of Corvahl's play in a real window, beside a reference Allegro
program that blits the whole 640x480 screen every 29 ms, in one Xvfb run.

    python3 cpu_bench.py <Corvahl.exe> <blit_ref> [seconds] [mode...]

Not a test: prints the share of one core that each program used while
measured, read from /proc/<pid>/stat. The players circle (turn and thrust
held) during each measurement."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "e2e"))
from bcdriver import Session, close  # noqa: E402

RED = (255, 0, 0)
GREEN = (0, 255, 0)
DARK_RED = (200, 0, 0)
GREY = (60, 60, 60)
TCK = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def measure(pid, seconds):
    c0, t0 = cpu_ticks(pid), time.time()
    time.sleep(seconds)
    c1, t1 = cpu_ticks(pid), time.time()
    return 100.0 * (c1 - c0) / TCK / (t1 - t0)


def menu_shown(img):
    return (close(img.pixel(410, 92), RED, 8) and close(img.pixel(560, 200), GREEN, 8)
            and close(img.pixel(70, 45), DARK_RED, 8))


def go_shown(y):
    return lambda img: img.count(GREEN, 8, (318, y - 2, 40, 12)) > 5


def main():
    exe, ref = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 15
    only = sys.argv[4:]  # e.g. "two" to measure only the two-player game
    results = []
    with Session("spaceshooter_cpu") as s:
        def reference(label):
            p = s.start([ref, str(int(seconds + 10))])
            s.wait_window(pid=p.pid)
            time.sleep(2)
            results.append((label, measure(p.pid, seconds), True))
            s.xdotool("key", "Escape")
            p.wait(30)

        reference("reference blit, before")
        p = s.start([exe], cwd=os.path.dirname(exe))
        w = s.wait_window(pid=p.pid)
        for label, at, go_y, keys in (("one player", (360, 70), 200, ["c", "space"]),
                                      ("two players", (360, 180), 80, ["c", "space", "Left", "Control_R"]),
                                      ("player against player", (510, 180), 80,
                                       ["c", "space", "Left", "Control_R"])):
            if only and not any(o in label for o in only):
                continue
            s.wait_image("the menu", menu_shown, window=w)
            s.point_drawn(at[0], at[1], window=w)
            s.xdotool("mousedown", 1)
            try:
                s.wait_image("the countdown's GO", go_shown(go_y), window=w)
            finally:
                s.xdotool("mouseup", 1)
            s.wait_image("play", lambda i: not go_shown(go_y)(i), window=w)
            s.focus(w)
            for k in keys:
                s.xdotool("keydown", k)
            cpu = measure(p.pid, seconds)
            for k in keys:
                s.xdotool("keyup", k)
            img = s.grab(w)
            still_playing = not close(img.pixel(5, 5), GREY, 8)
            s.shot("cpu_" + label.replace(" ", "_"), window=w)
            results.append((label, cpu, still_playing))
            if still_playing:
                s.key("Return", window=w)
                s.wait_image("the pause box", lambda i: i.count(GREY, 8) > 1000, window=w)
                s.key("2", window=w)
            s.wait_image("an end screen", lambda i: close(i.pixel(5, 5), GREY, 8), window=w)
            s.key_down("Escape", window=w)  # the end screen looks after a second
            try:
                s.wait_image("the menu", menu_shown, window=w)
            finally:
                s.key_up("Escape")
        s.wait_image("the menu", menu_shown, window=w)
        s.point_drawn(70, 40, window=w)
        s.xdotool("mousedown", 1)
        p.wait(30)
        s.xdotool("mouseup", 1)
        reference("reference blit, after")
    print("%-26s %8s  %s" % ("program", "% core", "note"))
    for label, cpu, playing in results:
        print("%-26s %8.1f  %s" % (label, cpu, "" if playing else "(the game had ended during the measure)"))


if __name__ == "__main__":
    main()
