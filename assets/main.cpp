// bc_assetgen <set> <folder>: draws and synthesises one set of pictures and
// sounds into a folder. Every set is registered by its own source file.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <map>
#include <string>

#include "registry.h"

namespace assets {

// Function-local static, so the map exists before any set's static registration runs, whatever
// order files are initialised in.
static std::map<std::string, Generator>& sets() {
    static std::map<std::string, Generator> m;
    return m;
}

// A repeated name replaces the earlier generator; the return value exists only so the macro can
// call this from a static initialiser.
bool add(const char* set, Generator g) {
    sets()[set] = g;
    return true;
}

std::string path(const std::string& outdir, const std::string& rel) {
    std::string full = outdir + "/" + rel;
    // Creates each parent folder of rel in turn, starting after outdir, which must already exist;
    // the final component is taken as the file. Failures other than an existing folder are
    // reported but not fatal.
    for (size_t i = outdir.size() + 1; i < full.size(); ++i)
        if (full[i] == '/') {
            std::string dir = full.substr(0, i);
            if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
                std::perror(dir.c_str());
            }
        }
    return full;
}

}  // namespace assets

// Exits with 2 for bad usage or an unknown set, 1 when the generator throws, 0 on success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bc_assetgen <set> <folder>\nsets:");
        for (auto& kv : assets::sets()) std::fprintf(stderr, " %s", kv.first.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    auto it = assets::sets().find(argv[1]);
    if (it == assets::sets().end()) {
        std::fprintf(stderr, "bc_assetgen: no asset set '%s'\n", argv[1]);
        return 2;
    }
    try {
        it->second(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bc_assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
