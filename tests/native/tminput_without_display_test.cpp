// Without a display the library injects nothing, reports a 0x0 screen and keeps the app running.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/native/tminput_library.h"

namespace tminput_test {
namespace {

TEST(TminputWithoutDisplay, CallsDoNothingAndTheScreenIsEmpty) {
    // The library opens $DISPLAY on its first call; this program makes no other call.
    unsetenv("DISPLAY");
    const TminputLibrary library(TM_TMINPUT_PATH);
    ASSERT_TRUE(library.ok()) << library.error();
    EXPECT_STREQ(library.getScreenSize(), "0x0");
    library.mouseInput(9, 10, 10);
    library.mouseInput(301, 0, 120);
    library.keyInput(R"({"LogicalKey":"A","Type":"down","Ctrl":true,"Shift":false,)"
                     R"("Alt":false,"Meta":false})");
    library.keyInput(nullptr);
    EXPECT_STREQ(library.getScreenSize(), "0x0");
}

}  // namespace
}  // namespace tminput_test
