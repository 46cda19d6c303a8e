"""End-to-end driver: real programs in real windows on a private Xvfb.

    with Session("maze") as s:
        p = s.start(["./Hedgewander.exe"], cwd=folder)
        w = s.wait_window(pid=p.pid)
        s.hold_until("Right", "Vuz moved", moved, window=w)
        s.shot("round1", window=w)
        assert s.wait_exit(p) == 0

Everything waits for what it expects up to a generous limit instead of
sleeping a fixed time, so a busy two-core machine only makes it slower. A
wait looks for a state that lasts until input (a menu, a page that waits for
a key, play); a screen shown for a fixed time is for the headless tests,
where time is the test's. The screen is read from the file that Xvfb keeps
it in, so a look costs about a millisecond and waits look every 15 ms.
Only the processes it started are ever ended (by pid / own session).
BC_TRACE=1 prints how long each wait took.
"""
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

DEFAULT_TIMEOUT = float(os.environ.get("BC_E2E_TIMEOUT", "60"))
POLL = 0.015  # seconds between two looks of a wait


class DriverError(AssertionError):
    pass


def _run(args, env, check=True, timeout=30, binary=False):
    r = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    if check and r.returncode != 0:
        raise DriverError("%s failed (%d): %s" % (" ".join(args), r.returncode, r.stderr.decode(errors="replace")))
    return r.stdout if binary else r.stdout.decode(errors="replace")


class Image:
    """A screenshot held as raw RGB, three bytes a pixel, row by row."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, bytes(rgb)

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise DriverError("pixel (%d, %d) outside %dx%d" % (x, y, self.width, self.height))
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def count(self, colour, tol=0, box=None):
        """How many pixels of the box lie within `tol` of the colour in each
        channel. Done with byte tables rather than a loop per pixel, so a
        whole screen takes milliseconds."""
        x0, y0, w, h = box or (0, 0, self.width, self.height)
        x0, y0 = max(0, x0), max(0, y0)
        x1, y1 = min(x0 + w, self.width), min(y0 + h, self.height)
        if x1 <= x0 or y1 <= y0:
            return 0
        area = b"".join(self.rgb[(y * self.width + x0) * 3:(y * self.width + x1) * 3] for y in range(y0, y1))
        hits = -1
        for k in range(3):
            lo, hi = colour[k] - tol, colour[k] + tol
            table = bytes(1 if lo <= v <= hi else 0 for v in range(256))
            hits &= int.from_bytes(area[k::3].translate(table), "big")
        return bin(hits).count("1")

    def distinct_colours(self, step=4):
        seen = set()
        for y in range(0, self.height, step):
            for x in range(0, self.width, step):
                seen.add(self.pixel(x, y))
        return len(seen)

    def png(self):
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        stride = self.width * 3
        raw = b"".join(b"\0" + self.rgb[y * stride:(y + 1) * stride] for y in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6))
                + chunk(b"IEND", b""))


def read_xwd(path, box=None):
    """The part `box` (x, y, w, h) of the screen that Xvfb keeps in `path`
    (XWD: a big-endian header whose first word is its size, a colour map,
    then 32-bit pixels, row by row)."""
    with open(path, "rb") as f:
        head = f.read(100)
        size, _, _, _, width, height, _, order, _, _, _, bpp, stride = struct.unpack(">13I", head[:52])
        ncolours = struct.unpack(">I", head[76:80])[0]
        if bpp != 32:
            raise DriverError("expected a 32-bit screen, not %d bits a pixel" % bpp)
        x, y, w, h = box or (0, 0, width, height)
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(width, x + w), min(height, y + h)
        if x1 <= x0 or y1 <= y0:
            raise DriverError("box %s lies outside the %dx%d screen" % (box, width, height))
        f.seek(size + ncolours * 12 + y0 * stride)
        rows = f.read((y1 - y0) * stride)
    w, h = x1 - x0, y1 - y0
    pixels = b"".join(rows[r * stride + x0 * 4:r * stride + x1 * 4] for r in range(h))
    # Byte order 0: blue, green, red, unused; otherwise unused, red, green, blue.
    red, green, blue = (2, 1, 0) if order == 0 else (1, 2, 3)
    rgb = bytearray(w * h * 3)
    rgb[0::3] = pixels[red::4]
    rgb[1::3] = pixels[green::4]
    rgb[2::3] = pixels[blue::4]
    return Image(w, h, rgb)


def close(c1, c2, tol):
    return all(abs(a - b) <= tol for a, b in zip(c1, c2))


class Session:
    """A private X server and HOME; programs started in it; their cleanup."""

    def __init__(self, name, geometry="1024x768x24"):
        self.name = name
        self.geometry = geometry
        self.procs = []
        self.names = {}       # pid -> the program's file name (an Allegro window's title)
        self.pointer = None   # (window, x, y) where this session last put the pointer
        self.geometries = {}  # window -> (x, y, w, h)
        self.shot_dir = os.path.join(os.environ.get("BC_SHOTS", os.path.join(os.getcwd(), "screenshots")), name)

    # -- life cycle -------------------------------------------------------
    def __enter__(self):
        for tool in ("Xvfb", "xdotool"):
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
        # Xvfb keeps its screen in this file: reading it is a screenshot.
        self.fbdir = os.path.join(self.tmp, "fb")
        os.makedirs(self.fbdir)
        self.screen_file = os.path.join(self.fbdir, "Xvfb_screen0")
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", self.geometry, "-fbdir", self.fbdir,
             "-nolisten", "tcp", "-noreset"],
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
        self.names[p.pid] = os.path.basename(argv[0])
        return p

    def wait_exit(self, proc, timeout=DEFAULT_TIMEOUT):
        try:
            return proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise DriverError("process %d still running after %ss" % (proc.pid, timeout))

    def wait_for(self, what, predicate, timeout=DEFAULT_TIMEOUT, interval=POLL):
        deadline = time.time() + timeout
        while True:
            t0 = time.time()
            v = predicate()
            if v:
                if os.environ.get("BC_TRACE"):
                    print("%.2f waited %.2fs for %s" % (time.time(), time.time() - deadline + timeout, what))
                return v
            if time.time() > deadline:
                raise DriverError("timed out after %ss waiting for %s" % (timeout, what))
            # A slow look rests as long as it took: the program keeps the machine.
            time.sleep(max(interval, time.time() - t0))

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
        """Waits for a visible window (by title regex or owner pid) and returns
        its id. Allegro does not mark its windows with their pid; it titles
        them with the program's file name, which stands in for the pid."""
        def find():
            ws = self.windows(name, pid)
            if not ws and pid is not None and name is None and pid in self.names:
                ws = self.windows("^%s$" % re.escape(self.names[pid]), None)
            return ws[-1] if ws else None
        return self.wait_for("a window (name=%r pid=%r)" % (name, pid), find, timeout, 0.05)

    def wait_no_window(self, name=None, timeout=DEFAULT_TIMEOUT):
        self.wait_for("no window named %r" % name, lambda: not self.windows(name), timeout, 0.05)

    def title(self, window):
        return self.xdotool("getwindowname", window).strip()

    def geometry_of(self, window):
        out = self.xdotool("getwindowgeometry", "--shell", window)
        g = dict(line.split("=", 1) for line in out.split() if "=" in line)
        box = int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])
        self.geometries[window] = box
        return box

    def focus(self, window):
        self.xdotool("windowactivate", window, check=False)
        self.xdotool("windowfocus", "--sync", window, check=False)

    # -- input ------------------------------------------------------------
    def key(self, name, window=None, hold=0.15):
        """Holds a key for `hold` seconds (games poll held keys once a frame).
        Nothing checks that the program saw it: where a state follows, use
        hold_until, which holds the key until that state shows."""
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

    def hold_until(self, key, what, predicate, window, timeout=DEFAULT_TIMEOUT):
        """Holds a key until the window shows what the predicate looks for;
        returns that image. However slow a frame, the key is seen."""
        self.key_down(key, window=window)
        try:
            return self.wait_image(what, predicate, window=window, timeout=timeout)
        finally:
            self.key_up(key)

    def hold_until_exit(self, key, proc, window, timeout=DEFAULT_TIMEOUT):
        """Holds a key until the program has ended; returns its exit status."""
        self.key_down(key, window=window)
        try:
            return self.wait_exit(proc, timeout)
        finally:
            self.key_up(key)

    def type_text(self, text, window=None):
        if window is not None:
            self.focus(window)
        self.xdotool("type", "--delay", "60", text)

    def move(self, x, y, window=None):
        # xdotool's --sync waits for the pointer to move: never ask it to
        # move to where it already is.
        if self.pointer == (window, x, y):
            return
        if window is not None:
            self.xdotool("mousemove", "--window", window, "--sync", x, y, check=False)
        else:
            self.xdotool("mousemove", "--sync", x, y, check=False)
        self.pointer = (window, x, y)

    def click(self, x, y, window=None, hold=0.1):
        """Moves to (x, y), window-relative when a window is given, and clicks.
        Nothing checks that the program saw it: for a program that polls the
        mouse, use press_until."""
        self.move(x, y, window)
        self.xdotool("mousedown", 1)
        time.sleep(hold)
        self.xdotool("mouseup", 1)

    def point_drawn(self, x, y, window, timeout=DEFAULT_TIMEOUT):
        """Puts the pointer at exactly (x, y) in a program that draws its own
        pointer (Allegro's show_mouse) and waits until the program has drawn
        it there, so that a press that follows is read at this place.

        The pointer first goes to a spot well beside (x, y) and is seen drawn
        there; then it jumps to (x, y) in one move. The box around (x, y) then
        changes only when the program has taken in that one move, so it holds
        (x, y) itself, not a place on the way. A program may not draw a move
        at all (Corvahl's menu misses those of its first half second): then
        the pointer goes round again."""
        width = self.grab(window).width
        side = 32 if x + 48 <= width else -32
        deadline = time.time() + timeout
        for attempt in range(1000):
            patience = min(1.0 + attempt, 5.0)
            park = (x + side, y + attempt % 2)
            if self.pointer != (window, park[0], park[1]):
                before = self.grab(window)
                self.move(park[0], park[1], window)
                if not self._within(patience, lambda: _differs(before, self.grab(window), _pointer_box(park, before))):
                    if time.time() > deadline:
                        break
                    continue
            parked = self.grab(window)
            self.move(x, y, window)
            if self._within(patience, lambda: _differs(parked, self.grab(window), _pointer_box((x, y), parked))):
                return
            if time.time() > deadline:
                break
        raise DriverError("timed out after %ss waiting for the program's pointer at (%d, %d)" % (timeout, x, y))

    def _within(self, seconds, predicate):
        """Whether the predicate comes true within the time given."""
        try:
            self.wait_for("", predicate, seconds)
            return True
        except DriverError:
            return False

    def press_until(self, x, y, what, predicate, window, timeout=40, attempts=3):
        """Puts the pointer at (x, y) and holds the left button down until
        the window shows what the predicate looks for; returns that image.
        A program that polls the mouse may miss a press between two looks:
        then it presses again."""
        self.point_drawn(x, y, window)
        for attempt in range(attempts):
            self.xdotool("mousedown", 1)
            try:
                return self.wait_image(what, predicate, window=window, timeout=timeout)
            except DriverError:
                self.shot("missed_%d_%d_%d" % (x, y, attempt), window=window)
                if attempt == attempts - 1:
                    raise
            finally:
                self.xdotool("mouseup", 1)

    # -- pictures ---------------------------------------------------------
    def grab(self, window=None):
        """The screen (or a window's area of it) as an Image, read from the
        file Xvfb keeps it in: about a millisecond, so waits can poll often."""
        box = None
        if window is not None:
            box = self.geometries.get(window) or self.geometry_of(window)
        return read_xwd(self.screen_file, box)

    def shot(self, name, window=None):
        """Keeps a PNG screenshot under the build tree's screenshots folder."""
        path = os.path.join(self.shot_dir, name + ".png")
        if window is not None:
            self.geometry_of(window)
        with open(path, "wb") as f:
            f.write(self.grab(window).png())
        return path

    def wait_pixel(self, x, y, colour, window=None, tol=8, timeout=DEFAULT_TIMEOUT):
        """Waits until the pixel (window-relative when a window is given) has a colour."""
        last = [None]

        def ok():
            last[0] = self.grab(window).pixel(x, y)
            return close(last[0], colour, tol)
        try:
            return self.wait_for("colour %s at (%d, %d)" % (colour, x, y), ok, timeout)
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
        self.wait_for(what, ok, timeout)
        return holder["img"]


def _pointer_box(at, img):
    """Where a pointer drawn with its tip at `at` can show: Allegro's arrow
    is 10 x 16 pixels below and right of its tip."""
    x, y = at
    x0, y0 = max(0, x - 1), max(0, y - 1)
    return x0, y0, min(img.width, x + 12) - x0, min(img.height, y + 18) - y0


def _differs(a, b, box):
    x0, y0, w, h = box
    return any(a.pixel(i, j) != b.pixel(i, j) for j in range(y0, y0 + h) for i in range(x0, x0 + w))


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
