// The fixture itself: drawing lands on the memory screen and keys are ours.
#include "allegro_headless.h"

using bc_test::AllegroHeadless;

TEST_F(AllegroHeadless, DrawsOnMemoryScreenAndSetsKeys) {
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(SCREEN_W, 640);
    EXPECT_EQ(SCREEN_H, 480);
    rectfill(screen, 10, 10, 19, 19, makecol(255, 0, 0));
    EXPECT_TRUE(pixel_is(15, 15, 255, 0, 0));
    EXPECT_TRUE(pixel_is(25, 25, 0, 0, 0));
    EXPECT_EQ(count_colour(0, 0, 40, 40, 255, 0, 0), 100);
    press(KEY_UP);
    EXPECT_TRUE(key[KEY_UP]);
}

TEST_F(AllegroHeadless, EachTestStartsClean) {
    EXPECT_FALSE(key[KEY_UP]);
    EXPECT_EQ(count_colour(0, 0, 40, 40, 255, 0, 0), 0);
}
