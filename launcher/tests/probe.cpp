// A stand-in game for the tests: writes where and how it was started into
// "probe-report.txt" in its working directory, then stays until a file
// "probe-go" appears there, and leaves "probe-done" just before it ends,
// holding that moment on the monotonic clock in seconds (a benchmark times
// the menu's return from the game's own end).
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    // Open files first, before this program opens any of its own.
    std::vector<int> fds;
    if (DIR* d = opendir("/proc/self/fd")) {
        int own = dirfd(d);
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            int fd = std::atoi(e->d_name);
            if (fd != own) fds.push_back(fd);
        }
        closedir(d);
    }
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return 3;

    std::FILE* f = std::fopen("probe-report.tmp", "w");
    if (!f) return 4;
    std::fprintf(f, "cwd %s\nargc %d\n", cwd, argc);
    for (int i = 0; i < argc; ++i) std::fprintf(f, "arg %s\n", argv[i]);
    for (int fd : fds) std::fprintf(f, "fd %d\n", fd);
    std::fprintf(f, "pid %d\n", int(getpid()));
    // The signals it was started with blocked and ignored, as masks in hex.
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "SigBlk:", 7) == 0) std::fprintf(f, "sigblk %s", line + 7 + std::strspn(line + 7, " \t"));
            if (std::strncmp(line, "SigIgn:", 7) == 0) std::fprintf(f, "sigign %s", line + 7 + std::strspn(line + 7, " \t"));
        }
        std::fclose(status);
    }
    std::fclose(f);
    std::rename("probe-report.tmp", "probe-report.txt");  // appears complete

    // A forgotten probe ends by itself after five minutes.
    for (int i = 0; i < 30000 && access("probe-go", F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::remove("probe-go");
    if (std::FILE* done = std::fopen("probe-done.tmp", "w")) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(done, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
        std::fclose(done);
        std::rename("probe-done.tmp", "probe-done");
    }
    return 0;
}
