// Long seeded play: a property over scripts that RapidCheck makes and
// shrinks, each script a whole run of a program, so few and long.
#pragma once
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "scene.h"

namespace bc_prop {

// Checks `property` over `scripts` scripts of at most `size`, from the suite's
// fixed seed (RC_PARAMS); a max_success given in RC_PARAMS asks for another
// number. RapidCheck's report (the shrunk script that fails, or how the
// scripts went) is printed, and fails the calling test unless every script
// passed. True when every script passed.
template <class Property>
bool check(int scripts, int size, Property&& property) {
    rc::detail::TestParams params = rc::detail::configuration().testParams;
    const char* asked = std::getenv("RC_PARAMS");
    if (!asked || !std::strstr(asked, "max_success")) params.maxSuccess = scripts;
    params.maxSize = size;
    rc::detail::TestMetadata meta;
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        meta.id = std::string(info->test_suite_name()) + "/" + info->name();
        meta.description = info->name();
    }
    const auto result = rc::detail::checkTestable(std::forward<Property>(property), meta, params);
    std::ostringstream report;
    rc::detail::printResultMessage(result, report);
    const bool passed = result.template is<rc::detail::SuccessResult>();
    if (passed)
        std::cout << report.str() << std::endl;
    else
        ADD_FAILURE() << report.str();
    return passed;
}

// One script played in a process of its own (the program's globals start
// afresh and its folder is watched) by `play`, which returns what went wrong
// ("" when nothing did) and may print one line "reached: <where>, ..." on
// stderr: what went wrong, with the child's report or else the parent's (a
// crash, a changed folder), and how far the script went.
struct Outcome {
    std::string broken, reached;
};
inline Outcome play_quietly(const std::function<std::string()>& play) {
    const bc_scene::Quiet q = bc_scene::quiet_process([&] {
        const std::string broken = play();
        if (!broken.empty()) ADD_FAILURE() << broken;
    });
    std::string text = q.said;
    Outcome o;
    const size_t r = text.rfind("reached: ");
    if (r != std::string::npos) {
        o.reached = text.substr(r + 9, text.find(',', r) - r - 9);
        text.erase(r, text.find('\n', r) - r + 1);
    }
    if (!q.failed) return o;
    o.broken = text;
    if (text.find("Failure") == std::string::npos) o.broken += "\n" + q.failures;
    return o;
}

}  // namespace bc_prop
