// Long seeded play: a property over scripts that RapidCheck makes and
// shrinks, each script a whole run of a program, so few and long.
#pragma once
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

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

}  // namespace bc_prop
