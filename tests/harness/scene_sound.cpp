// Every sound call of a scene binary lands here (the linker's --wrap): it is
// logged with the file its sample came from and never reaches a device, so
// scenes hear alike with or without a sound card.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "scene.h"

extern "C" {
SAMPLE* __real_load_sample(const char* filename);
void __real_destroy_sample(SAMPLE* spl);
}

namespace {

std::map<const SAMPLE*, std::string>& files() {
    static std::map<const SAMPLE*, std::string> m;
    return m;
}

std::string file_of(const SAMPLE* spl) {
    auto it = files().find(spl);
    return it == files().end() ? std::string("(not loaded by load_sample)") : it->second;
}

std::string args(int vol, int pan, int freq, int loop) {
    return " vol=" + std::to_string(vol) + " pan=" + std::to_string(pan) + " freq=" + std::to_string(freq) +
           " loop=" + std::to_string(loop);
}

}  // namespace

extern "C" {

SAMPLE* __wrap_load_sample(const char* filename) {
    SAMPLE* s = __real_load_sample(filename);
    bc_scene::log_note(std::string("load ") + filename + (s ? "" : " (missing)"));
    if (s) files()[s] = filename;
    return s;
}

void __wrap_destroy_sample(SAMPLE* spl) {
    if (!spl) return;
    bc_scene::log_note("destroy " + file_of(spl));
    files().erase(spl);
    __real_destroy_sample(spl);
}

// Allegro crashes on a NULL sample in play_sample and adjust_sample: the
// harness fails the scene instead.
int __wrap_play_sample(const SAMPLE* spl, int vol, int pan, int freq, int loop) {
    if (!spl) {
        ADD_FAILURE() << "play_sample with no sample (Allegro would crash)";
        return -1;
    }
    bc_scene::log_note("play " + file_of(spl) + args(vol, pan, freq, loop));
    return 0;
}

void __wrap_stop_sample(const SAMPLE* spl) {
    bc_scene::log_note("stop " + (spl ? file_of(spl) : std::string("(no sample)")));
}

void __wrap_adjust_sample(const SAMPLE* spl, int vol, int pan, int freq, int loop) {
    if (!spl) {
        ADD_FAILURE() << "adjust_sample with no sample (Allegro would crash)";
        return;
    }
    bc_scene::log_note("adjust " + file_of(spl) + args(vol, pan, freq, loop));
}

}  // extern "C"
