#!/usr/bin/env python3
"""How quickly the menu answers: the launcher from a build, on a private Xvfb,
with a stand-in game behind every button. Prints the medians over N clicks of
  release -> menu window gone      (the mouse button let go over "maze")
  game exit -> menu drawn again    (the stand-in has ended)
and the launcher's CPU use while the menu sits idle. A benchmark, not a test.

    python3 launcher/bench/menu_latency.py [BUILD_FOLDER] [CLICKS]
"""
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
from bcdriver import Session, read_xwd  # noqa: E402

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build"))
clicks = int(sys.argv[2]) if len(sys.argv) > 2 else 15
collection = os.path.join(build, "collection")
probe = os.path.join(build, "launcher", "launcher_probe")
GAMES = ["Hedgewander", "Tessmark", "Tobbin", "Rallix War", "Corvahl", "Zudad", "Rizuriz"]
BUTTON = (30 + 75, 60 + 110)  # the middle of the "maze" button, in the window
SPOT = (455, 78, 10, 10)      # a box of flat sky in the Tobbin button, away from "maze"


def make_root(tmp):
    root = os.path.join(tmp, "root")
    for part in ("Audio", "Graphics"):
        shutil.copytree(os.path.join(collection, "Resources", part), os.path.join(root, "Resources", part))
    shutil.copy2(os.path.join(collection, "Brightcourt"), os.path.join(root, "Brightcourt"))
    for game in GAMES:
        folder = os.path.join(root, "Resources", "Games", game)
        os.makedirs(folder)
        shutil.copy2(probe, os.path.join(folder, game + ".exe"))
    return root


def until(predicate, timeout=30.0):
    """Looks every millisecond; returns the time at which the predicate held."""
    deadline = time.monotonic() + timeout
    while True:
        if predicate():
            return time.monotonic()
        if time.monotonic() > deadline:
            raise RuntimeError("timed out")
        time.sleep(0.001)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    tmp = tempfile.mkdtemp(prefix="bc-bench-")
    os.environ.setdefault("BC_SHOTS", tmp)  # the session keeps no pictures here
    try:
        root = make_root(tmp)
        folder = os.path.join(root, "Resources", "Games", "Hedgewander")
        report, done, go = (os.path.join(folder, n) for n in ("probe-report.txt", "probe-done", "probe-go"))
        with Session("bench", geometry="1024x1024x24") as s:
            p = s.start([os.path.join(root, "Brightcourt")], cwd=root,
                        stdout=open(os.devnull, "w"), stderr=open(os.devnull, "w"))
            w = s.wait_window("^Lanternhall$")
            x, y, _, _ = s.geometry_of(w)
            spot = (x + SPOT[0], y + SPOT[1], SPOT[2], SPOT[3])
            s.wait_image("the menu drawn", lambda img: img.distinct_colours() > 100, window=w)
            background = read_xwd(s.screen_file, spot).pixel(5, 5)
            menu = lambda: read_xwd(s.screen_file, spot).count(background, tol=10) == 100

            until(menu)
            time.sleep(1.0)
            c0, t0 = cpu_seconds(p.pid), time.monotonic()
            time.sleep(5.0)
            idle = 100.0 * (cpu_seconds(p.pid) - c0) / (time.monotonic() - t0)

            gone, back = [], []
            for _ in range(clicks):
                until(menu)
                time.sleep(0.3)
                s.move(x + BUTTON[0], y + BUTTON[1])
                s.xdotool("mousedown", 1)
                time.sleep(0.1)
                released = time.monotonic()
                s.xdotool("mouseup", 1)
                gone.append(until(lambda: not menu()) - released)
                until(lambda: os.path.exists(report))
                os.remove(report)
                open(go, "w").close()
                ended = until(lambda: os.path.exists(done))
                back.append(until(menu) - ended)
                os.remove(done)
            s.xdotool("mousemove", 5, 5)
            p.terminate()
            p.wait(10)
        ms = lambda v: "%.0f ms" % (1000 * v)
        print("release -> menu gone:    median %s (min %s, max %s)" % (ms(statistics.median(gone)), ms(min(gone)), ms(max(gone))))
        print("game exit -> menu drawn: median %s (min %s, max %s)" % (ms(statistics.median(back)), ms(min(back)), ms(max(back))))
        print("idle menu: %.0f%% of a core" % idle)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
