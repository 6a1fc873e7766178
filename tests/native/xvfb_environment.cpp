#include "tests/native/xvfb_environment.h"

#include <cstdlib>

namespace tminput_test {

namespace {

XvfbEnvironment* g_current = nullptr;

// gtest owns the environment and sets it up once RUN_ALL_TESTS starts.
[[maybe_unused]] ::testing::Environment* const g_registered =
    ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

}  // namespace

void XvfbEnvironment::SetUp() {
    display_ =
        std::make_unique<e2e::VirtualDisplay>(QStringLiteral("%1x%2x24").arg(kWidth).arg(kHeight));
    if (display_->ok()) {
        setenv("DISPLAY", display_->display().toUtf8().constData(), 1);
    }
    library_ = std::make_unique<TminputLibrary>(TM_TMINPUT_PATH);
    g_current = this;
}

void XvfbEnvironment::TearDown() {
    // The library's connection to this server is not used again: no test runs after this.
    display_.reset();
}

XvfbEnvironment* XvfbEnvironment::current() {
    return g_current;
}

std::string XvfbEnvironment::problem() const {
    if (!display_ || !display_->ok()) {
        return display_ ? display_->error().toStdString() : "no display";
    }
    if (!library_->ok()) {
        return "cannot load " TM_TMINPUT_PATH ": " + library_->error();
    }
    return {};
}

std::string XvfbEnvironment::displayName() const {
    return display_ ? display_->display().toStdString() : std::string();
}

}  // namespace tminput_test
