#include "LaunchTable.h"

namespace {

const LaunchEntry& entry(const char* key) {
    for (const LaunchEntry& e : LaunchTable)
        if (key == std::string(e.key)) return e;
    return LaunchTable[5];  // never reached: every key below is in the table
}

}  // namespace

const LaunchEntry& FindLaunchEntry(const std::string& key) {
    static const char* const lookupOrder[] = {"maze", "rallix", "slide", "tobbin", "space", "shoot"};
    for (const char* k : lookupOrder)
        if (key == k) return entry(k);
    return entry("zudad");
}
