// The controller's pointer over a real session: what reaches a window on the host's display is
// what the user did (one click, one double click, one right click, one drag), and it lands on
// the host where the controller's picture shows the host's screen, whatever the capture size.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "tests/e2e/support/control_panel_flows.h"
#include "tests/e2e/support/display_program.h"
#include "tests/e2e/support/eventually.h"
#include "tests/e2e/support/session_pair.h"
#include "tests/e2e/support/virtual_display.h"

namespace {

using e2e::eventually;
namespace control_panel = e2e::control_panel;

const QString kPermissions =
    QStringLiteral(R"({"serviceIsOpen":true,"allowScreen":true,"allowCamera":true,)"
                   R"("allowMouseKeyboard":true})");

// Long enough for a click that waits on the host to have gone out, and for stray events to show.
constexpr int kQuietMs = 1500;

// The length of the probe's output, everything it has written so far taken in.
qsizetype probeMark(e2e::DisplayProgram& probe) {
    probe.waitForOutput(QStringLiteral("\x01"), 150);  // never matches: only reads
    return probe.output().size();
}

// The probe's event lines written since `mark`.
QStringList probeLinesSince(e2e::DisplayProgram& probe, qsizetype mark) {
    probeMark(probe);
    return probe.output().mid(mark).split('\n', Qt::SkipEmptyParts);
}

QStringList buttonLines(const QStringList& lines) {
    return lines.filter(QRegularExpression(QStringLiteral("^(press|release) ")));
}

// Starts the pair, shares the host's screen, leaves observer mode and hides the menu.
class PointerSession {
public:
    explicit PointerSession(const QString& hostScreen) : pair(hostScreen) {}

    bool start() {
        pair.setHostPreference(QStringLiteral("device_permission"), kPermissions);
        if (!pair.start() || !pair.connect()) {
            why = pair.lastError();
            return false;
        }
        if (!control_panel::requestRemoteScreen(pair) || !control_panel::enterControlMode(pair) ||
            !control_panel::showMenu(pair.controller(), false)) {
            why = QStringLiteral("the control panel did not come up\n") +
                  pair.controller().output().right(3000);
            return false;
        }
        return true;
    }

    // xdotool on the controller's display, with points in its window.
    bool onController(const QStringList& arguments) {
        const auto window = pair.controller().waitForWindow();
        if (!window) {
            return false;
        }
        QStringList withWindow = arguments;
        for (int i = 0; i < withWindow.size(); ++i) {
            if (withWindow[i] == QLatin1String("mousemove")) {
                withWindow.insert(i + 1, QStringLiteral("--window"));
                withWindow.insert(i + 2, *window);
                i += 2;
            }
        }
        return e2e::xdotool(pair.controllerDisplay().display(), withWindow).has_value();
    }

    e2e::SessionPair pair;
    QString why;
};

// The host screen has the size of the controller's window: a window point is a host point.
TEST(PointerInput, TheHostGetsTheClicksTheUserMade) {
    PointerSession session(QStringLiteral("1280x740x24"));
    ASSERT_TRUE(session.start()) << session.why.toStdString();
    // Above the host's own window.
    e2e::DisplayProgram probe(TM_X11_PROBE_PATH, {"--geometry", "600x400+340+200"},
                              session.pair.hostDisplay().display());
    ASSERT_TRUE(probe.waitForOutput("ready")) << probe.output().toStdString();
    // Hovers until the host pointer follows: the video and its size have arrived. (A move to
    // where the pointer already is makes no event: two points in turn.)
    int hover = 0;
    ASSERT_TRUE(eventually(
        [&] {
            const QString x = QString::number(500 + (++hover % 2) * 10);
            session.onController({"mousemove", x, "300"});
            return probe.waitForOutput("motion " + x + " 300", 500);
        },
        30000))
        << probe.output().toStdString() << session.pair.host().output().right(3000).toStdString()
        << session.pair.controller().output().right(3000).toStdString();

    auto act = [&](const QStringList& arguments) {
        const qsizetype mark = probeMark(probe);
        EXPECT_TRUE(session.onController(arguments));
        QThread::msleep(kQuietMs);
        return buttonLines(probeLinesSince(probe, mark));
    };

    EXPECT_EQ(act({"mousemove", "600", "400", "click", "1"}),
              QStringList({"press 1 600 400", "release 1 600 400"}));
    // Two presses and releases in the double-click time: the host's own double click, no more.
    EXPECT_EQ(act({"mousemove", "640", "420", "click", "--repeat", "2", "--delay", "120", "1"}),
              QStringList({"press 1 640 420", "release 1 640 420", "press 1 640 420",
                           "release 1 640 420"}));
    EXPECT_EQ(act({"mousemove", "700", "450", "click", "3"}),
              QStringList({"press 3 700 450", "release 3 700 450"}));
    EXPECT_EQ(act({"mousemove", "500", "300", "mousedown", "1", "mousemove", "550", "330",
                   "mousemove", "620", "380", "mousemove", "650", "400", "mouseup", "1"}),
              QStringList({"press 1 500 300", "release 1 650 400"}));

    EXPECT_TRUE(probe.running());
    EXPECT_NE(session.pair.host().processId(), 0) << "the host ended";
    EXPECT_NE(session.pair.controller().processId(), 0) << "the controller ended";
}

// Where the controller shows the host's screen: the bounds of its colour on the controller's
// display, in screen pixels; nothing when it is not shown.
std::optional<QRect> pictureOfHostScreen(const QString& display) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("screen.png"));
    QProcess snapshot;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    snapshot.setProcessEnvironment(environment);
    snapshot.start(QStringLiteral(TM_E2E_SNAPSHOT_PATH), {file});
    if (!snapshot.waitForFinished(20000) || snapshot.exitCode() != 0) {
        return std::nullopt;
    }
    const QImage image(file);
    QRect found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Green, also where an edge blends into the black around it.
            if (c.green() > 80 && c.green() > c.red() + 40 && c.green() > c.blue() + 30) {
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    if (found.isEmpty()) {
        return std::nullopt;
    }
    return found;
}

// A 4:3 host screen: the captures add bars to keep their own shape.
TEST(PointerInput, ClicksLandWhereThePictureShowsTheHostScreenAtEveryCaptureSize) {
    constexpr int kWidth = 1024, kHeight = 768;
    PointerSession session(QStringLiteral("1024x768x24"));
    ASSERT_TRUE(session.start()) << session.why.toStdString();
    // The host's whole screen in one colour (over the host's own window), that also reports
    // where clicks land.
    e2e::DisplayProgram probe(TM_X11_PROBE_PATH,
                              {"--geometry", "1024x768+0+0", "--background", "#20c040"},
                              session.pair.hostDisplay().display());
    ASSERT_TRUE(probe.waitForOutput("ready")) << probe.output().toStdString();
    const QString controllerDisplay = session.pair.controllerDisplay().display();

    auto checkCorners = [&](const char* capture) {
        SCOPED_TRACE(capture);
        // The picture of the host's screen, once it is shown with the host's shape.
        std::optional<QRect> picture;
        ASSERT_TRUE(eventually(
            [&] {
                picture = pictureOfHostScreen(controllerDisplay);
                return picture && std::abs(picture->width() * 3 - picture->height() * 4) < 12;
            },
            30000))
            << (picture ? picture->width() : 0) << "x" << (picture ? picture->height() : 0);
        const QPoint corners[] = {picture->topLeft(), picture->topRight(), picture->bottomLeft(),
                                  picture->bottomRight(), picture->center()};
        const QPoint expected[] = {{0, 0},
                                   {kWidth - 1, 0},
                                   {0, kHeight - 1},
                                   {kWidth - 1, kHeight - 1},
                                   {kWidth / 2, kHeight / 2}};
        for (int i = 0; i < 5; ++i) {
            const qsizetype mark = probeMark(probe);
            ASSERT_TRUE(
                e2e::xdotool(controllerDisplay, {"mousemove", QString::number(corners[i].x()),
                                                 QString::number(corners[i].y()), "click", "1"}));
            ASSERT_TRUE(eventually(
                [&] {
                    return !buttonLines(probeLinesSince(probe, mark)).filter("release 1").isEmpty();
                },
                10000))
                << "no click reached the host for point " << i;
            const QStringList press = buttonLines(probeLinesSince(probe, mark)).filter("press 1");
            ASSERT_EQ(press.size(), 1) << press.join('|').toStdString();
            const QStringList parts = press.front().split(' ');
            EXPECT_NEAR(parts[2].toInt(), expected[i].x(), 2) << "point " << i;
            EXPECT_NEAR(parts[3].toInt(), expected[i].y(), 2) << "point " << i;
        }
    };

    checkCorners("640x370");
    ASSERT_TRUE(control_panel::showMenu(session.pair.controller(), true));
    ASSERT_TRUE(control_panel::setRemoteVideo(session.pair, "1280x720", "30"))
        << session.pair.host().output().right(3000).toStdString();
    ASSERT_TRUE(control_panel::showMenu(session.pair.controller(), false));
    // The new capture size reaches the controller's decoder.
    ASSERT_TRUE(session.pair.host().waitForOutput("selectVideoSize"));
    QThread::msleep(3000);
    checkCorners("1280x720");
    EXPECT_TRUE(probe.running());
    EXPECT_NE(session.pair.host().processId(), 0) << "the host ended";
    EXPECT_NE(session.pair.controller().processId(), 0) << "the controller ended";
}

}  // namespace
