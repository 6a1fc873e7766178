// One Xvfb for the whole test program, set as $DISPLAY, and the built tminput.so loaded. One and
// not one per test: the library opens $DISPLAY on its first call and keeps that connection.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/e2e/support/virtual_display.h"
#include "tests/native/tminput_library.h"

namespace tminput_test {

class XvfbEnvironment : public ::testing::Environment {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    void SetUp() override;
    void TearDown() override;

    // The environment of this test program once set up; null before.
    static XvfbEnvironment* current();

    // Empty when the display runs and the library is loaded, else what went wrong.
    std::string problem() const;
    const TminputLibrary& library() const { return *library_; }
    std::string displayName() const;

private:
    std::unique_ptr<e2e::VirtualDisplay> display_;
    std::unique_ptr<TminputLibrary> library_;
};

}  // namespace tminput_test
