// Chat and the remote shell between two installations over a real session. Chat: a message each
// way, each shown as a notice on the receiving side and kept in both lists in the order of the
// exchange, on the side of its sender. Shell: the controller opens the host's shell and works in
// it; what the terminal shows is read the way a user takes it out (select with the mouse, right
// click to copy, the X clipboard), since the app never logs shell text. Hang-up ends the shell
// and its jobs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <vector>

#include "tests/e2e/support/clipboard.h"
#include "tests/e2e/support/control_panel_flows.h"
#include "tests/e2e/support/eventually.h"
#include "tests/e2e/support/screen_picture.h"
#include "tests/e2e/support/two_installation_session.h"

namespace {

using e2e::eventually;
namespace control_panel = e2e::control_panel;

const QString kScreen = QStringLiteral("1280x740x24");
const QString kPermissions = QStringLiteral(
    R"({"serviceIsOpen":true,"allowScreen":true,"allowCamera":true,"allowMouseKeyboard":true,)"
    R"("allowFileExplorer":true,"allowShell":true})");

// Points of the 1280 × 740 main window of either side.
//
// The main rail's 消息: the controlling side's fourth entry, the host's second.
constexpr int kControllerChatEntry = 3, kHostChatEntry = 1;
// The chat layer fills the page (ChatPage.qml): the input row is the bottom 50 pixels; the list
// lies above it with margins of 10 (y 10 to 680, x 10 to 1270). A peer's text box is 200 wide
// after the avatar column (35) and a gap of 6: x 51 to 251; mine is 200 wide at the right edge:
// x 1070 to 1270. The sample columns lie in the boxes' inner margin of 10, where no text goes.
constexpr int kChatInputX = 600, kChatInputY = 715;
constexpr int kChatListTop = 10, kChatListBottom = 679;
constexpr int kPeerBoxX = 246, kMineBoxX = 1075;
// A box shorter than this is an edge or a glyph, not a message (one text line makes 37).
constexpr int kMinBoxHeight = 20;
// The notice bar (NoticeBar.qml): 560 wide, centred, its top at 16 and its title 12 lower; the
// line between lies in the bar's dark margin across its whole width.
constexpr int kNoticeLeft = 370, kNoticeRight = 910, kNoticeY = 22;
// The notice shows for 3 s.
constexpr int kNoticeWaitMs = 6000;

// 远程终端 once the host's platform entries are in: the tenth of fourteen entries, below the
// rail's visible part (its list is 472 high from y 120, entries 58 high and 2 apart). Scrolled to
// the end, the list moves up by 14 × 58 + 13 × 2 − 472 = 366: the entry's centre is at
// 149 + 9 × 60 − 366.
constexpr int kShellEntryScrolledY = 149 + 9 * 60 - 366;
constexpr int kRailScrollY = 400, kRailScrollNotches = 15;
// The terminal fills the page: a drag from corner to corner selects the whole screen. The
// menu button (y 60 to 108 at the left) lies over it, away from both corners.
constexpr int kTerminalLeft = 2, kTerminalTop = 2, kTerminalRight = 1277, kTerminalBottom = 737;
constexpr int kTerminalMiddleX = 640, kTerminalMiddleY = 400;

// What the host's dispatcher writes for each "shell" input it gets.
const QString kShellInputLine = QStringLiteral("get shell");

class ChatAndShell : public e2e::TwoInstallationSession {
protected:
    ChatAndShell() : TwoInstallationSession(kScreen, kPermissions) {}
};

// ---- chat ----

enum class Sender { Mine, Peer };

// The data of every "newMessage" the app took in, in the order of arrival, from its log of
// received control messages. Only the control channel's receiver (its lines at debug level)
// takes commands in; the receiver of the channel the peer opened (at info level) logs what
// comes there and passes on nothing but the peer's device record.
std::vector<QJsonObject> receivedChatMessages(const QString& output) {
    const QString marker = QStringLiteral("] [debug] Received message: ");
    std::vector<QJsonObject> messages;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(marker);
        if (at < 0) {
            continue;
        }
        const QJsonObject command =
            QJsonDocument::fromJson(line.mid(at + marker.size()).trimmed().toUtf8()).object();
        if (command.value(QStringLiteral("cmd")).toString() == QLatin1String("newMessage")) {
            messages.push_back(command.value(QStringLiteral("data")).toObject());
        }
    }
    return messages;
}

bool near(const QColor& colour, int red, int green, int blue, int tolerance) {
    return std::abs(colour.red() - red) <= tolerance &&
           std::abs(colour.green() - green) <= tolerance &&
           std::abs(colour.blue() - blue) <= tolerance;
}

// The text boxes of the chat list from the newest (at the bottom) up: whose each one is, by
// its place and colour (the peer's dark blue at the left, mine light grey at the right).
std::vector<Sender> chatBoxesFromNewest(const QImage& screen, QPoint window) {
    std::vector<Sender> boxes;
    std::optional<Sender> current;
    int height = 0;
    const auto close = [&] {
        if (current && height >= kMinBoxHeight) {
            boxes.push_back(*current);
        }
        current.reset();
        height = 0;
    };
    for (int y = kChatListBottom; y >= kChatListTop; --y) {
        std::optional<Sender> here;
        if (near(screen.pixelColor(window + QPoint(kPeerBoxX, y)), 0x1a, 0x3a, 0x6b, 24)) {
            here = Sender::Peer;
        } else if (near(screen.pixelColor(window + QPoint(kMineBoxX, y)), 0xee, 0xee, 0xee, 6)) {
            here = Sender::Mine;
        }
        if (here != current) {
            close();
            current = here;
        }
        ++height;
    }
    close();
    return boxes;
}

// Whether the notice bar is across the top of the window: its dark grey from edge to edge.
bool noticeShown(const QImage& screen, QPoint window) {
    for (int x = kNoticeLeft; x <= kNoticeRight; x += 4) {
        const QColor colour = screen.pixelColor(window + QPoint(x, kNoticeY));
        if (!near(colour, 0x38, 0x38, 0x38, 0x18)) {
            return false;
        }
    }
    return true;
}

std::string names(const std::vector<Sender>& boxes) {
    std::string text;
    for (const Sender sender : boxes) {
        text += sender == Sender::Mine ? "mine " : "peer ";
    }
    return text;
}

class Chat : public ChatAndShell {
protected:
    // The window's top left corner on its display.
    QPoint windowOrigin(e2e::AppInstance& app) {
        const std::optional<QRect> geometry = app.windowGeometry();
        return geometry ? geometry->topLeft() : QPoint();
    }

    bool noticeOnScreen(e2e::AppInstance& app, const QString& display) {
        const std::optional<QImage> screen = e2e::screenPicture(display);
        return screen && noticeShown(*screen, windowOrigin(app));
    }

    std::vector<Sender> chatList(e2e::AppInstance& app, const QString& display) {
        const std::optional<QImage> screen = e2e::screenPicture(display);
        return screen ? chatBoxesFromNewest(*screen, windowOrigin(app)) : std::vector<Sender>{};
    }

    // Opens the chat layer from the main rail and puts the keyboard into its field.
    void openChat(e2e::AppInstance& app, int entry) {
        ASSERT_TRUE(control_panel::chooseMainEntry(app, entry, QStringLiteral("] [debug] chat")))
            << diagnostics();
        QThread::msleep(500);
        ASSERT_TRUE(app.click(kChatInputX, kChatInputY));
    }

    // Types into the chat field and sends it with Enter.
    void write(e2e::AppInstance& app, const QString& text) {
        ASSERT_TRUE(app.type(text));
        ASSERT_TRUE(app.pressKey(QStringLiteral("Return")));
    }
};

TEST_F(Chat, MessagesGoBothWaysWithANoticeAndBothListsKeepTheirOrderAndSenders) {
    ASSERT_NO_FATAL_FAILURE(startSession());
    const QString hostDisplay = pair.hostDisplay().display();
    const QString controllerDisplay = pair.controllerDisplay().display();
    const QString hostId = QString::fromStdString(pair.hostId());

    // Each side greets the other when the session's channel opens, with a notice: once it is
    // gone the bar is known to be absent.
    ASSERT_TRUE(eventually([&] { return !noticeOnScreen(host(), hostDisplay); }, 15000));

    // The controller writes: a text of blanks only is not sent and stays in the field; the
    // message is sent as typed, blanks included.
    ASSERT_NO_FATAL_FAILURE(openChat(controller(), kControllerChatEntry));
    ASSERT_NO_FATAL_FAILURE(write(controller(), QStringLiteral("   ")));
    ASSERT_NO_FATAL_FAILURE(write(controller(), QStringLiteral("hello host 1  ")));
    const QString first = QStringLiteral("   hello host 1  ");
    EXPECT_TRUE(eventually([&] { return noticeOnScreen(host(), hostDisplay); }, kNoticeWaitMs))
        << "the host shows no notice";
    ASSERT_TRUE(host().waitForOutput(QStringLiteral("\"content\":\"%1\"").arg(first)))
        << diagnostics();

    // The host answers from its own chat layer.
    ASSERT_TRUE(
        eventually([&] { return !noticeOnScreen(controller(), controllerDisplay); }, 15000));
    ASSERT_NO_FATAL_FAILURE(openChat(host(), kHostChatEntry));
    const QString answer = QStringLiteral("hi controller 2");
    ASSERT_NO_FATAL_FAILURE(write(host(), answer));
    EXPECT_TRUE(
        eventually([&] { return noticeOnScreen(controller(), controllerDisplay); }, kNoticeWaitMs))
        << "the controller shows no notice";
    ASSERT_TRUE(controller().waitForOutput(QStringLiteral("\"content\":\"%1\"").arg(answer)))
        << diagnostics();

    // What each side got: the other's greeting, then the one message, between the two IDs.
    QThread::msleep(1000);  // anything sent too much would be here by now
    const std::vector<QJsonObject> atHost = receivedChatMessages(host().output());
    const std::vector<QJsonObject> atController = receivedChatMessages(controller().output());
    ASSERT_GE(atHost.size(), 2u) << diagnostics();
    ASSERT_GE(atController.size(), 2u) << diagnostics();
    const QString controllerId = atHost.front().value("idFrom").toString();
    EXPECT_FALSE(controllerId.isEmpty());
    EXPECT_NE(controllerId, hostId);
    for (size_t i = 0; i < atHost.size(); ++i) {
        SCOPED_TRACE(i);
        const bool last = i + 1 == atHost.size();
        EXPECT_EQ(atHost[i].value("content").toString(), last ? first : QStringLiteral("连接成功"));
        EXPECT_EQ(atHost[i].value("idFrom").toString(), controllerId);
        EXPECT_EQ(atHost[i].value("idTo").toString(), hostId);
        EXPECT_EQ(atHost[i].value("type").toInt(-1), 0);
    }
    for (size_t i = 0; i < atController.size(); ++i) {
        SCOPED_TRACE(i);
        const bool last = i + 1 == atController.size();
        EXPECT_EQ(atController[i].value("content").toString(),
                  last ? answer : QStringLiteral("连接成功"));
        EXPECT_EQ(atController[i].value("idFrom").toString(), hostId);
        EXPECT_EQ(atController[i].value("idTo").toString(), controllerId);
    }

    // The lists, newest at the bottom: the host's answer under the controller's message under
    // the greetings, each on its sender's side.
    std::vector<Sender> hostList(1, Sender::Mine);
    hostList.insert(hostList.end(), atHost.size(), Sender::Peer);
    std::vector<Sender> controllerList = {Sender::Peer, Sender::Mine};
    controllerList.insert(controllerList.end(), atController.size() - 1, Sender::Peer);
    std::vector<Sender> shown;
    EXPECT_TRUE(eventually(
        [&] {
            shown = chatList(host(), hostDisplay);
            return shown == hostList;
        },
        5000))
        << "host: " << names(shown) << "instead of " << names(hostList) << "\n"
        << diagnostics();
    EXPECT_TRUE(eventually(
        [&] {
            shown = chatList(controller(), controllerDisplay);
            return shown == controllerList;
        },
        5000))
        << "controller: " << names(shown) << "instead of " << names(controllerList) << "\n"
        << diagnostics();

    expectBothAliveThenStopCleanly();
}

// ---- shell ----

class Shell : public ChatAndShell {
protected:
    void SetUp() override {
        ChatAndShell::SetUp();
        // Started from a desktop's menu, the host has no terminal type of its own.
        host().removeEnvironment(QStringLiteral("TERM"));
        host().setEnvironment(QStringLiteral("SHELL"), QStringLiteral("/bin/bash"));
    }

    int shellInputs() { return int(host().output().count(kShellInputLine)); }

    // Opens 远程终端 (once the host's platform entries are in) and waits for the host's shell.
    void openTerminal() {
        ASSERT_TRUE(controller().waitForOutput(QStringLiteral("main menu: 11 entries"), 20000))
            << diagnostics();
        QThread::msleep(1000);
        ASSERT_TRUE(
            controller().scroll(control_panel::kMainRailX, kRailScrollY, kRailScrollNotches));
        QThread::msleep(800);
        ASSERT_TRUE(controller().clickUntil(control_panel::kMainRailX, kShellEntryScrolledY,
                                            QStringLiteral("] [debug] requestShell"), 3))
            << diagnostics();
        ASSERT_TRUE(host().waitForOutput(QStringLiteral("startShellServer"))) << diagnostics();
        // The rails lie over the terminal's left edge; the button that hides them takes the
        // keyboard, which a click on the terminal takes back.
        ASSERT_TRUE(control_panel::showMenu(controller(), false));
        ASSERT_TRUE(controller().click(kTerminalMiddleX, kTerminalMiddleY));
    }

    // Types a line into the terminal (an empty one is Enter alone) and waits until the host has
    // every key of it.
    void typeLine(const QString& text) {
        const int before = shellInputs();
        ASSERT_TRUE(text.isEmpty() || controller().type(text));
        ASSERT_TRUE(controller().pressKey(QStringLiteral("Return")));
        ASSERT_TRUE(host().waitForOutput(kShellInputLine, 20000, before + int(text.size()) + 1))
            << "the host got " << shellInputs() - before << " of " << text.size() + 1 << " keys";
    }

    // The terminal's screen, one text per line: selected with the mouse from corner to corner,
    // copied with a right click and read from the clipboard.
    std::optional<QStringList> screen() {
        if (!controller().drag(kTerminalLeft, kTerminalTop, kTerminalRight, kTerminalBottom) ||
            !controller().click(kTerminalMiddleX, kTerminalMiddleY, 3)) {
            return std::nullopt;
        }
        QThread::msleep(300);
        const std::optional<QString> text = e2e::clipboardText(pair.controllerDisplay().display());
        if (!text) {
            return std::nullopt;
        }
        return text->split(QLatin1Char('\n'));
    }

    // Waits until the screen shows the line, whole.
    bool showsLine(const QString& line, int timeoutMs = 20000) {
        return eventually(
            [&] {
                last = screen().value_or(QStringList());
                return last.contains(line);
            },
            timeoutMs);
    }

    std::string lastScreen() const { return last.join(QLatin1Char('\n')).toStdString(); }

    QStringList last;
};

// A number a program wrote to a file, once the file has one.
std::optional<qint64> numberIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = file.readAll().trimmed().toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// A process's parent and state from /proc; nothing once it is gone.
struct ProcessState {
    qint64 parent = 0;
    char state = '?';
    QString name;
};
std::optional<ProcessState> processState(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // pid (name) state ppid ...: the name may hold blanks and brackets, the last ")" ends it.
    const QString stat = QString::fromUtf8(file.readAll());
    const qsizetype open = stat.indexOf(QLatin1Char('('));
    const qsizetype close = stat.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open) {
        return std::nullopt;
    }
    const QStringList rest = stat.mid(close + 2).split(QLatin1Char(' '));
    if (rest.size() < 2) {
        return std::nullopt;
    }
    return ProcessState{rest[1].toLongLong(), rest[0].isEmpty() ? '?' : rest[0][0].toLatin1(),
                        stat.mid(open + 1, close - open - 1)};
}

// The names of the processes whose parent is pid.
QStringList childrenOf(qint64 pid) {
    QStringList children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 child = entry.toLongLong(&ok);
        if (!ok) {
            continue;
        }
        if (const auto state = processState(child); state && state->parent == pid) {
            children << state->name;
        }
    }
    return children;
}

TEST_F(Shell, TheControllerWorksInTheHostsShellCopiesAndPastesAndHangUpEndsIt) {
    QTemporaryDir marks;
    ASSERT_TRUE(marks.isValid());
    ASSERT_NO_FATAL_FAILURE(startSession());
    ASSERT_NO_FATAL_FAILURE(openTerminal());

    // A command and its answer.
    ASSERT_NO_FATAL_FAILURE(typeLine(QStringLiteral("echo $((6*7))")));
    EXPECT_TRUE(showsLine(QStringLiteral("42"))) << lastScreen() << "\n" << diagnostics();
    // A right click over a selection copies and sends nothing (the shell is idle now; a
    // program that asks the terminal something gets its answer as input).
    const int inputs = shellInputs();
    EXPECT_TRUE(screen());
    QThread::msleep(1000);
    EXPECT_EQ(shellInputs(), inputs) << "a right click over a selection sent input";

    // A character whose bytes come in two reads, 0.3 s apart, arrives whole.
    ASSERT_NO_FATAL_FAILURE(
        typeLine(QStringLiteral("printf '\\344\\270'; sleep 0.3; printf '\\255\\n'")));
    EXPECT_TRUE(showsLine(QStringLiteral("中"))) << lastScreen();

    // Paste: with nothing selected, a right click sends the clipboard's text as typed input.
    {
        e2e::ClipboardOwner owner(pair.controllerDisplay().display(),
                                  QStringLiteral("echo pasted-$((7*191))"));
        ASSERT_TRUE(owner.ready());
        const int before = shellInputs();
        ASSERT_TRUE(controller().click(kTerminalMiddleX, kTerminalMiddleY, 3));
        ASSERT_TRUE(host().waitForOutput(kShellInputLine, 10000, before + 1)) << diagnostics();
        ASSERT_NO_FATAL_FAILURE(typeLine(QString()));
        EXPECT_TRUE(showsLine(QStringLiteral("pasted-1337"))) << lastScreen();
    }

    // A full-screen program: vi's empty buffer fills the screen with "~" rows; leaving it
    // brings the shell's screen back.
    ASSERT_NO_FATAL_FAILURE(typeLine(QStringLiteral("vi")));
    EXPECT_TRUE(eventually(
        [&] {
            last = screen().value_or(QStringList());
            return last.count(QStringLiteral("~")) >= 10;
        },
        20000))
        << lastScreen();
    ASSERT_NO_FATAL_FAILURE(typeLine(QStringLiteral(":q!")));
    EXPECT_TRUE(showsLine(QStringLiteral("pasted-1337"))) << lastScreen();
    EXPECT_EQ(last.count(QStringLiteral("~")), 0) << lastScreen();

    // The shell and a job of its, then the controller hangs up: both end, and the host has no
    // shell left.
    const QString shellPidFile = marks.filePath(QStringLiteral("shell.pid"));
    const QString jobPidFile = marks.filePath(QStringLiteral("job.pid"));
    ASSERT_NO_FATAL_FAILURE(typeLine(
        QStringLiteral("echo $$ > %1; sleep 600 & echo $! > %2").arg(shellPidFile, jobPidFile)));
    std::optional<qint64> shellPid;
    std::optional<qint64> jobPid;
    ASSERT_TRUE(eventually([&] {
        shellPid = numberIn(shellPidFile);
        jobPid = numberIn(jobPidFile);
        return shellPid && jobPid;
    })) << lastScreen();
    const std::optional<ProcessState> shellState = processState(*shellPid);
    ASSERT_TRUE(shellState);
    EXPECT_EQ(shellState->parent, host().processId()) << "the shell is not the host's";
    ASSERT_TRUE(processState(*jobPid));

    ASSERT_TRUE(control_panel::showMenu(controller(), true));
    ASSERT_TRUE(controller().clickUntil(control_panel::kRailHangupX, control_panel::kRailHangupY,
                                        QStringLiteral("] [debug] hangup")));
    ASSERT_TRUE(host().waitForOutput(QStringLiteral("] [debug] hangup"), 15000)) << diagnostics();
    EXPECT_TRUE(eventually([&] { return !processState(*shellPid); }, 10000))
        << "the shell " << *shellPid << " is still there";
    // The job's parent is gone; whoever adopts it may leave it a zombie for a while.
    EXPECT_TRUE(eventually(
        [&] {
            const std::optional<ProcessState> job = processState(*jobPid);
            return !job || job->state == 'Z';
        },
        10000))
        << "the shell's job " << *jobPid << " still runs";
    EXPECT_FALSE(childrenOf(host().processId()).contains(QStringLiteral("bash")))
        << childrenOf(host().processId()).join(", ").toStdString();

    expectBothAliveThenStopCleanly();
}

}  // namespace
