// Each asset set registers one generator: bc_assetgen <set> <folder>.
#pragma once
#include <string>

namespace assets {
using Generator = void (*)(const std::string& outdir);
bool add(const char* set, Generator g);
// Joins outdir and a relative path, creating the folders on the way.
std::string path(const std::string& outdir, const std::string& rel);
}  // namespace assets

#define BC_ASSET_SET(name, fn) \
    static const bool bc_asset_set_##fn = assets::add(name, fn)
