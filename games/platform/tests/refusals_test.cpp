// Tobbin's two files when the system refuses to write them: the program's
// own main runs headless in a folder of its own, and one script plays
// through every place that writes (the sound switch and New Game write the
// setting, "2. Save and Quit" the saved game) under each refusal in turn.
// It must play on to the end, leave the files it had as they were, never
// wait without end, and say at most one line per refused write.
//
// A full disk and a read-only folder need mounts of the test's own: each
// case runs in a child with a private mount namespace (a user namespace
// too when not run as root, since root is not refused by file modes).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scene.h"
#include "stderr_pipe.h"
#include "tobbin_save.h"
#include "tobbinlib.h"

int tobbin_main();  // main.cpp's main, renamed for this binary

namespace {

namespace fs = std::filesystem;
using namespace tobbin;
using tobbin_test::scrambled_save;
using tobbin_test::StderrPipe;

std::string slurp(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool put(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    return bool(f << text) && bool(f.flush());
}

// What the player left from an earlier game: the sound on, a game saved in world 3.
const std::string OLD_CFG = "4721\nkeepthisfillerlineasitwasleft\n";
const std::string& old_save() {
    static const std::string text = scrambled_save({3, 40, 20, 1, 23456});
    return text;
}

// Mounts that only this process and its children see. As root a mount
// namespace is enough; otherwise a user namespace whose root is us.
bool private_mounts() {
    if (unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The Settings folder on a small disk of its own that the old files and a
// filler leave no room on.
bool full_disk(const fs::path& settings) {
    if (!private_mounts()) return false;
    if (mount("tmpfs", settings.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    if (!put(settings / "Tobbin.cfg", OLD_CFG) || !put(settings / "savegame.svg", old_save())) return false;
    int fd = open((settings / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const std::string block(4096, 'x');
    ssize_t n;
    while ((n = write(fd, block.data(), block.size())) > 0) {
    }
    const bool full = n < 0 && errno == ENOSPC;
    close(fd);
    // Not a byte more fits.
    fd = open((settings / "probe").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool refused = fd >= 0 && write(fd, "x", 1) < 0 && errno == ENOSPC;
    if (fd >= 0) close(fd);
    unlink((settings / "probe").c_str());
    return full && refused;
}

// The Settings folder read-only: a read-only mount of itself (a folder's
// mode does not stop root), or its mode for anyone else.
int read_only_errno() { return geteuid() == 0 ? EROFS : EACCES; }
bool read_only(const fs::path& settings) {
    if (geteuid() != 0) return chmod(settings.c_str(), 0555) == 0;
    return private_mounts() && mount(settings.c_str(), settings.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, settings.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// No file may grow past 10 bytes: each write begins and then fails.
rlimit g_old_limit;
bool size_limit(const fs::path&) {
    if (getrlimit(RLIMIT_FSIZE, &g_old_limit) != 0) return false;
    rlimit lim = g_old_limit;
    lim.rlim_cur = 10;
    return setrlimit(RLIMIT_FSIZE, &lim) == 0;
}

bool no_folder(const fs::path& settings) {
    std::error_code ec;
    fs::remove_all(settings, ec);
    return !ec;
}

struct Refusal {
    const char* name;
    bool (*make)(const fs::path& settings);  // null: nothing refused
    int why;                                  // the errno each refused write meets
    bool had_files;                           // the player's old files are there
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// The four ways, and a first case where nothing is refused: it shows that
// the script does write both files.
const Refusal REFUSALS[] = {
    {"nothing_refused", nullptr, 0, true},
    {"full_disk", full_disk, ENOSPC, true},
    {"read_only_folder", read_only, 0, true},  // EROFS, or EACCES when not root
    {"file_size_limit", size_limit, EFBIG, true},
    {"no_settings_folder", no_folder, ENOENT, false},
};

// Whether this system can give the refusal: tried in a child.
bool system_can(const Refusal& r, const fs::path& settings) {
    if (!r.make || r.make == size_limit || r.make == no_folder) return true;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(r.make(settings) ? 0 : 1);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const int SOUND[2] = {360, 420}, NEW_GAME[2] = {360, 180}, QUIT[2] = {70, 40};

class Refused : public ::testing::TestWithParam<Refusal> {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tobbin_refusal_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        const fs::path game = fs::path(BC_SCENE_COLLECTION) / "Resources/Games/Tobbin";
        fs::create_directory_symlink(game / "Graphics", dir_ / "Graphics");
        fs::create_directory_symlink(game / "Sound_FX", dir_ / "Sound_FX");
        fs::create_directory(dir_ / "Settings");
        ASSERT_TRUE(put(dir_ / "Settings/Tobbin.cfg", OLD_CFG));
        ASSERT_TRUE(put(dir_ / "Settings/savegame.svg", old_save()));
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_ / "Settings", fs::perms::owner_all, fs::perm_options::add, ec);
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_P(Refused, ThePlayerPlaysOnAndKeepsWhatWasSaved) {
    const Refusal r = GetParam();
    if (!system_can(r, dir_ / "Settings"))
        GTEST_SKIP() << "this system cannot give the refusal \"" << r.name
                     << "\" (it needs a mount namespace of our own, or a user namespace to make one)";
    const int why = r.make == read_only ? read_only_errno() : r.why;

    bc_scene::fresh_process([&] {
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        if (r.make) {
            ASSERT_TRUE(r.make(dir_ / "Settings")) << r.name;
        }
        // A write that never returns ends the case instead of the suite.
        alarm(60);

        // The script, one step a wait, each when the program is ready for it.
        int step = 0, frames = 0;
        long rests = 0;
        int mute_before_switch = 0, mute_after_switch = 0;
        bc_scene::on_rest = [&](unsigned ms) {
            if (++rests > 20000) {
                ADD_FAILURE() << "the program never got past step " << step;
                throw bc_scene::Stop{};
            }
            const bool menu_shown = menu == 1 && drawmen == 0;
            switch (step) {
            case 0:  // the menu drawn: the sound switch
                if (menu_shown) {
                    mute_before_switch = mute;
                    bc_scene::set_mouse(SOUND[0], SOUND[1], 1);
                    ++step;
                }
                break;
            case 1:
                bc_scene::set_mouse(SOUND[0], SOUND[1], 0);
                mute_after_switch = mute;
                ++step;
                break;
            case 2:  // New Game
                if (menu_shown) {
                    bc_scene::set_mouse(NEW_GAME[0], NEW_GAME[1], 1);
                    ++step;
                }
                break;
            case 3:
                bc_scene::set_mouse(NEW_GAME[0], NEW_GAME[1], 0);
                ++step;
                break;
            case 4:  // play a while, then pause
                if (world == 1 && (ms == 40 || ms == 80) && ++frames == 10) key[KEY_ENTER] = 1, ++step;
                break;
            case 5:  // the pause screen polls: "2. Save and Quit"
                if (ms == 10) key[KEY_ENTER] = 0, key[KEY_2] = 1, ++step;
                break;
            case 6:  // back on the menu: Quit
                if (menu_shown) key[KEY_2] = 0, bc_scene::set_mouse(QUIT[0], QUIT[1], 1), ++step;
                break;
            }
        };
        StderrPipe err;
        int rc = -1;
        try {
            rc = tobbin_main();
        } catch (const bc_scene::Stop&) {
        }
        const std::string said = err.take();
        if (r.make == size_limit) {
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &g_old_limit), 0);
        }
        alarm(0);

        // Played on: the switch switched, a world was played, saved and left,
        // and Quit ended the program.
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(step, 7) << "the script stopped at step " << step;
        EXPECT_EQ(mute_after_switch, -mute_before_switch) << "the sound switch did not switch";
        EXPECT_GE(frames, 10);

        // The three writes: the setting twice, the game once.
        std::set<std::string> left;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("Settings", ec)) left.insert(e.path().filename().string());
        if (!r.make) {
            EXPECT_EQ(said, "");
            EXPECT_EQ(slurp("Settings/Tobbin.cfg").substr(0, 5), "3958\n") << "the sound-off setting";
            wbuf = xbuf = ybuf = dirbuf = sbuf = 0;
            load_save();
            EXPECT_EQ(world, 1) << "the game saved in world 1";
            return;
        }
        if (r.had_files) {
            EXPECT_EQ(slurp("Settings/Tobbin.cfg"), OLD_CFG);
            EXPECT_EQ(slurp("Settings/savegame.svg"), old_save());
            left.erase("filler");
            EXPECT_EQ(left, (std::set<std::string>{"Tobbin.cfg", "savegame.svg"})) << "a half-written file stays";
        } else {
            EXPECT_FALSE(fs::exists("Settings")) << "the folder is the player's to make";
        }

        // One line per refused write, each naming its file and the system's reason.
        std::vector<std::string> lines;
        std::istringstream in(said);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        EXPECT_TRUE(said.empty() || said.back() == '\n') << said;
        const char* files[3] = {"Settings/Tobbin.cfg", "Settings/Tobbin.cfg", "Settings/savegame.svg"};
        ASSERT_EQ(lines.size(), 3u) << said;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(lines[i].find(files[i]), std::string::npos) << lines[i];
            EXPECT_NE(lines[i].find(std::strerror(why)), std::string::npos) << lines[i];
        }
    });
}

INSTANTIATE_TEST_SUITE_P(EachWay, Refused, ::testing::ValuesIn(REFUSALS),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

}  // namespace
