#!/usr/bin/env python3
"""How quickly the menu answers, as the user feels it: the launcher from a
build, on a private Xvfb, with a stand-in game behind every button. Prints,
over N clicks on "maze", the median, range and number of samples of
  release -> menu window gone   (from when the X server has the release to
                                 when it reports the menu's window unmapped)
  game exit -> menu drawn again (from the stand-in game's own stamp of its
                                 end to the menu's pixels on the screen)
and the launcher's CPU use while the menu sits idle. Pointer events come
from this one process through XTest, so no tool's start-up is timed.

Given a second build, both launchers run at once, each on its own Xvfb, and
their clicks alternate, so that both see the same machine; the ratio of
their medians follows. The stand-in game is the last build's.
A benchmark, not a test.

    python3 launcher/bench/menu_latency.py [BUILD_FOLDER [SECOND_BUILD]] [--clicks N]
"""
import argparse
import ctypes
import os
import select
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
from bcdriver import Session, read_xwd  # noqa: E402

GAMES = ["Hedgewander", "Tessmark", "Tobbin", "Rallix War", "Corvahl", "Zudad", "Rizuriz"]
BUTTON = (30 + 75, 60 + 110)  # the middle of the "maze" button, in the window
SPOT = (455, 78, 10, 10)      # a box of flat sky in the Tobbin button, away from "maze"
UNMAP_NOTIFY, SUBSTRUCTURE_NOTIFY_MASK = 18, 1 << 19


class XTest:
    """One connection to an X server: fake pointer input, and the unmapping
    of top-level windows as the server reports it."""

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.t = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        for f in ("XSync", "XPending", "XNextEvent", "XConnectionNumber", "XSelectInput", "XCloseDisplay"):
            getattr(self.x, f).argtypes = [ctypes.c_void_p] + {
                "XSync": [ctypes.c_int], "XNextEvent": [ctypes.c_void_p],
                "XSelectInput": [ctypes.c_ulong, ctypes.c_long]}.get(f, [])
        self.t.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                ctypes.c_ulong]
        self.t.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.d = self.x.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError("cannot open display " + display)
        self.fd = self.x.XConnectionNumber(self.d)
        self.x.XSelectInput(self.d, self.x.XDefaultRootWindow(self.d), SUBSTRUCTURE_NOTIFY_MASK)
        self.x.XSync(self.d, 0)
        self.event = ctypes.create_string_buffer(192)

    def move(self, x, y):
        self.t.XTestFakeMotionEvent(self.d, -1, x, y, 0)
        self.x.XSync(self.d, 0)

    def button(self, down):
        """Presses or lets go of the left button; returns when the server has it."""
        self.t.XTestFakeButtonEvent(self.d, 1, 1 if down else 0, 0)
        self.x.XSync(self.d, 0)
        return time.monotonic()

    def drain(self):
        while self.x.XPending(self.d):
            self.x.XNextEvent(self.d, self.event)

    def wait_unmap(self, timeout=30.0):
        """The moment the server's report of a top-level window unmapped arrives."""
        deadline = time.monotonic() + timeout
        while True:
            while self.x.XPending(self.d):
                self.x.XNextEvent(self.d, self.event)
                if ctypes.c_int.from_buffer(self.event).value == UNMAP_NOTIFY:
                    return time.monotonic()
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError("no window was unmapped")
            select.select([self.fd], [], [], left)

    def close(self):
        self.x.XCloseDisplay(self.d)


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


class Run:
    """One build's launcher on its own Xvfb, with a stand-in game behind every button."""

    def __init__(self, build, probe, tmp, index):
        self.build = build
        self.root = os.path.join(tmp, "root%d" % index)
        collection = os.path.join(build, "collection")
        for part in ("Audio", "Graphics"):
            shutil.copytree(os.path.join(collection, "Resources", part), os.path.join(self.root, "Resources", part))
        shutil.copy2(os.path.join(collection, "Brightcourt"), os.path.join(self.root, "Brightcourt"))
        for game in GAMES:
            folder = os.path.join(self.root, "Resources", "Games", game)
            os.makedirs(folder)
            shutil.copy2(probe, os.path.join(folder, game + ".exe"))
        folder = os.path.join(self.root, "Resources", "Games", "Hedgewander")
        self.report, self.done, self.go = (os.path.join(folder, n) for n in ("probe-report.txt", "probe-done", "probe-go"))
        self.session = Session("bench%d" % index, geometry="1024x1024x24")
        self.gone, self.back = [], []

    def __enter__(self):
        s = self.session.__enter__()
        self.proc = s.start([os.path.join(self.root, "Brightcourt")], cwd=self.root,
                            stdout=open(os.devnull, "w"), stderr=open(os.devnull, "w"))
        w = s.wait_window("^Lanternhall$")
        self.x0, self.y0, _, _ = s.geometry_of(w)
        spot = (self.x0 + SPOT[0], self.y0 + SPOT[1], SPOT[2], SPOT[3])
        s.wait_image("the menu drawn", lambda img: img.distinct_colours() > 100, window=w)
        background = read_xwd(s.screen_file, spot).pixel(5, 5)
        self.menu = lambda: read_xwd(s.screen_file, spot).count(background, tol=10) == 100
        self.xt = XTest(s.display)
        until(self.menu)
        return self

    def __exit__(self, *exc):
        self.xt.close()
        self.proc.terminate()
        self.proc.wait(10)
        return self.session.__exit__(*exc)

    def idle_cpu(self):
        until(self.menu)
        time.sleep(1.0)
        c0, t0 = cpu_seconds(self.proc.pid), time.monotonic()
        time.sleep(5.0)
        return 100.0 * (cpu_seconds(self.proc.pid) - c0) / (time.monotonic() - t0)

    def trial(self):
        until(self.menu)
        time.sleep(0.3)
        self.xt.move(self.x0 + BUTTON[0], self.y0 + BUTTON[1])
        self.xt.button(True)
        time.sleep(0.1)
        self.xt.drain()
        released = self.xt.button(False)
        self.gone.append(self.xt.wait_unmap() - released)
        until(lambda: os.path.exists(self.report))
        os.remove(self.report)
        open(self.go, "w").close()
        until(lambda: os.path.exists(self.done))
        with open(self.done) as f:
            ended = float(f.read())
        os.remove(self.done)
        self.back.append(until(self.menu) - ended)
        self.xt.move(5, 5)


def summary(values):
    ms = [1000 * v for v in values]
    return "median %3.0f ms (range %.0f-%.0f ms, %d samples)" % (statistics.median(ms), min(ms), max(ms), len(ms))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("builds", nargs="*", default=[os.path.join(HERE, "..", "..", "build")])
    parser.add_argument("--clicks", type=int, default=15)
    args = parser.parse_args()
    builds = [os.path.abspath(b) for b in args.builds[:2]]
    probe = os.path.join(builds[-1], "launcher", "launcher_probe")
    tmp = tempfile.mkdtemp(prefix="bc-bench-")
    os.environ.setdefault("BC_SHOTS", tmp)  # the sessions keep no pictures here
    runs = []
    try:
        for i, b in enumerate(builds):
            runs.append(Run(b, probe, tmp, i).__enter__())
        idle = [r.idle_cpu() for r in runs]
        for _ in range(args.clicks):
            for r in runs:
                r.trial()
        for r, cpu in zip(runs, idle):
            print(r.build)
            print("  release -> menu gone:    " + summary(r.gone))
            print("  game exit -> menu drawn: " + summary(r.back))
            print("  idle menu: %.0f%% of a core" % cpu)
        if len(runs) == 2:
            a, b = runs
            print("second / first, medians: release -> gone %.2f, exit -> drawn %.2f" % (
                statistics.median(b.gone) / statistics.median(a.gone),
                statistics.median(b.back) / statistics.median(a.back)))
    finally:
        for r in reversed(runs):
            r.__exit__(None, None, None)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
