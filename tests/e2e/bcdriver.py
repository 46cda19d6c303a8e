"""End-to-end driver: real programs in real windows on a private Xvfb.

    with Session("maze") as s:
        p = s.start(["./Hedgewander.exe"], cwd=folder)
        w = s.wait_window(pid=p.pid)
        s.key("Right", window=w)
        s.shot("round1", window=w)
        assert s.wait_exit(p) == 0

Everything waits for what it expects up to a generous limit instead of
sleeping a fixed time, so a busy two-core machine only makes it slower.
Only the processes it started are ever ended (by pid / own session).
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

DEFAULT_TIMEOUT = float(os.environ.get("BC_E2E_TIMEOUT", "60"))


class DriverError(AssertionError):
    pass


def _run(args, env, check=True, timeout=30, binary=False):
    r = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    if check and r.returncode != 0:
        raise DriverError("%s failed (%d): %s" % (" ".join(args), r.returncode, r.stderr.decode(errors="replace")))
    return r.stdout if binary else r.stdout.decode(errors="replace")


class Image:
    """A screenshot held as raw RGB, read from ImageMagick's PPM output."""

    def __init__(self, data):
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not m:
            raise DriverError("not a PPM image")
        self.width, self.height = int(m.group(1)), int(m.group(2))
        if int(m.group(3)) != 255:
            raise DriverError("expected an 8-bit PPM")
        self.rgb = data[m.end():]

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise DriverError("pixel (%d, %d) outside %dx%d" % (x, y, self.width, self.height))
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def count(self, colour, tol=0, box=None):
        x0, y0, w, h = box or (0, 0, self.width, self.height)
        n = 0
        for y in range(y0, min(y0 + h, self.height)):
            row = (y * self.width) * 3
            for x in range(x0, min(x0 + w, self.width)):
                i = row + x * 3
                if all(abs(self.rgb[i + k] - colour[k]) <= tol for k in range(3)):
                    n += 1
        return n

    def distinct_colours(self, step=4):
        seen = set()
        for y in range(0, self.height, step):
            for x in range(0, self.width, step):
                seen.add(self.pixel(x, y))
        return len(seen)


def close(c1, c2, tol):
    return all(abs(a - b) <= tol for a, b in zip(c1, c2))


class Session:
    """A private X server and HOME; programs started in it; their cleanup."""

    def __init__(self, name, geometry="1024x768x24"):
        self.name = name
        self.geometry = geometry
        self.procs = []
        self.shot_dir = os.path.join(os.environ.get("BC_SHOTS", os.path.join(os.getcwd(), "screenshots")), name)

    # -- life cycle -------------------------------------------------------
    def __enter__(self):
        for tool in ("Xvfb", "xdotool", "import"):
            if not shutil.which(tool):
                raise DriverError("missing tool: " + tool)
        os.makedirs(self.shot_dir, exist_ok=True)
        self.tmp = tempfile.mkdtemp(prefix="bc-e2e-")
        self.home = os.path.join(self.tmp, "home")
        os.makedirs(self.home)
        with open(os.path.join(self.home, ".allegrorc"), "w") as f:
            f.write("[graphics]\ngfx_card = XWIN\n")
        with open(os.path.join(self.home, ".asoundrc"), "w") as f:
            f.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", self.geometry, "-nolisten", "tcp", "-noreset"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.tmp, "xvfb.log"), "w"))
        os.close(w)
        buf = b""
        deadline = time.time() + DEFAULT_TIMEOUT
        while not buf.endswith(b"\n"):
            if time.time() > deadline:
                raise DriverError("Xvfb did not report a display")
            chunk = os.read(r, 16)
            if not chunk:
                raise DriverError("Xvfb ended: " + open(os.path.join(self.tmp, "xvfb.log")).read())
            buf += chunk
        os.close(r)
        self.display = ":" + buf.decode().strip()
        self.env = dict(os.environ)
        self.env.update(DISPLAY=self.display, HOME=self.home, ALSOFT_DRIVERS="null")
        return self

    def __exit__(self, *exc):
        for p in self.procs:
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                p.wait()
        self.xvfb.terminate()
        try:
            self.xvfb.wait(10)
        except subprocess.TimeoutExpired:
            self.xvfb.kill()
            self.xvfb.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)
        return False

    # -- programs ---------------------------------------------------------
    def start(self, argv, cwd=None, stdout=None, stderr=None, env=None):
        """Starts a program in its own session (so it and its children can be ended)."""
        e = dict(self.env)
        if env:
            e.update(env)
        p = subprocess.Popen(argv, cwd=cwd, env=e, start_new_session=True,
                             stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr)
        self.procs.append(p)
        return p

    def wait_exit(self, proc, timeout=DEFAULT_TIMEOUT):
        try:
            return proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise DriverError("process %d still running after %ss" % (proc.pid, timeout))

    def wait_for(self, what, predicate, timeout=DEFAULT_TIMEOUT, interval=0.1):
        deadline = time.time() + timeout
        while True:
            v = predicate()
            if v:
                return v
            if time.time() > deadline:
                raise DriverError("timed out after %ss waiting for %s" % (timeout, what))
            time.sleep(interval)

    # -- windows ----------------------------------------------------------
    def xdotool(self, *args, check=True):
        return _run(["xdotool"] + [str(a) for a in args], self.env, check=check)

    def windows(self, name=None, pid=None):
        args = ["search", "--onlyvisible"]
        if pid is not None:
            args += ["--pid", pid]
        args += ["--name", name if name is not None else "."]
        out = self.xdotool(*args, check=False)
        return [int(x) for x in out.split()]

    def wait_window(self, name=None, pid=None, timeout=DEFAULT_TIMEOUT):
        """Waits for a visible window (by title regex or owner pid) and returns its id."""
        def find():
            ws = self.windows(name, pid)
            if not ws and pid is not None and name is None:
                ws = self.windows(None, None)  # Allegro windows may not carry their pid
            return ws[-1] if ws else None
        return self.wait_for("a window (name=%r pid=%r)" % (name, pid), find, timeout)

    def wait_no_window(self, name=None, timeout=DEFAULT_TIMEOUT):
        self.wait_for("no window named %r" % name, lambda: not self.windows(name), timeout)

    def title(self, window):
        return self.xdotool("getwindowname", window).strip()

    def geometry_of(self, window):
        out = self.xdotool("getwindowgeometry", "--shell", window)
        g = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def focus(self, window):
        self.xdotool("windowactivate", window, check=False)
        self.xdotool("windowfocus", "--sync", window, check=False)

    # -- input ------------------------------------------------------------
    def key(self, name, window=None, hold=0.15):
        """Holds a key for `hold` seconds (games poll held keys once a frame)."""
        if window is not None:
            self.focus(window)
        self.xdotool("keydown", name)
        time.sleep(hold)
        self.xdotool("keyup", name)

    def key_down(self, name, window=None):
        if window is not None:
            self.focus(window)
        self.xdotool("keydown", name)

    def key_up(self, name):
        self.xdotool("keyup", name)

    def type_text(self, text, window=None):
        if window is not None:
            self.focus(window)
        self.xdotool("type", "--delay", "60", text)

    def move(self, x, y, window=None):
        if window is not None:
            self.xdotool("mousemove", "--window", window, "--sync", x, y, check=False)
        else:
            self.xdotool("mousemove", "--sync", x, y, check=False)

    def click(self, x, y, window=None, hold=0.1):
        """Moves to (x, y), window-relative when a window is given, and clicks."""
        self.move(x, y, window)
        self.xdotool("mousedown", 1)
        time.sleep(hold)
        self.xdotool("mouseup", 1)

    def point_drawn(self, x, y, window):
        """Moves the pointer to (x, y) in a program that draws its own pointer
        (Allegro's show_mouse) and waits until the program has drawn it there,
        so that a press that follows is read at this place, not an older one.
        The pointer must not stand there already."""
        base = self.grab(window)
        nudge = [0]

        def drawn():
            nudge[0] ^= 1
            self.move(x + nudge[0], y, window)
            img = self.grab(window)
            return any(img.pixel(i, j) != base.pixel(i, j)
                       for j in range(y + 2, min(y + 14, img.height)) for i in range(x + 2, min(x + 8, img.width)))
        self.wait_for("the program's pointer at (%d, %d)" % (x, y), drawn, interval=0.2)

    # -- pictures ---------------------------------------------------------
    def grab(self, window=None):
        """The screen (or a window's area of it) as an Image."""
        data = _run(["import", "-display", self.display, "-window", "root", "-depth", "8", "ppm:-"], self.env, binary=True)
        img = Image(data)
        if window is None:
            return img
        x, y, w, h = self.geometry_of(window)
        return _crop(img, x, y, w, h)

    def shot(self, name, window=None):
        """Keeps a PNG screenshot under the build tree's screenshots folder."""
        path = os.path.join(self.shot_dir, name + ".png")
        args = ["import", "-display", self.display, "-window", "root"]
        if window is not None:
            x, y, w, h = self.geometry_of(window)
            args += ["-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage"]
        _run(args + [path], self.env)
        return path

    def wait_pixel(self, x, y, colour, window=None, tol=8, timeout=DEFAULT_TIMEOUT):
        """Waits until the pixel (window-relative when a window is given) has a colour."""
        last = [None]

        def ok():
            last[0] = self.grab(window).pixel(x, y)
            return close(last[0], colour, tol)
        try:
            return self.wait_for("colour %s at (%d, %d)" % (colour, x, y), ok, timeout, 0.2)
        except DriverError as e:
            raise DriverError("%s; last seen %s" % (e, last[0]))

    def wait_image(self, what, predicate, window=None, timeout=DEFAULT_TIMEOUT):
        """Waits until predicate(Image) holds; returns that image."""
        holder = {}

        def ok():
            img = self.grab(window)
            if predicate(img):
                holder["img"] = img
                return True
            return False
        self.wait_for(what, ok, timeout, 0.2)
        return holder["img"]


def _crop(img, x, y, w, h):
    x0, y0 = max(0, x), max(0, y)
    x1, y1 = min(img.width, x + w), min(img.height, y + h)
    rows = []
    for yy in range(y0, y1):
        i = (yy * img.width + x0) * 3
        rows.append(img.rgb[i:i + (x1 - x0) * 3])
    return Image(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0) + b"".join(rows))


def full_stacks_env():
    """Environment for a program whose leaks are traced in a sanitizer build.

    Libraries that unload a module at exit (Allegro's sound driver, the GL
    driver) leave allocations whose fast-unwound stacks end in an unknown
    module; a full unwind lets the suppressions recognise them as the
    library's. Harmless in a plain build."""
    asan = os.environ.get("ASAN_OPTIONS", "")
    return {"ASAN_OPTIONS": (asan + ":" if asan else "") + "fast_unwind_on_malloc=0"}


def collection():
    """The collection root laid out by the build."""
    return os.environ.get("BC_COLLECTION") or os.path.join(os.getcwd(), "collection")


def game_dir(name):
    return os.path.join(collection(), "Resources", "Games", name)


def run_test(fn):
    """Runs one test function as a script: prints a result line, exits 0 or 1."""
    t0 = time.time()
    try:
        fn()
    except Exception as e:  # noqa: BLE001 - every failure is reported the same way
        import traceback
        traceback.print_exc()
        print("FAILED %s after %.1fs: %s" % (fn.__name__, time.time() - t0, e))
        sys.exit(1)
    print("passed %s in %.1fs" % (fn.__name__, time.time() - t0))
