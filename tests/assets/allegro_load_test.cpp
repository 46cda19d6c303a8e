// Each game reads BMP and WAV files through Allegro, which accepts only some
// variants (24-bit BMP with the 40-byte header, 8/16-bit PCM WAV). Walk the
// collection and load every one of them the way the games do.
#include <allegro.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "allegro_headless.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> files_with(const std::string& ext) {
    std::vector<fs::path> out;
    const char* root = std::getenv("BC_COLLECTION");
    fs::path games = fs::path(root ? root : "collection") / "Resources" / "Games";
    if (!fs::exists(games)) return out;
    for (auto& e : fs::recursive_directory_iterator(games))
        if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
    return out;
}

class GameFiles : public bc_test::AllegroHeadless {};

TEST_F(GameFiles, EveryBmpLoadsWithAllegro) {
    for (const auto& p : files_with(".bmp")) {
        BITMAP* b = load_bitmap(p.c_str(), nullptr);
        EXPECT_NE(b, nullptr) << p;
        if (b) {
            EXPECT_GT(b->w, 0) << p;
            destroy_bitmap(b);
        }
    }
}

TEST_F(GameFiles, EveryWavLoadsWithAllegro) {
    for (const auto& p : files_with(".wav")) {
        SAMPLE* s = load_sample(p.c_str());
        EXPECT_NE(s, nullptr) << p;
        if (s) {
            EXPECT_GT(s->len, 0u) << p;
            destroy_sample(s);
        }
    }
}

}  // namespace
