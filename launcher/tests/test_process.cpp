// Starting, waiting for and releasing game processes, with a probe program
// standing in for each game.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LaunchTable.h"
#include "Process.h"

namespace fs = std::filesystem;

namespace {

// The defaults, -1 and all bits set, make a report with a missing line fail its check rather than
// pass by accident.
struct Report {
    std::string cwd;
    int argc = -1;
    std::vector<std::string> args;
    std::vector<int> fds;
    unsigned long long blocked = ~0ull, ignored = ~0ull;
};

// Polls every 10 ms and gives false once the deadline passes; the probe writes its report some
// time after the start returns.
bool waitForFile(const fs::path& p, double seconds = 60) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!fs::exists(p)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

Report readReport(const fs::path& folder) {
    Report r;
    std::ifstream in(folder / "probe-report.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string tag;
        ls >> tag;
        // The rest is what follows the tag and one separator; a line holding only a tag gives an
        // empty rest.
        std::string rest = line.size() > tag.size() ? line.substr(tag.size() + 1) : "";
        if (tag == "cwd") r.cwd = rest;
        if (tag == "argc") r.argc = std::atoi(rest.c_str());
        if (tag == "arg") r.args.push_back(rest);
        if (tag == "fd") r.fds.push_back(std::atoi(rest.c_str()));
        // The masks are written in hex: bit s-1 stands for signal s.
        if (tag == "sigblk") r.blocked = std::stoull(rest, nullptr, 16);
        if (tag == "sigign") r.ignored = std::stoull(rest, nullptr, 16);
    }
    return r;
}

// Resolves symlinks so that paths match what the probe reports from its own working directory;
// gives an empty string when the path cannot be resolved.
std::string real(const fs::path& p) {
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? std::string(buf) : std::string();
}

// A collection root of our own (its name has a space too), entered for the test
// as the launcher is started in its root.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place; the spaces in the name test that paths are not
        // split on them.
        char tmpl[] = "/tmp/bc launcher XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        old = fs::current_path();
        // The table's paths are relative, so they are resolved against this root, as when the
        // launcher runs in its own collection.
        fs::current_path(root);
    }
    void TearDown() override {
        // The working directory is restored before the root is removed, so the test never stands
        // in a deleted folder.
        fs::current_path(old);
        fs::remove_all(root);
    }
    // Copies the probe under the given path; owner_all includes the run bit, and the tests pass
    // narrower modes to remove it.
    void stage(const fs::path& exe, fs::perms mode = fs::perms::owner_all) {
        fs::create_directories(root / exe.parent_path());
        fs::copy_file(BC_PROBE, root / exe, fs::copy_options::overwrite_existing);
        fs::permissions(root / exe, mode);
    }
    // Lets a probe end, and checks that the wait returns with it gone.
    void finish(ProcessInfo& info, const fs::path& folder) {
        std::ofstream(folder / "probe-go").close();
        WaitForProcess(info);
        EXPECT_TRUE(fs::exists(folder / "probe-done"));
        // kill with signal 0 still succeeds on an unreaped child, so -1 shows the wait also reaped
        // it.
        EXPECT_EQ(kill(info.pid, 0), -1) << "the process is still there after the wait";
        CloseProcess(info);
        EXPECT_EQ(info.pid, -1);
    }
    fs::path root, old;
};

TEST_F(ProcessTest, EveryTableEntryRunsInItsFolderWithNothingButItsPath) {
    // Files of ours that a careless start would hand on.
    int leaked = open("/dev/null", O_RDONLY);
    int pipeFds[2];
    // With 0 to 2 taken, the new descriptor is 3 or above, so it is one that a child could
    // inherit.
    ASSERT_GE(leaked, 3);
    ASSERT_EQ(pipe(pipeFds), 0);

    for (const LaunchEntry& e : LaunchTable) {
        SCOPED_TRACE(e.key);
        stage(e.executable);
        ProcessInfo info;
        ASSERT_TRUE(StartProcess(e.executable, e.folder, info));
        ASSERT_GT(info.pid, 0);
        fs::path folder = root / e.folder;
        ASSERT_TRUE(waitForFile(folder / "probe-report.txt"));
        Report r = readReport(folder);
        EXPECT_EQ(r.cwd, real(folder));
        EXPECT_EQ(r.argc, 1);
        ASSERT_EQ(r.args.size(), 1u);
        EXPECT_EQ(real(r.args[0]), real(root / e.executable));
        // The pipe and /dev/null descriptors are open in this process, so only the three standard
        // ones may reach the game.
        EXPECT_EQ(r.fds, (std::vector<int>{0, 1, 2}));
        finish(info, folder);
    }
    close(leaked);
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST_F(ProcessTest, WhatCannotRunIsNotStarted) {
    stage("Games/Plain/Plain.exe", fs::perms::owner_read | fs::perms::owner_write);
    stage("Games/Good/Good.exe");
    // A directory with an executable's name, which exec refuses.
    fs::create_directories(root / "Games/Dir.exe");
    struct Case {
        const char* what;
        const char* exe;
        const char* folder;
    } cases[] = {
        {"missing file", "Games/Zudad/Zudad.exe", "Games/Zudad/"},
        {"no run bit", "Games/Plain/Plain.exe", "Games/Plain/"},
        {"a folder", "Games/Dir.exe", "Games/"},
        {"missing folder", "Games/Good/Good.exe", "Games/Nowhere/"},
        {"no path", "", "Games/Good/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessInfo info;
        EXPECT_FALSE(StartProcess(c.exe, c.folder, info));
        EXPECT_EQ(info.pid, -1);
        // With pid -1 there is no process to wait for.
        WaitForProcess(info);  // nothing to wait for: returns at once
    }
    // The missing-folder case must not have run Good.exe, so it left no report.
    EXPECT_FALSE(fs::exists(root / "Games/Good/probe-report.txt"));
}

// A game gets the signals as a fresh program has them, whatever the launcher
// blocks or ignores itself (it ignores SIGXFSZ): a blocked interrupt or
// hang-up would never reach the game.
TEST_F(ProcessTest, TheGameStartsWithNoSignalBlockedOrIgnored) {
    // Blocks and ignores signals only in this thread, right around the start, so a start that
    // copied the caller's state would show it.
    sigset_t block, old;
    sigemptyset(&block);
    for (int s : {SIGINT, SIGHUP, SIGTERM, SIGUSR2}) sigaddset(&block, s);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &block, &old), 0);
    struct sigaction ignore {}, oldPipe {}, oldFsz {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &oldPipe), 0);
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &oldFsz), 0);

    stage("Games/Sig/Sig.exe");
    ProcessInfo info;
    const bool started = StartProcess("Games/Sig/Sig.exe", "Games/Sig", info);
    // Restored before the ASSERT, which would otherwise return with them still in force.
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    sigaction(SIGPIPE, &oldPipe, nullptr);
    sigaction(SIGXFSZ, &oldFsz, nullptr);
    ASSERT_TRUE(started);

    fs::path folder = root / "Games/Sig";
    ASSERT_TRUE(waitForFile(folder / "probe-report.txt"));
    Report r = readReport(folder);
    // Signals 32 up to SIGRTMIN are the C library's own, which it sets itself.
    unsigned long long own = 0;
    // Sets bit s-1 for each signal from 32 below SIGRTMIN; if SIGRTMIN were 34, the mask would
    // cover signals 32 and 33.
    for (int s = 32; s < SIGRTMIN; ++s) own |= 1ull << (s - 1);
    EXPECT_EQ(r.blocked & ~own, 0u) << std::hex << "blocked: " << r.blocked;
    EXPECT_EQ(r.ignored & ~own, 0u) << std::hex << "ignored: " << r.ignored;
    finish(info, folder);
}

// Atomic because the handler runs on the waiter thread while the test thread reads the count.
std::atomic<int> interrupts{0};
void onSignal(int) { interrupts++; }

TEST_F(ProcessTest, WaitOutlastsSignalsAndEndsWithTheProcess) {
    // A handler without SA_RESTART, so a blocked wait sees EINTR.
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    // sa_flags stays zero, so there is no SA_RESTART.
    sigemptyset(&sa.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGUSR1, &sa, &before), 0);

    stage("Games/Slow/Slow.exe");
    fs::path folder = root / "Games/Slow";
    ProcessInfo info;
    ASSERT_TRUE(StartProcess("Games/Slow/Slow.exe", "Games/Slow", info));
    ASSERT_TRUE(waitForFile(folder / "probe-report.txt"));

    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        WaitForProcess(info);
        returned = true;
    });
    // pthread_kill aims each SIGUSR1 at the waiter thread, so it is that thread's blocked wait
    // that gets interrupted.
    pthread_t handle = waiter.native_handle();
    for (int i = 0; i < 20; ++i) {
        pthread_kill(handle, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(interrupts.load(), 0);
    // Twenty interrupts over about 200 ms must not end the wait while the probe is still held
    // back.
    EXPECT_FALSE(returned.load()) << "the wait ended while the process still ran";

    std::ofstream(folder / "probe-go").close();
    waiter.join();
    EXPECT_TRUE(returned.load());
    EXPECT_TRUE(fs::exists(folder / "probe-done"));
    EXPECT_EQ(kill(info.pid, 0), -1);
    // ESRCH means the process is gone altogether and reaped, not merely lacking permission.
    EXPECT_EQ(errno, ESRCH);
    CloseProcess(info);
    sigaction(SIGUSR1, &before, nullptr);
}

}  // namespace

TEST(OwnFolder, BecomesTheWorkingDirectoryFromAnywhere) {
    // The folder of the test binary itself, read from /proc/self/exe; ChangeToOwnFolder must reach
    // it even from "/".
    const fs::path own = fs::canonical("/proc/self/exe").parent_path();
    const fs::path before = fs::current_path();
    fs::current_path("/");
    EXPECT_TRUE(ChangeToOwnFolder());
    EXPECT_EQ(fs::current_path(), own);
    fs::current_path(before);
}
