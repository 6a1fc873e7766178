// The devserver program itself: a data folder it cannot use ends it at once with the reason and a
// failure status, before it listens.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(DevServerProgram, AnUnusableDataFolderEndsItWithTheReasonAndStatusOne) {
    QTemporaryDir scratch;
    const QString plainFile = scratch.filePath(QStringLiteral("plain"));
    QFile file(plainFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A folder whose database file is not a database.
    const QString garbled = scratch.filePath(QStringLiteral("garbled"));
    ASSERT_TRUE(QDir().mkpath(garbled));
    QFile database(garbled + QStringLiteral("/devserver.sqlite"));
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.write(QByteArray(4096, 'x'));
    database.close();
    for (const QString& dataDir : {plainFile, plainFile + QStringLiteral("/data"), garbled}) {
        QProcess program;
        program.start(
            QStringLiteral(TM_DEVSERVER_PATH),
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--signal-port"),
             QStringLiteral("0"), QStringLiteral("--data-dir"), dataDir});
        ASSERT_TRUE(program.waitForFinished(20000))
            << "still running with " << dataDir.toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "crashed";
        EXPECT_EQ(program.exitCode(), 1);
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(errors.startsWith(QStringLiteral("devserver: cannot use ") + dataDir))
            << errors.toStdString();
        EXPECT_FALSE(program.readAllStandardOutput().contains("listening on"));
    }
}

}  // namespace
