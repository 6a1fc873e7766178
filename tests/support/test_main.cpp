/*
 * Gives the test program a temporary home, then starts Qt and runs the tests. The environment is
 * set before the application object exists, because Qt picks its platform plug-in while
 * constructing it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>

#include "tests/support/temp_home.h"

namespace {
QTemporaryDir* g_home = nullptr;
}

namespace tmtest {
// Valid only while main runs, since the pointer refers to its local folder object.
QString tempHome() {
    return g_home->path();
}
}  // namespace tmtest

int main(int argc, char** argv) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tm-test-home-XXXXXX"));
    g_home = &home;
    const QByteArray path = home.path().toUtf8();
    setenv("HOME", path.constData(), 1);
    setenv("XDG_DATA_HOME", (path + "/.local/share").constData(), 1);
    setenv("XDG_CONFIG_HOME", (path + "/.config").constData(), 1);
    setenv("XDG_CACHE_HOME", (path + "/.cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", path.constData(), 1);
    if (!getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Tests read what the logs say: log at debug level in every build (release builds log
    // nothing by default).
    if (!getenv("TELMORA_LOG_LEVEL")) {
        setenv("TELMORA_LOG_LEVEL", "debug", 1);
    }
    // Declared after the folder, so it is destroyed first and the home outlives it.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
