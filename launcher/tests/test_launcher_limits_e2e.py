"""The launcher where the system pushes back. Its standard output refused in
each way the system has (closed, a pipe whose reader has gone, a device that
is always full, a file-size limit), and its collection under long paths (the
launcher's own path at 255 and 256 characters, the collection's at 255, 256
and about 4000) and under a name with spaces and non-ASCII letters, started
from another folder. Each time the menu opens, a game starts in its folder
from it, the menu comes back, the close box ends the launcher with status 0
within a bounded wait, and the launcher says nothing more on standard error
than with its output in a file (the graphics library has a line of its own
there)."""
import os
import shutil
import subprocess
import sys
import tempfile

import test_launcher_e2e as menu  # its helpers; it takes the same arguments
from bcdriver import Session, run_test

WMCLOSE = sys.argv[3]
_, GAME_X, GAME_Y, GAME = menu.GAMES[0]  # Hedgewander: the longest path of a game


def round_trip(s, tmp, root, what, stdout, argv=None, game_reports=False):
    """Starts the launcher of `root` from `tmp` with `stdout`, plays a game from
    its menu and closes it; returns the launcher's standard error. With
    `game_reports`, the game's report of its folder is checked too."""
    folder = os.path.join(root, "Resources", "Games", GAME)
    report = os.path.join(folder, "probe-report.txt")
    open(os.path.join(folder, "probe-go"), "w").close()  # the game ends as soon as it starts
    err_path = os.path.join(tmp, "stderr.txt")
    exe = os.path.join(root, "Brightcourt")
    with open(err_path, "w") as err:
        p = s.start((argv or []) + [exe], cwd=tmp, stdout=stdout, stderr=err, env=menu.launcher_env(tmp))

    def started():
        assert p.poll() is None, "%s: the launcher ended with %s" % (what, p.poll())
        return os.path.exists(report)
    try:
        w = menu.wait_menu(s, "^Lanternhall$")
        menu.click_button(s, w, GAME_X, GAME_Y)
        if game_reports:
            s.wait_for("%s started" % GAME, started)
            r = menu.read_report(report)
            assert r["cwd"] == os.path.realpath(folder), (what, r["cwd"])
        w = menu.wait_menu(s, "^Brightcourt$", new=True)
        assert p.poll() is None, "%s: the launcher ended with %s" % (what, p.poll())
        subprocess.run([WMCLOSE, str(w)], env=s.env, check=True)
        status = s.wait_exit(p)
        assert status == 0, "%s: the launcher ended with %d" % (what, status)
    except Exception:
        with open(err_path, errors="replace") as f:
            print("--- %s: launcher stderr (end):\n%s" % (what, f.read()[-4000:]))
        raise
    for name in ("probe-report.txt", "probe-done", "probe-go"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    with open(err_path, errors="replace") as f:
        return f.read()


def test_output_refused_each_way():
    """Standard output is diagnostics only: however the system refuses it, the
    menu works and the launcher neither dies nor says anything of it. (The
    file-size limit also ends the stand-in game at its first write; the menu
    comes back all the same.)"""
    libs = subprocess.run(["ldd", menu.LAUNCHER], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True).stdout
    tmp = tempfile.mkdtemp(prefix="bc-launcher-limits-")
    try:
        root = menu.make_root(tmp)
        out_path = os.path.join(tmp, "stdout.txt")
        with Session("launcher_output", geometry="1024x1024x24") as s:
            # A file first: the lines are there, so each refusal below refuses something.
            with open(out_path, "w") as out:
                usual = set(round_trip(s, tmp, root, "a file", out, game_reports=True).splitlines())
            said = lambda text: [line for line in text.splitlines() if line not in usual]
            with open(out_path) as f:
                lines = f.read().splitlines()
            assert lines[:2] == ["Gui.Disable()", "Gui.Disable()"] and lines[-1] == "Return", lines

            with open(os.devnull, "w") as devnull:
                extra = said(round_trip(s, tmp, root, "closed", devnull, argv=["bash", "-c", 'exec "$0" >&-'],
                                        game_reports=True))
            assert extra == [], extra

            r, w = os.pipe()
            os.close(r)
            try:
                extra = said(round_trip(s, tmp, root, "a pipe closed by its reader", w, game_reports=True))
            finally:
                os.close(w)
            assert extra == [], extra

            with open("/dev/full", "w") as full:
                extra = said(round_trip(s, tmp, root, "/dev/full", full, game_reports=True))
            assert extra == [], extra

            if "libtsan" in libs:
                # ThreadSanitizer's runtime ends a program on SIGXFSZ whatever it asked for.
                print("skipped under ThreadSanitizer: a file-size limit")
            else:
                with open(out_path, "w") as out:
                    extra = said(round_trip(s, tmp, root, "a file-size limit", out,
                                            argv=["bash", "-c", 'ulimit -f 0; exec "$0"']))
                assert extra == [], extra
                assert os.path.getsize(out_path) == 0
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def folder_of_length(base, length):
    """A new folder path under `base` exactly `length` bytes long, in names of
    at most 200 bytes."""
    path = base
    while len(path) < length:
        room = length - len(path) - 1  # after the "/"
        n = min(200, room)
        if 0 < room - n < 2:  # leave room for "/" and one letter more
            n -= 2
        path = os.path.join(path, ("long-folder-name-" * 12)[:n])
    assert len(path.encode()) == length, (len(path), length)
    return path


def test_long_and_foreign_paths():
    """The launcher finds its own folder through a buffer that grows: its path
    of 255 bytes fits the first size, 256 does not. The collection at 255 and
    256 bytes and at about 4000 (its games' paths just under the system's
    limit of 4096), and under names with spaces and non-ASCII letters."""
    tmp = tempfile.mkdtemp(prefix="bc-launcher-limits-")
    try:
        tail = len("/collection root")
        cases = [("the launcher's path 255 bytes", 255 - len("/Brightcourt")),
                 ("the launcher's path 256 bytes", 256 - len("/Brightcourt")),
                 ("the collection's path 255 bytes", 255),
                 ("the collection's path 256 bytes", 256),
                 ("the collection's path 4000 bytes", 4000)]
        with Session("launcher_paths", geometry="1024x1024x24") as s:
            for what, length in cases:
                case_tmp = tempfile.mkdtemp(dir=tmp)
                under = os.path.relpath(folder_of_length(case_tmp, length - tail), case_tmp)
                root = menu.make_root(case_tmp, under)
                assert len(root.encode()) == length, (what, len(root))
                with open(os.devnull, "w") as devnull:
                    round_trip(s, case_tmp, root, what, devnull, game_reports=True)
                shutil.rmtree(case_tmp)
            case_tmp = tempfile.mkdtemp(dir=tmp)
            root = menu.make_root(case_tmp, os.path.join("Spiele für Groß und Klein", "Ærø ĉambro ünd Ĳssel"))
            with open(os.devnull, "w") as devnull:
                round_trip(s, case_tmp, root, "spaces and non-ASCII letters", devnull, game_reports=True)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def all_tests():
    test_output_refused_each_way()
    test_long_and_foreign_paths()


if __name__ == "__main__":
    run_test(all_tests)
