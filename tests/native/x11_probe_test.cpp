// tm_x11_probe reports what reaches its window, and answers its commands; the input comes from the
// built tminput.so as in the app's end-to-end tests.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

#include "tests/native/xvfb_environment.h"

namespace tminput_test {
namespace {

// Runs the probe as a child process for one test and exchanges lines with it. There is no Qt event
// loop here, so reading and writing make progress only inside the waitFor calls.
class ProbeProcess {
public:
    explicit ProbeProcess(const QString& display) {
        // Only the child's copy of the environment gets the new DISPLAY; the test process keeps
        // its own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(TM_X11_PROBE_PATH),
                       {QStringLiteral("--geometry"), QStringLiteral("400x300+100+100")});
        // The result is not checked here: if the start fails, nextLine() returns an empty string
        // and the test stops at its check for the ready line.
        process_.waitForStarted(20000);
    }

    ~ProbeProcess() {
        // Reached with the probe still running when a failed assertion ends a test before the
        // probe was told to stop.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // The next line of output; empty when none comes (a generous bound, not a timing check).
    std::string nextLine() {
        const QDeadlineTimer deadline(20000);
        // Waits for a complete line, not just for some bytes. The loop also ends when the process
        // exits, and a full line it left in the buffer is still returned below.
        while (!process_.canReadLine() && !deadline.hasExpired() &&
               process_.state() == QProcess::Running) {
            process_.waitForReadyRead(100);
        }
        return process_.canReadLine() ? process_.readLine().trimmed().toStdString() : std::string();
    }

    void send(const char* command) {
        process_.write(command);
        // The newline ends the command.
        process_.write("\n");
        process_.waitForBytesWritten(5000);
    }

    QProcess& process() { return process_; }

private:
    QProcess process_;
};

// The shift flag goes in without quotes so that it is a JSON boolean. All three placeholders are
// filled by one arg() call, so inserted text is never searched for placeholders itself.
std::string keyJson(const char* name, const char* type, bool shift) {
    return QStringLiteral(R"({"LogicalKey":"%1","Type":"%2","Ctrl":false,"Shift":%3,)"
                          R"("Alt":false,"Meta":false})")
        .arg(QLatin1String(name), QLatin1String(type),
             shift ? QStringLiteral("true") : QStringLiteral("false"))
        .toStdString();
}

TEST(X11Probe, ReportsPointerButtonsKeysAndTypedText) {
    XvfbEnvironment* environment = XvfbEnvironment::current();
    ASSERT_NE(environment, nullptr);
    ASSERT_EQ(environment->problem(), "");
    const TminputLibrary& library = environment->library();

    ProbeProcess probe(QString::fromStdString(environment->displayName()));
    // Nothing is injected until the probe has printed its ready line.
    ASSERT_TRUE(probe.nextLine().starts_with("ready "));

    // The probe's window covers x from 100 to 499 and y from 100 to 399, so every point used here
    // is inside it. The reported positions are relative to the screen: 150 160, not 50 60.
    library.mouseInput(8, 150, 160);
    EXPECT_EQ(probe.nextLine(), "motion 150 160");
    probe.send("pointer");
    EXPECT_EQ(probe.nextLine(), "pointer 150 160");

    library.mouseInput(9, 200, 210);
    // Events and command replies share one output stream, so each line has to be read in order;
    // leaving one unread would shift every later comparison.
    EXPECT_EQ(probe.nextLine(), "motion 200 210");
    EXPECT_EQ(probe.nextLine(), "press 1 200 210");
    library.mouseInput(10, 220, 230);
    EXPECT_EQ(probe.nextLine(), "motion 220 230");
    EXPECT_EQ(probe.nextLine(), "release 1 220 230");

    for (const auto& [name, shift] : {std::pair{"A", true}, std::pair{"B", false},
                                      std::pair{"BACKSPACE", false}, std::pair{"C", false}}) {
        library.keyInput(keyJson(name, "down", shift).c_str());
        library.keyInput(keyJson(name, "up", shift).c_str());
    }
    // Each key that changes the text is followed by a line with the whole text so far: A, Ab, A
    // again after BackSpace, then Ac. Shift_L changes nothing and has no such line, and key
    // releases are not reported.
    for (const char* line : {"key Shift_L 0", "key A 1", "text A", "key b 0", "text Ab",
                             "key BackSpace 0", "text A", "key c 0", "text Ac"}) {
        EXPECT_EQ(probe.nextLine(), line);
    }

    probe.send("quit");
    ASSERT_TRUE(probe.process().waitForFinished(20000));
    EXPECT_EQ(probe.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.process().exitCode(), 0);
}

TEST(X11Probe, EndOfInputEndsIt) {
    XvfbEnvironment* environment = XvfbEnvironment::current();
    ASSERT_NE(environment, nullptr);
    ASSERT_EQ(environment->problem(), "");
    ProbeProcess probe(QString::fromStdString(environment->displayName()));
    ASSERT_TRUE(probe.nextLine().starts_with("ready "));
    // Closing the channel gives the probe the end of its standard input without a quit command. It
    // must then exit by itself with code 0.
    probe.process().closeWriteChannel();
    ASSERT_TRUE(probe.process().waitForFinished(20000));
    EXPECT_EQ(probe.process().exitCode(), 0);
}

}  // namespace
}  // namespace tminput_test
