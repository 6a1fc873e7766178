// A signal named to the engine ends the event loop as a normal quit: the loop returns 0 and
// aboutToQuit is emitted first, even while a window would refuse to close.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QWindow>

#include "telmora/engine.h"

namespace {

// A window that refuses every close, as the home page does while it asks "really leave?".
class StubbornWindow : public QWindow {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

TEST(QuitOnSignals, TheSignalEndsTheLoopWithZeroAfterAboutToQuit) {
    ASSERT_EQ(TmEngineInitialize("engine_tests"), 0);
    // SIGUSR2 stands in for SIGTERM, which must keep its default in a test program.
    const int stopSignals[] = {SIGUSR2};
    ASSERT_EQ(TmEngineQuitOnSignals(stopSignals, 1), 0);
    StubbornWindow window;
    window.show();
    bool aboutToQuit = false;
    const auto connection = QObject::connect(qApp, &QCoreApplication::aboutToQuit,
                                             [&aboutToQuit] { aboutToQuit = true; });
    QTimer::singleShot(0, [] { raise(SIGUSR2); });
    // Should the signal not end the loop, the test ends it with another code.
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    failsafe.start(10000);

    EXPECT_EQ(TmEngineRunLoop(), 0);
    EXPECT_TRUE(aboutToQuit);
    QObject::disconnect(connection);
}

}  // namespace
