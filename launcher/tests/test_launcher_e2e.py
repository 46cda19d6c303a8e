"""The launcher in a collection of its own whose games are probes: each button
starts its game in the game's folder, the menu is gone while it runs and comes
back titled "Brightcourt"; a missing game brings the menu straight back; the
close box ends the launcher with status 0 and its shutdown lines in order.
Started from another folder it finds its files; a game that quits on a mouse
press over another menu button starts nothing with that press's release; and
without any audio device it runs silent, quiet and idle."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from bcdriver import DriverError, Session, collection, full_stacks_env, run_test

LAUNCHER, PROBE, WMCLOSE, PRESSQUIT = sys.argv[1:5]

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


def make_root(tmp, under=""):
    """The launcher finds its files beside itself: it lies in the root it runs."""
    root = os.path.join(tmp, under, "collection root")
    src = os.path.join(collection(), "Resources")
    for part in ("Audio", "Graphics"):
        shutil.copytree(os.path.join(src, part), os.path.join(root, "Resources", part))
    shutil.copy2(LAUNCHER, os.path.join(root, "Brightcourt"))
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
            # Answered: the window hidden (it stays, unmapped, while the game runs) or gone.
            s.wait_for("the menu to answer the click", lambda: not marked(s, w) or w not in s.windows(), timeout=20)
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
            p = s.start([os.path.join(root, "Brightcourt")], cwd=root, stdout=out, stderr=err, env=launcher_env(tmp))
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
                # While the game runs the launcher shows no window.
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


def report_path(root, game):
    return os.path.join(root, "Resources", "Games", game, "probe-report.txt")


def test_from_another_folder_a_press_that_quits_a_game_starts_nothing():
    """Started from another folder, out of a collection whose path is longer
    than 255 characters, the menu is drawn and its buttons work. Tobbin's
    stand-in quits on a press at (70, 40) of its window, placed so that this
    spot lies on Hedgewander's button; the menu comes back with the button
    still held, and its release there must not start Hedgewander."""
    tmp = tempfile.mkdtemp(prefix="bc-launcher-")
    try:
        root = make_root(tmp, os.path.join(*["a deep folder %02d" % i for i in range(20)]))
        assert len(root) > 255, root
        tobbin = os.path.join(root, "Resources", "Games", "Tobbin")
        shutil.copy2(PRESSQUIT, os.path.join(tobbin, "Tobbin.exe"))
        elsewhere = os.path.join(tmp, "elsewhere")
        os.makedirs(elsewhere)
        with Session("launcher_elsewhere", geometry="1024x1024x24") as s, \
                open(os.path.join(tmp, "stdout.txt"), "w") as out, open(os.path.join(tmp, "stderr.txt"), "w") as err:
            p = s.start([os.path.join(root, "Brightcourt")], cwd=elsewhere, stdout=out, stderr=err,
                        env=launcher_env(tmp))
            w = wait_menu(s, "^Lanternhall$")
            s.shot("menu_from_elsewhere", window=w)
            gx, gy, _, _ = s.geometry_of(w)
            _, mx, my, _ = GAMES[0]
            spot = (gx + mx + 75, gy + my + 110)  # the middle of Hedgewander's button
            with open(os.path.join(tobbin, "pressquit.txt"), "w") as f:
                f.write("%d %d\n" % (spot[0] - 70, spot[1] - 40))

            _, tx, ty, _ = GAMES[2]
            click_button(s, w, tx, ty)
            s.wait_window("^pressquit$")
            s.move(spot[0], spot[1])
            s.xdotool("mousedown", 1)
            try:
                w = wait_menu(s, "^Brightcourt$", new=True)
            finally:
                s.xdotool("mouseup", 1)
            # The pointer stays on Hedgewander's button, as a user's would. A
            # click taken from that release would start it within a few passes
            # of 25 ms: watch for a while (an observation, not a wait).
            time.sleep(1.0)
            assert not os.path.exists(report_path(root, "Hedgewander")), \
                "the release of the press that quit Tobbin started Hedgewander"
            assert p.poll() is None

            _, sx, sy, slide = GAMES[1]
            try:
                click_button(s, w, sx, sy)
            except Exception:
                if not os.path.exists(report_path(root, "Hedgewander")):
                    raise
            started = s.wait_for("a game to start", lambda: [g for g in ("Hedgewander", slide)
                                                             if os.path.exists(report_path(root, g))])
            assert started == [slide], "started %s: the release of the press that quit Tobbin clicked" % started
            r = read_report(report_path(root, slide))
            assert r["cwd"] == os.path.realpath(os.path.join(root, "Resources", "Games", slide)), r
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def cpu_seconds(pid):
    """CPU time of the main thread (which draws the menu in software here) and
    of all other threads together."""
    main = others = 0.0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue  # a thread that has just ended
        t = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        if int(tid) == pid:
            main += t
        else:
            others += t
    return main, others


def test_without_an_audio_device_the_menu_is_silent_quiet_and_idle():
    """No sound card: ALSA as OpenAL's only driver and no ALSA configuration
    that would give a null device. The menu still shows, its output stays a
    few lines and it uses little of a core."""
    tmp = tempfile.mkdtemp(prefix="bc-launcher-")
    try:
        root = make_root(tmp)
        bare_home = os.path.join(tmp, "home")
        os.makedirs(bare_home)
        out_path, err_path = os.path.join(tmp, "stdout.txt"), os.path.join(tmp, "stderr.txt")
        with Session("launcher_silent", geometry="1024x1024x24") as s, \
                open(out_path, "w") as out, open(err_path, "w") as err:
            env = launcher_env(tmp)
            env.update(HOME=bare_home, ALSOFT_DRIVERS="alsa")
            p = s.start([os.path.join(root, "Brightcourt")], cwd=root, stdout=out, stderr=err, env=env)
            wait_menu(s, "^Lanternhall$")
            t0, (main0, others0) = time.time(), cpu_seconds(p.pid)
            time.sleep(3)  # a stretch of the menu's life to measure, not a wait
            main1, others1 = cpu_seconds(p.pid)
            span = time.time() - t0
            assert p.poll() is None
            written = os.path.getsize(out_path) + os.path.getsize(err_path)
            print("no audio device: drawing thread %.0f%%, other threads %.0f%% of a core, %d bytes of output"
                  % ((main1 - main0) / span * 100, (others1 - others0) / span * 100, written))
            assert written < 16384, "%d bytes of output in a few seconds" % written
            # The update thread wakes every 25 ms for a short pass; a music
            # stream with no device to play into spins a core.
            assert (others1 - others0) / span < 0.3, "%.0f%% of a core" % ((others1 - others0) / span * 100)
            with open(err_path, errors="replace") as f:
                text = f.read()
            if "Failed to open the audio device" in text:
                assert text.count("No audio device: the menu runs silent.") == 1, text[-3000:]
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def test_output_to_a_full_file_changes_nothing():
    """Standard output and error go to a file that may not grow (ulimit -f 0,
    as on a full disk): the lines are lost, the menu still starts a game and
    comes back (the probe game, under the same limit, ends at its first write)."""
    libs = subprocess.run(["ldd", LAUNCHER], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    if "libtsan" in libs:
        # ThreadSanitizer's runtime ends a program on SIGXFSZ whatever it asked for.
        print("skipped under ThreadSanitizer: output to a full file")
        return
    tmp = tempfile.mkdtemp(prefix="bc-launcher-")
    try:
        root = make_root(tmp)
        with Session("launcher_full", geometry="1024x1024x24") as s, open(os.path.join(tmp, "out.txt"), "w") as out:
            env = launcher_env(tmp)
            env.update(HOME=os.path.join(tmp, "home"), ALSOFT_DRIVERS="alsa")  # plenty of output at start
            os.makedirs(env["HOME"])
            p = s.start(["bash", "-c", 'ulimit -f 0; exec "$0"', os.path.join(root, "Brightcourt")], cwd=root,
                        stdout=out, stderr=out, env=env)
            w = wait_menu(s, "^Lanternhall$")
            _, x, y, game = GAMES[0]
            click_button(s, w, x, y)
            wait_menu(s, "^Brightcourt$", new=True)
            assert p.poll() is None
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def all_tests():
    test_output_to_a_full_file_changes_nothing()
    test_without_an_audio_device_the_menu_is_silent_quiet_and_idle()
    test_from_another_folder_a_press_that_quits_a_game_starts_nothing()
    test_launcher_starts_each_game_and_comes_back()


if __name__ == "__main__":
    run_test(all_tests)
