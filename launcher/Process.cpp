#include "Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The child changes directory before it runs the program, so a relative path
// would be looked up from the wrong place: make it absolute from ours.
bool absolutePath(const std::string& path, std::string& out) {
    if (path.empty()) return false;
    if (path[0] == '/') {
        out = path;
        return true;
    }
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return false;
    out = std::string(cwd) + "/" + path;
    std::free(cwd);
    return true;
}

}  // namespace

bool StartProcess(const std::string& executable, const std::string& folder, ProcessInfo& info) {
    info.pid = -1;
    std::string path;
    if (!absolutePath(executable, path)) return false;

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }

    bool ready = true;
    if (!folder.empty()) ready = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) == 0;
    // Nothing of ours but 0, 1 and 2 reaches the game (no X connection, no audio device).
    ready = ready && posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
    // Nor our blocked signals or handlers.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ready = ready && posix_spawnattr_setsigmask(&attr, &none) == 0 &&
            posix_spawnattr_setsigdefault(&attr, &all) == 0 &&
            posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;

    int rc = -1;
    pid_t pid = -1;
    if (ready) {
        char* argv[] = {&path[0], nullptr};
        // No shell: a name with a space is one name.
        rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    info.pid = pid;
    return true;
}

void WaitForProcess(const ProcessInfo& info) {
    if (info.pid <= 0) return;
    int status = 0;
    while (waitpid(info.pid, &status, 0) < 0 && errno == EINTR) {
    }
}

void CloseProcess(ProcessInfo& info) { info.pid = -1; }

bool ChangeToOwnFolder() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0) return false;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            break;
        }
        buffer.resize(buffer.size() * 2);  // cut short: try a larger buffer
    }
    const std::string path(buffer.begin(), buffer.end());
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    return chdir(folder.c_str()) == 0;
}
