// A shell on a real pseudo-terminal: output, input, bounded chunks, start failures and reaping.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/session/shell/ShellProcess.h"
#include "tests/session/shell/shell_test_support.h"
#include "tests/support/qt_wait.h"

namespace {

using tmtest::goneAndReaped;
using tmtest::waitUntil;

class ShellProcessTest : public ::testing::Test {
protected:
    void startShell(app::ShellProcess& shell) {
        QObject::connect(&shell, &app::ShellProcess::output,
                         [this](const QString& chunk) { chunks.push_back(chunk); });
        QString error;
        ASSERT_TRUE(shell.start(QStringLiteral("/bin/sh"), &error)) << error.toStdString();
        ASSERT_TRUE(shell.running());
        ASSERT_GT(shell.pid(), 0);
    }
    QString all() const {
        QString text;
        for (const QString& chunk : chunks) {
            text += chunk;
        }
        return text;
    }
    bool waitForOutput(const QString& text, int timeoutMs = 5000) {
        return waitUntil([&] { return all().contains(text); }, timeoutMs);
    }

    std::vector<QString> chunks;
};

TEST_F(ShellProcessTest, TypedCommandRunsAndItsAnswerComesBack) {
    app::ShellProcess shell;
    startShell(shell);
    shell.write(tmtest::kSixTimesSeven);
    EXPECT_TRUE(waitForOutput(QStringLiteral("42"))) << all().toStdString();
}

TEST_F(ShellProcessTest, ProgramsInTheShellAreToldTheTerminalThatDrawsThem) {
    // The app itself was started from a console of another kind.
    const QByteArray saved = qgetenv("TERM");
    const bool wasSet = qEnvironmentVariableIsSet("TERM");
    qputenv("TERM", "linux");
    app::ShellProcess shell;
    startShell(shell);
    if (wasSet) {
        qputenv("TERM", saved);
    } else {
        qunsetenv("TERM");
    }
    shell.write("echo \"[$TERM]\"\n");
    EXPECT_TRUE(waitForOutput(QStringLiteral("[xterm-256color]"))) << all().toStdString();
}

TEST_F(ShellProcessTest, BigOutputArrivesWholeInChunksOfBoundedSize) {
    constexpr qsizetype kReadBytes = 333;
    app::ShellProcess shell(kReadBytes);
    startShell(shell);
    // 20000 three-byte characters: reads cut through them, the text must not suffer for it.
    // The characters are written as octal escapes so the echo of the typed line holds none.
    shell.write("i=0; while [ $i -lt 2000 ]; do printf '" +
                QByteArray(R"(\344\270\255)").repeated(10) +
                "'; i=$((i+1)); done; echo; echo END$((1+1))\n");
    ASSERT_TRUE(waitForOutput(QStringLiteral("END2"), 20000));
    EXPECT_EQ(all().count(QStringLiteral("中")), 20000);
    EXPECT_FALSE(all().contains(QChar(0xFFFD)));
    EXPECT_GT(chunks.size(), std::size_t(60000 / kReadBytes));
    for (const QString& chunk : chunks) {
        // A chunk holds at most one read, plus a character begun in the read before.
        EXPECT_LE(chunk.toUtf8().size(), kReadBytes + 3);
    }
}

TEST_F(ShellProcessTest, ALargeBurstArrivesWholeAndInOrder) {
    app::ShellProcess shell;
    startShell(shell);
    // About 1 MB: many times what the terminal and the read-ahead hold at once.
    constexpr int kLines = 150000;
    shell.write("seq 1 " + QByteArray::number(kLines) + "; echo END$((2+3))\n");
    ASSERT_TRUE(waitForOutput(QStringLiteral("END5"), 60000));
    QString expected;
    for (int n = 1; n <= kLines; ++n) {
        expected += QStringLiteral("\r\n") + QString::number(n);
    }
    expected += QStringLiteral("\r\nEND5");
    EXPECT_TRUE(all().contains(expected));
    for (const QString& chunk : chunks) {
        EXPECT_LE(chunk.toUtf8().size(), app::kShellChunkBytes + 3);
    }
}

TEST_F(ShellProcessTest, StoppingAShellThatFloodsItsTerminalEndsItsOutput) {
    app::ShellProcess shell;
    startShell(shell);
    const pid_t pid = shell.pid();
    shell.write("yes FLOOD\n");
    ASSERT_TRUE(waitForOutput(QStringLiteral("FLOOD\r\nFLOOD\r\nFLOOD")));
    shell.stop();
    EXPECT_FALSE(shell.running());
    EXPECT_TRUE(goneAndReaped(pid));
    // What the reader had announced before the stop is not delivered after it.
    const std::size_t before = chunks.size();
    QCoreApplication::processEvents();
    QTest::qWait(50);
    EXPECT_EQ(chunks.size(), before);
}

TEST_F(ShellProcessTest, ProgramThatCannotRunIsNoShell) {
    QTemporaryDir dir;
    const QString notExecutable = dir.filePath(QStringLiteral("plain"));
    QFile file(notExecutable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    const QString notAProgram = dir.filePath(QStringLiteral("garbage"));
    QFile garbage(notAProgram);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(
        "\x7f"
        "ELF not really");
    garbage.close();
    garbage.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    for (const QString& program :
         {QStringLiteral("no-such-shell-anywhere"), QStringLiteral("/nonexistent/sh"),
          notExecutable, dir.path(), notAProgram}) {
        app::ShellProcess shell;
        QString error;
        EXPECT_FALSE(shell.start(program, &error)) << program.toStdString();
        EXPECT_FALSE(error.isEmpty()) << program.toStdString();
        EXPECT_FALSE(shell.running());
        shell.write("echo nobody hears this\n");  // dropped, no crash
    }
    // No child was left behind by the failed exec.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(ShellProcessTest, StoppingKillsAndReapsEvenAShellThatIgnoresItsHangup) {
    for (const char* setup : {"", "trap '' HUP TERM; "}) {
        app::ShellProcess shell;
        startShell(shell);
        const pid_t pid = shell.pid();
        // The shell keeps busy in itself, so only a kill ends it.
        shell.write(QByteArray(setup) + "echo READY$((1+1)); while :; do :; done\n");
        ASSERT_TRUE(waitForOutput(QStringLiteral("READY2"))) << setup;
        QSignalSpy finished(&shell, &app::ShellProcess::finished);
        shell.stop();
        EXPECT_FALSE(shell.running());
        EXPECT_TRUE(goneAndReaped(pid)) << setup;
        EXPECT_EQ(finished.size(), 0);
        chunks.clear();
    }
}

TEST_F(ShellProcessTest, StartingAgainEndsTheEarlierShell) {
    app::ShellProcess shell;
    startShell(shell);
    const pid_t first = shell.pid();
    startShell(shell);
    EXPECT_NE(shell.pid(), first);
    EXPECT_TRUE(goneAndReaped(first));
    const pid_t second = shell.pid();
    pid_t dropped = 0;
    {
        app::ShellProcess scoped;
        QString error;
        ASSERT_TRUE(scoped.start(QStringLiteral("/bin/sh"), &error));
        dropped = scoped.pid();
    }
    // Destroying the object ends its shell too.
    EXPECT_TRUE(goneAndReaped(dropped));
    shell.stop();
    EXPECT_TRUE(goneAndReaped(second));
}

TEST_F(ShellProcessTest, ShellThatExitsIsReapedAndReported) {
    app::ShellProcess shell;
    startShell(shell);
    const pid_t pid = shell.pid();
    QSignalSpy finished(&shell, &app::ShellProcess::finished);
    shell.write("exit\n");
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
    EXPECT_FALSE(shell.running());
    EXPECT_TRUE(goneAndReaped(pid));
    shell.write("echo too late\n");  // dropped, no crash
}

}  // namespace
