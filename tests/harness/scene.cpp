// Pictures, sound log and fresh processes for the scene tests. Compiled into
// each scene binary, with BC_SCENE_REFS (the game's references),
// BC_SCENE_OUT (where mismatches go) and BC_SCENE_COLLECTION defined.
#include "scene.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "allegro_headless.h"

namespace bc_scene {

namespace {

// Sound log of the scene: log_note stamps each line with the tick last given to log_tick, and
// log_clear empties it and sets the tick back to 0.
std::vector<std::string> g_log;
long g_tick = 0;
// True only inside the forked child while the scene body runs, so exit_inside_scene, registered
// there with atexit, acts only on an exit() made by the program under test.
bool g_in_scene = false;

// The watched game folder: each file's size and change time when the scene
// entered it, and the files the program may write there.
struct FileMark {
    // Directories are marked {0, 0}, so for them only being there or not counts, not changes to
    // their own times.
    long long size;
    long long mtime_ns;
    // Both size and change time must match, so a file rewritten with the same size still shows as
    // changed.
    bool operator==(const FileMark& o) const { return size == o.size && mtime_ns == o.mtime_ns; }
};
// Empty means no folder is watched and check_watched_folder does nothing.
std::string g_watched;
// Keyed by path relative to the watched folder, with a trailing "/" on directories, e.g. "data/"
// and "data/level1.txt".
std::map<std::string, FileMark> g_marks;
// Names are matched exactly against those keys: a writable directory needs its trailing "/", and
// the files inside it are still checked one by one.
std::set<std::string> g_writable;

// Walks the tree recursively, filling `out` under keys built from `rel`; a folder that cannot be
// opened adds nothing.
void mark_files(const std::string& dir, const std::string& rel, std::map<std::string, FileMark>& out) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = dir + "/" + name, key = rel.empty() ? name : rel + "/" + name;
        struct stat st;
        // lstat records a symbolic link as itself rather than what it points to; an entry gone
        // between readdir and lstat is skipped.
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            out[key + "/"] = {0, 0};
            mark_files(path, key, out);
        } else {
            // Change time in nanoseconds: 5 s and 250 ns give 5000000250.
            out[key] = {static_cast<long long>(st.st_size),
                        static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
        }
    }
    closedir(d);
}

// Every file added, changed or removed in the watched folder but for the
// writable ones fails the scene.
void check_watched_folder() {
    if (g_watched.empty()) return;
    std::map<std::string, FileMark> now;
    mark_files(g_watched, "", now);
    std::string diffs;
    // Entries present now that are missing from, or differ in, the snapshot; the map keeps them
    // sorted, so the report is in path order.
    for (const auto& [name, mark] : now) {
        if (g_writable.count(name)) continue;
        auto was = g_marks.find(name);
        if (was == g_marks.end())
            diffs += "  added: " + name + "\n";
        else if (!(was->second == mark))
            diffs += "  changed: " + name + "\n";
    }
    // Snapshot entries no longer present count as removed, writable ones excepted.
    for (const auto& [name, mark] : g_marks)
        if (!g_writable.count(name) && !now.count(name)) diffs += "  removed: " + name + "\n";
    // One failure lists every difference, e.g. "  added: save.dat" for a file written outside the
    // writable set.
    if (!diffs.empty()) ADD_FAILURE() << "the program changed its folder " << g_watched << ":\n" << diffs;
}

// A program that ends the process itself would otherwise pass unseen.
void exit_inside_scene() {
    if (!g_in_scene) return;
    std::fprintf(stderr, "the program called exit() inside the scene\n");
    std::fflush(nullptr);
    // Status 3 is read by fresh_process in the parent as this case; the fflush is needed because
    // _exit writes out no stdio buffers.
    _exit(3);
}

// Only letters, digits, '_', '.' and '-', so a scene name cannot hold a '/' and always names a
// file directly inside the reference or output folder.
bool name_ok(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-')) return false;
    return true;
}

void make_dirs(const std::string& path) {
    // Creates each prefix that ends before a '/', then the whole path: "out/a/b" makes "out",
    // "out/a", "out/a/b"; errors such as an existing folder are ignored.
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

// Writes 8-bit RGB without alpha from `rgb`, which must hold w * h * 3 bytes row by row; returns
// false if the file cannot be opened or written.
bool write_rgb_png(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp back to this setjmp, which frees both structs, closes the
    // file and gives false.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Row y starts at byte y * w * 3, computed in size_t.
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(&rgb[size_t(y) * w * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The result of fclose counts, so a failed final write is reported.
    return std::fclose(f) == 0;
}

// Converts through the bitmap's own colour depth, so bitmaps of any depth give the same 8-bit RGB
// bytes; alpha is dropped.
std::vector<unsigned char> bitmap_rgb(BITMAP* bmp) {
    std::vector<unsigned char> rgb(size_t(bmp->w) * bmp->h * 3);
    const int depth = bitmap_color_depth(bmp);
    size_t k = 0;
    for (int y = 0; y < bmp->h; ++y)
        for (int x = 0; x < bmp->w; ++x) {
            int c = getpixel(bmp, x, y);
            rgb[k++] = getr_depth(depth, c);
            rgb[k++] = getg_depth(depth, c);
            rgb[k++] = getb_depth(depth, c);
        }
    return rgb;
}

// `found` is false when the file cannot be opened; the bytes are returned as they are.
std::string read_text(const std::string& path, bool& found) {
    std::ifstream in(path, std::ios::binary);
    found = bool(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out.flush());
}

std::string log_text() {
    std::string s;
    for (const auto& l : g_log) s += l + "\n";
    return s;
}

}  // namespace

// Set and neither empty nor "0": "1" or "yes" turn on updating, "0" leaves it off.
bool updating() {
    const char* v = std::getenv("BC_UPDATE_SCENES");
    return v && *v && std::strcmp(v, "0") != 0;
}

void enter_game_folder(const std::string& game) {
    const std::string dir = std::string(BC_SCENE_COLLECTION) + "/Resources/Games/" + game;
    // On failure ASSERT returns before the watch below is set, so no folder is watched.
    ASSERT_EQ(chdir(dir.c_str()), 0) << "no built game folder " << dir;
    watch_folder({});
}

// Snapshots the current directory; check_watched_folder in fresh_process compares against this
// snapshot.
void watch_folder(const std::vector<std::string>& writable) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    g_watched = cwd;
    g_writable = std::set<std::string>(writable.begin(), writable.end());
    g_marks.clear();
    mark_files(g_watched, "", g_marks);
}

void fresh_process(const std::function<void()>& body) {
    // Buffered output is written out before fork so that the child does not print it a second
    // time.
    std::fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0) << "fork failed";
    if (pid == 0) {
        // The child's checks are gathered here, printed, and told to the
        // parent by the exit status.
        ::testing::TestPartResultArray results;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            std::atexit(exit_inside_scene);
            g_in_scene = true;
            try {
                // A Stop thrown by the body ends the scene early as a normal end.
                body();
            } catch (const Stop&) {
            }
            g_in_scene = false;
            // Checked inside the reporter's scope, so a changed folder counts among the child's
            // failures.
            check_watched_folder();
        }
        bool failed = false;
        for (int i = 0; i < results.size(); ++i) {
            const auto& r = results.GetTestPartResult(i);
            if (!r.failed()) continue;
            failed = true;
            std::fprintf(stderr, "%s:%d: Failure\n%s\n", r.file_name() ? r.file_name() : "?", r.line_number(),
                         r.message());
        }
        std::fflush(nullptr);
        // _exit skips the atexit handlers, exit_inside_scene among them; the status alone tells
        // the parent whether the child's checks passed.
        _exit(failed ? 1 : 0);
    }
    int status = 0;
    // Retries when a signal interrupts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A signal, status 3 and any other nonzero status each fail the calling test with their own
    // message.
    if (WIFSIGNALED(status))
        ADD_FAILURE() << "the scene died of signal " << WTERMSIG(status);
    else if (WEXITSTATUS(status) == 3)
        ADD_FAILURE() << "the program called exit() inside the scene";
    else
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the scene failed a check (above)";
}

bool write_png(const std::string& path, BITMAP* bmp) {
    return write_rgb_png(path, bmp->w, bmp->h, bitmap_rgb(bmp));
}

bool read_png(const std::string& path, int& w, int& h, std::vector<unsigned char>& rgb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // The simplified libpng API converts any PNG to packed 8-bit RGB, so references compare byte
    // for byte with bitmap_rgb.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    w = image.width;
    h = image.height;
    return true;
}

bool same_pixels(BITMAP* a, BITMAP* b) {
    // Compares raw pixel values, so bitmaps of different colour depths can differ even when they
    // look alike.
    if (!a || !b || a->w != b->w || a->h != b->h) return false;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            if (getpixel(a, x, y) != getpixel(b, x, y)) return false;
    return true;
}

bool same_sound(const SAMPLE* a, const SAMPLE* b) {
    if (!a || !b || a->bits != b->bits || a->stereo != b->stereo || a->freq != b->freq || a->len != b->len)
        return false;
    // Sample frames times bytes per sample times channels: 1000 frames of 16-bit stereo give 4000
    // bytes.
    const size_t bytes = size_t(a->len) * (a->bits / 8) * (a->stereo ? 2 : 1);
    return std::memcmp(a->data, b->data, bytes) == 0;
}

void check_screen(const std::string& scene, long tick, BITMAP* bmp) {
    if (!bmp) bmp = screen;
    ASSERT_NE(bmp, nullptr) << "no screen";
    ASSERT_TRUE(name_ok(scene)) << "scene name \"" << scene << "\" is not a file name";
    // The reference is named after scene and tick: "title-120.png" for scene "title" at tick 120.
    const std::string name = scene + "-" + std::to_string(tick);
    const std::string ref = std::string(BC_SCENE_REFS) + "/" + name + ".png";
    const std::vector<unsigned char> got = bitmap_rgb(bmp);
    int w = 0, h = 0;
    std::vector<unsigned char> want;
    const bool have = read_png(ref, w, h, want);
    if (updating()) {
        // In update mode a reference is rewritten only when missing or different, and no mismatch
        // fails the test.
        if (!have || w != bmp->w || h != bmp->h || want != got) {
            make_dirs(BC_SCENE_REFS);
            EXPECT_TRUE(write_rgb_png(ref, bmp->w, bmp->h, got)) << "cannot write " << ref;
        }
        return;
    }
    const std::string out = BC_SCENE_OUT;
    make_dirs(out);
    const std::string got_path = out + "/" + name + ".got.png";
    if (!have) {
        write_rgb_png(got_path, bmp->w, bmp->h, got);
        ADD_FAILURE() << "scene " << scene << " at tick " << tick << ": no reference " << ref
                      << " (picture got: " << got_path << "; scripts/update-scenes writes references)";
        return;
    }
    if (w != bmp->w || h != bmp->h) {
        write_rgb_png(got_path, bmp->w, bmp->h, got);
        ADD_FAILURE() << "scene " << scene << " at tick " << tick << ": screen is " << bmp->w << "x" << bmp->h
                      << ", reference " << w << "x" << h;
        return;
    }
    if (want == got) return;
    std::vector<unsigned char> diff(want.size());
    long differing = 0;
    for (size_t i = 0; i < want.size(); i += 3) {
        const bool same = want[i] == got[i] && want[i + 1] == got[i + 1] && want[i + 2] == got[i + 2];
        if (same) {
            // Matching pixels are dimmed to grey, a third of their average: (90, 90, 90) becomes
            // 30; differing pixels are pure red.
            const unsigned char grey = (want[i] + want[i + 1] + want[i + 2]) / 9;
            diff[i] = diff[i + 1] = diff[i + 2] = grey;
        } else {
            ++differing;
            diff[i] = 255;
            diff[i + 1] = diff[i + 2] = 0;
        }
    }
    const std::string diff_path = out + "/" + name + ".diff.png";
    write_rgb_png(got_path, w, h, got);
    write_rgb_png(diff_path, w, h, diff);
    ADD_FAILURE() << "scene " << scene << " at tick " << tick << ": " << differing << " pixels differ from "
                  << ref << "\n  got:  " << got_path << "\n  diff: " << diff_path;
}

void log_clear() {
    g_log.clear();
    g_tick = 0;
}

void log_tick(long tick) { g_tick = tick; }

// Tick 12 and "shot" give "@12 shot".
void log_note(const std::string& line) { g_log.push_back("@" + std::to_string(g_tick) + " " + line); }

const std::vector<std::string>& log() { return g_log; }

void check_log(const std::string& scene) {
    ASSERT_TRUE(name_ok(scene)) << "scene name \"" << scene << "\" is not a file name";
    const std::string ref = std::string(BC_SCENE_REFS) + "/" + scene + ".sound.txt";
    const std::string got = log_text();
    bool have = false;
    const std::string want = read_text(ref, have);
    if (updating()) {
        if (!have || want != got) {
            make_dirs(BC_SCENE_REFS);
            EXPECT_TRUE(write_text(ref, got)) << "cannot write " << ref;
        }
        return;
    }
    if (have && want == got) return;
    const std::string out = BC_SCENE_OUT;
    make_dirs(out);
    const std::string got_path = out + "/" + scene + ".sound.got.txt";
    write_text(got_path, got);
    if (!have) {
        ADD_FAILURE() << "scene " << scene << ": no sound reference " << ref << " (log got: " << got_path << ")";
        return;
    }
    // Name the first line that differs.
    std::istringstream a(want), b(got);
    std::string la, lb;
    int n = 1;
    for (;; ++n) {
        const bool ha = bool(std::getline(a, la)), hb = bool(std::getline(b, lb));
        if (!ha && !hb) break;
        if (!ha) la = "(end)";
        if (!hb) lb = "(end)";
        if (la != lb) break;
    }
    ADD_FAILURE() << "scene " << scene << ": sound log differs from " << ref << " at line " << n << "\n  want: " << la
                  << "\n  got:  " << lb << "\n  whole log got: " << got_path;
}

Quiet quiet_process(const std::function<void()>& body) {
    std::fflush(nullptr);
    const int saved = dup(2);
    std::FILE* out = std::tmpfile();
    // The child inherits fd 2, so its report lands in the temporary file too; if no file can be
    // made, nothing is redirected and `said` stays empty.
    if (out) dup2(fileno(out), 2);
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // The parent's failures from fresh_process are caught into `results` rather than failing
        // the current test, and returned in `failures`.
        fresh_process(body);
    }
    // Buffered stderr is written out before fd 2 is restored, so all of it lands in the file.
    std::fflush(nullptr);
    dup2(saved, 2);
    close(saved);
    Quiet q;
    if (out) {
        std::rewind(out);
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) q.said.append(buf, n);
        std::fclose(out);
    }
    for (int i = 0; i < results.size(); ++i) {
        const auto& r = results.GetTestPartResult(i);
        if (!r.failed()) continue;
        q.failed = true;
        q.failures += std::string(r.message()) + "\n";
    }
    return q;
}

}  // namespace bc_scene
