"""The launcher in a collection of its own whose games are probes: each button
starts its game in the game's folder, the menu is gone while it runs and comes
back titled "Brightcourt"; a missing game brings the menu straight back; the
close box ends the launcher with status 0 and its shutdown lines in order."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from bcdriver import DriverError, Session, collection, full_stacks_env, run_test

LAUNCHER, PROBE, WMCLOSE = sys.argv[1:4]

# key, top-left of the button's picture, the game's folder
GAMES = [
    ("maze", 30, 60, "Hedgewander"),
    ("slide", 230, 60, "Tessmark"),
    ("tobbin", 430, 60, "Tobbin"),
    ("rallix", 630, 60, "Rallix War"),
    ("space", 125, 335, "Corvahl"),
    ("zudad", 325, 335, "Zudad"),
    ("shoot", 525, 335, "Rizuriz"),
]
MENU = "^(Lanternhall|Brightcourt)$"


def make_root(tmp):
    root = os.path.join(tmp, "collection root")
    src = os.path.join(collection(), "Resources")
    for part in ("Audio", "Graphics"):
        shutil.copytree(os.path.join(src, part), os.path.join(root, "Resources", part))
    for _, _, _, game in GAMES:
        folder = os.path.join(root, "Resources", "Games", game)
        os.makedirs(folder)
        shutil.copy2(PROBE, os.path.join(folder, game + ".exe"))
    return root


def launcher_env(tmp):
    """Mesa's JIT rasteriser registers unwind tables that deadlock the full-stack
    unwinding of sanitizer builds; the plain one is enough for a menu. Memory that
    the GL driver keeps from a draw call is the driver's, not ours."""
    supp = os.path.join(tmp, "lsan.supp")
    opts = os.environ.get("LSAN_OPTIONS", "")
    kept = []
    with open(supp, "w") as f:
        for opt in filter(None, opts.split(":")):
            key, _, value = opt.partition("=")
            if key == "suppressions":
                with open(value) as g:
                    f.write(g.read() + "\n")
            else:
                kept.append(opt)
        f.write("leak:sf::RenderTarget::drawPrimitives\n")
    env = full_stacks_env()
    env.update(GALLIUM_DRIVER="softpipe", LSAN_OPTIONS=":".join(kept + ["suppressions=" + supp]))
    return env


def read_report(path):
    report = {"args": [], "fds": []}
    with open(path) as f:
        for line in f.read().splitlines():
            tag, _, rest = line.partition(" ")
            if tag == "arg":
                report["args"].append(rest)
            elif tag == "fd":
                report["fds"].append(int(rest))
            else:
                report[tag] = rest
    return report


def mark(s, w):
    """Tags a window, so that one created anew is told apart even when the
    X server hands it the same id."""
    subprocess.run(["xprop", "-id", str(w), "-f", "BC_SEEN", "8s", "-set", "BC_SEEN", "yes"],
                   env=s.env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def marked(s, w):
    """True or False for a window that exists, None for one that is gone."""
    r = subprocess.run(["xprop", "-id", str(w), "BC_SEEN"], env=s.env,
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return None if r.returncode != 0 else '"yes"' in r.stdout


def wait_menu(s, title, new=False):
    """Waits for the menu window (a new, unmarked one when new is true), drawn."""
    def find():
        ws = [w for w in s.windows(title) if not new or marked(s, w) is False]
        return ws[-1] if ws else None
    w = s.wait_for("menu window %r" % title, find)
    # Drawn: the background and the buttons, not a black or empty window.
    s.wait_image("the menu drawn", lambda img: img.width >= 800 and img.distinct_colours() > 100, window=w)
    return w


def click_button(s, w, x, y):
    """Clicks a button's middle. A click counts when the update thread saw the
    press; on a busy machine its pass may come late, so a click that the menu
    has not answered (its window closed) is made again."""
    mark(s, w)
    for _ in range(3):
        s.click(x + 75, y + 110, window=w, hold=0.5)
        try:
            s.wait_for("the menu to answer the click", lambda: not marked(s, w), timeout=20)
            return
        except DriverError:
            print("no answer to the click at (%d, %d) yet: clicking again" % (x, y))
    raise DriverError("the menu did not answer three clicks at (%d, %d)" % (x, y))


def test_launcher_starts_each_game_and_comes_back():
    tmp = tempfile.mkdtemp(prefix="bc-launcher-")
    try:
        root = make_root(tmp)
        out_path = os.path.join(tmp, "stdout.txt")
        # SFML 2.5 centres a new window vertically by the screen's width: a
        # square screen keeps all of it on screen.
        with Session("launcher", geometry="1024x1024x24") as s, open(out_path, "w") as out, \
                open(os.path.join(tmp, "stderr.txt"), "w") as err:
            p = s.start([LAUNCHER], cwd=root, stdout=out, stderr=err, env=launcher_env(tmp))
            w = wait_menu(s, "^Lanternhall$")
            s.shot("menu", window=w)
            launches = 0

            def play(key, x, y, game, w):
                folder = os.path.join(root, "Resources", "Games", game)
                report = os.path.join(folder, "probe-report.txt")
                click_button(s, w, x, y)
                s.wait_for("%s started" % game, lambda: os.path.exists(report))
                r = read_report(report)
                assert r["cwd"] == os.path.realpath(folder), (key, r["cwd"])
                assert r["argc"] == "1", (key, r)
                assert os.path.realpath(r["args"][0]) == os.path.realpath(os.path.join(folder, game + ".exe")), r
                assert r["fds"] == [0, 1, 2], (key, r["fds"])
                # While the game runs the launcher has no window.
                s.wait_no_window(MENU)
                assert not os.path.exists(os.path.join(folder, "probe-done"))
                assert p.poll() is None
                open(os.path.join(folder, "probe-go"), "w").close()
                s.wait_for("%s ended" % game, lambda: os.path.exists(os.path.join(folder, "probe-done")))
                os.remove(report)
                os.remove(os.path.join(folder, "probe-done"))
                return wait_menu(s, "^Brightcourt$")

            for key, x, y, game in GAMES:
                w = play(key, x, y, game, w)
                launches += 1
            s.shot("menu_again", window=w)

            # Without its executable the zudad button brings a new menu window at once.
            os.remove(os.path.join(root, "Resources", "Games", "Zudad", "Zudad.exe"))
            key, x, y, game = GAMES[5]
            click_button(s, w, x, y)
            w = wait_menu(s, "^Brightcourt$", new=True)
            launches += 1
            # and the next click still works
            key, x, y, game = GAMES[0]
            w = play(key, x, y, game, w)
            launches += 1

            subprocess.run([WMCLOSE, str(w)], env=s.env, check=True)
            status = s.wait_exit(p)
            if status != 0:
                err.flush()
                with open(err.name) as f:
                    raise DriverError("the launcher ended with %d:\n%s" % (status, f.read()[-6000:]))
        with open(out_path) as f:
            lines = [re.sub(r"^(Clearing resources from: )0x[0-9a-f]+$", r"\1ADDR", l) for l in f.read().splitlines()]
        store = lambda t: ["~ResourceManager()", "Type: " + t, "Clearing resources from: ADDR", "Return"]
        expected = (["Gui.Disable()"] * launches + ["Gui.Disable()"] + store("P10GuiElement") +
                    ["Gui::~Gui()", "Gui.Disable()", "return"] + store("N2sf7TextureE") + store("P10GuiDivider"))
        if lines != expected:
            raise DriverError("standard output:\n%s\nexpected:\n%s" % ("\n".join(lines), "\n".join(expected)))
    except Exception:
        for name in ("stdout.txt", "stderr.txt"):
            path = os.path.join(tmp, name)
            if os.path.exists(path):
                with open(path) as f:
                    print("--- launcher %s (end):\n%s" % (name[:-4], f.read()[-4000:]))
        raise
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    run_test(test_launcher_starts_each_game_and_comes_back)
