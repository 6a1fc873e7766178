// A new user's first start: splash, privacy consent, home; and the start after that.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "tests/e2e/support/app_instance.h"
#include "tests/e2e/support/virtual_display.h"

namespace {

// Drives the real app on a virtual X display and judges each start by the text it prints, its exit
// code and its preferences file. Two tests answer the consent dialog by key press and start the
// same instance again, so the second start meets what the first one stored. The other two spoil
// the key container password or the preferences before starting and expect exit code 1.
const QString kConsentShown = QStringLiteral("privacy consent dialog shown");
const QString kHomeOpened = QStringLiteral("route replace all with /home");

class FirstRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.ok()) << "Xvfb did not start"; }
    // An unopenable file and invalid JSON both give an empty object, so a missing key doesn't
    // prove that the file exists.
    QJsonObject storedPreferences(const e2e::AppInstance& app) {
        QFile file(app.preferencesPath());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // Outlives the AppInstance local to each test body, which runs on this display.
    e2e::VirtualDisplay display;
};

TEST_F(FirstRun, ConsentLeadsHomeAndTheNextStartGoesStraightThere) {
    e2e::AppInstance app(display.display());
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForOutput(kConsentShown)) << app.output().toStdString();
    EXPECT_TRUE(app.output().contains("route replace all with /preload"));
    ASSERT_TRUE(app.waitForWindow()) << "the main window was never shown";

    ASSERT_TRUE(app.pressKeyUntil("Return", kHomeOpened)) << app.output().toStdString();
    // The stored string itself includes the quotes: seven characters, not a bare false.
    EXPECT_EQ(storedPreferences(app).value("showPrivacyDialog").toString(), "\"false\"");
    app.stop();

    // The checks below need output() to begin afresh here, or text from the first start would
    // satisfy or fail them.
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForOutput(kHomeOpened)) << app.output().toStdString();
    EXPECT_FALSE(app.output().contains(kConsentShown));
}

TEST_F(FirstRun, DecliningClosesTheAppAndAsksAgainNextTime) {
    e2e::AppInstance app(display.display());
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForOutput(kConsentShown)) << app.output().toStdString();
    // The awaited text is not expected, so the result is ignored and the exit below is the
    // evidence.
    app.pressKeyUntil("Escape", "never printed", 5);
    const auto exitCode = app.waitForExit();
    ASSERT_TRUE(exitCode) << "the app did not close";
    EXPECT_EQ(*exitCode, 0);
    EXPECT_FALSE(storedPreferences(app).contains("showPrivacyDialog"));

    ASSERT_TRUE(app.start());
    EXPECT_TRUE(app.waitForOutput(kConsentShown)) << app.output().toStdString();
}

TEST_F(FirstRun, BrokenKeyContainerEndsWithExitCodeOne) {
    e2e::AppInstance app(display.display());
    qputenv("TELMORA_KEY_CONTAINER_PASSWORD", "wrong password");
    const bool started = app.start();
    // Unset before the assertion, which could return early and leave the wrong password to later
    // tests in this process.
    qunsetenv("TELMORA_KEY_CONTAINER_PASSWORD");
    ASSERT_TRUE(started);
    const auto exitCode = app.waitForExit(20000);
    ASSERT_TRUE(exitCode) << app.output().toStdString();
    EXPECT_EQ(*exitCode, 1);
    EXPECT_TRUE(app.output().contains("start-up failed")) << app.output().toStdString();
    EXPECT_FALSE(app.output().contains(kConsentShown));
}

TEST_F(FirstRun, UnreadablePreferencesEndWithExitCodeOne) {
    e2e::AppInstance app(display.display());
    const QString prefs = app.preferencesPath();
    // QFile::open creates no missing folders, and the app has not run yet.
    QDir().mkpath(QFileInfo(prefs).absolutePath());
    QFile file(prefs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ this is not json");
    // Flushes the buffered text to disk before the app reads it.
    file.close();
    ASSERT_TRUE(app.start());
    const auto exitCode = app.waitForExit(20000);
    ASSERT_TRUE(exitCode) << app.output().toStdString();
    EXPECT_EQ(*exitCode, 1);
    EXPECT_TRUE(app.output().contains("not a preferences file")) << app.output().toStdString();
}

}  // namespace
