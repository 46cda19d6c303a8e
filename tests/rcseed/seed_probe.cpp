// What a property test is handed: the seed RapidCheck runs with and how many
// scripts bc_prop::check plays. Given BC_RC_EXPECT_SEED and BC_RC_EXPECT_RUNS
// (from_outside.cmake sets them), both must be as expected.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "property.h"

TEST(RcSeed, ThePropertySeesTheSeedAndScriptCountItWasGiven) {
    const auto seed = rc::detail::configuration().testParams.seed;
    int runs = 0;
    EXPECT_TRUE(bc_prop::check(3, 10, [&] { ++runs; }));
    const char* params = std::getenv("RC_PARAMS");
    std::cout << "RC_PARAMS=\"" << (params ? params : "") << "\" seed " << seed << ", " << runs << " scripts\n";
    if (const char* s = std::getenv("BC_RC_EXPECT_SEED")) {
        EXPECT_EQ(std::to_string(seed), s);
    }
    if (const char* r = std::getenv("BC_RC_EXPECT_RUNS")) {
        EXPECT_EQ(std::to_string(runs), r);
    }
}
