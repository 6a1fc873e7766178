/*
 * Checks how the log level is chosen from the kind of build and an optional override text. The
 * first test passes both in directly. The fixture tests go through the environment variable, which
 * belongs to the whole process, so its earlier value is saved before each of them and put back
 * after.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdlib>
#include <optional>

#include "app/core/logging/LogLevel.h"

namespace {

using spdlog::level::level_enum;

TEST(LogLevelTest, BuildDefaultUnlessTheOverrideNamesALevel) {
    struct Case {
        bool debugBuild;
        const char* override;
        level_enum expected;
    };
    // A null and an empty override both leave the build's default in force. Letter case is ignored
    // but spaces are not trimmed, so "info " counts as unknown.
    const Case cases[] = {
        {true, nullptr, spdlog::level::debug},
        {false, nullptr, spdlog::level::off},
        {true, "", spdlog::level::debug},
        {false, "", spdlog::level::off},
        {false, "trace", spdlog::level::trace},
        {false, "debug", spdlog::level::debug},
        {true, "info", spdlog::level::info},
        {true, "warn", spdlog::level::warn},
        {false, "error", spdlog::level::err},
        {true, "off", spdlog::level::off},
        {false, "INFO", spdlog::level::info},
        {false, "Warn", spdlog::level::warn},
        // Unknown names keep the build's default rather than silencing or flooding.
        {true, "verbose", spdlog::level::debug},
        {false, "loud", spdlog::level::off},
        {true, "info ", spdlog::level::debug},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "debugBuild=" << c.debugBuild
                                          << " override=" << (c.override ? c.override : "<null>"));
        EXPECT_EQ(app::logLevelFor(c.debugBuild, c.override), c.expected);
    }
}

// Restores TELMORA_LOG_LEVEL as it was before the test.
class LogLevelVariableTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* value = std::getenv(app::kLogLevelVariable)) {
            // Copied because the text getenv points to may change or vanish once the test calls
            // setenv.
            saved_ = QByteArray(value);
        }
    }
    void TearDown() override {
        if (saved_) {
            setenv(app::kLogLevelVariable, saved_->constData(), 1);
        } else {
            // A variable that was not set must be removed again; restoring it as empty text would
            // leave it defined.
            unsetenv(app::kLogLevelVariable);
        }
    }

private:
    // Empty when the variable was not set, which differs from holding an empty value.
    std::optional<QByteArray> saved_;
};

TEST_F(LogLevelVariableTest, VariableWinsOverTheBuildDefault) {
    setenv(app::kLogLevelVariable, "error", 1);
    EXPECT_EQ(app::configuredLogLevel(), spdlog::level::err);
    // The second change must show at once, so the level has to be read from the environment on
    // each call and not kept from the first.
    setenv(app::kLogLevelVariable, "trace", 1);
    EXPECT_EQ(app::configuredLogLevel(), spdlog::level::trace);
}

TEST_F(LogLevelVariableTest, WithoutTheVariableTheBuildDecides) {
    // Removed first so that a value set on the developer's machine cannot decide the result.
    unsetenv(app::kLogLevelVariable);
#ifdef TM_DEBUG_BUILD
    EXPECT_EQ(app::configuredLogLevel(), spdlog::level::debug);
#else
    EXPECT_EQ(app::configuredLogLevel(), spdlog::level::off);
#endif
}

}  // namespace
