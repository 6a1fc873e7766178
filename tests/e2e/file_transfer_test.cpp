// Files between two installations over a real session: the controller's file manager copies
// files both ways (whole, to the byte), deletes with its confirmation and creates a folder, and
// a quick send lands in the receiving side's receive folder, from where "打开文件" hands it to the
// desktop's opener (a stand-in first on PATH).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <map>

#include "tests/e2e/support/control_panel_flows.h"
#include "tests/e2e/support/eventually.h"
#include "tests/e2e/support/file_fixtures.h"
#include "tests/e2e/support/file_manager_flows.h"
#include "tests/e2e/support/two_installation_session.h"

namespace {

using e2e::eventually;
namespace file_manager = e2e::file_manager;

const QString kScreen = QStringLiteral("1280x740x24");
const QString kPermissions = QStringLiteral(
    R"({"serviceIsOpen":true,"allowScreen":true,"allowCamera":true,"allowMouseKeyboard":true,)"
    R"("allowFileExplorer":true})");

// Names and sizes of files, and the hashes of what was written.
using FileSet = std::map<QString, qint64>;

class FileTransfer : public e2e::TwoInstallationSession {
protected:
    FileTransfer() : TwoInstallationSession(kScreen, kPermissions) {}

    // Writes the files into folder, each with bytes of its own.
    static void writeFiles(const QString& folder, const FileSet& files) {
        quint32 seed = 1;
        for (const auto& [name, size] : files) {
            ASSERT_TRUE(e2e::writeRandomFile(QDir(folder).filePath(name), size, seed++))
                << name.toStdString();
        }
    }

    // Waits until every file of the set is in folder with the bytes of its source.
    static bool arrivedWhole(const QString& from, const QString& to, const QStringList& names,
                             int timeoutMs = 90000) {
        return eventually(
            [&] {
                for (const QString& name : names) {
                    const auto source = e2e::fileSha256(QDir(from).filePath(name));
                    const auto copy = e2e::fileSha256(QDir(to).filePath(name));
                    if (!source || !copy || *source != *copy) {
                        return false;
                    }
                }
                return true;
            },
            timeoutMs);
    }

    // Opens a row of the host's pane and waits for the host's listing of it, shown by name.
    void openRemoteRow(int row, const QString& path) {
        const QString answer = QStringLiteral("get responseRemoteDir");
        const int answers = int(controller().output().count(answer));
        ASSERT_TRUE(file_manager::tapRow(controller(), row));
        ASSERT_TRUE(host().waitForOutput(path, 10000)) << diagnostics();
        ASSERT_TRUE(controller().waitForOutput(answer, 10000, answers + 1));
        ASSERT_TRUE(file_manager::sortByName(controller()));
    }
    // Shows the host's pane and its listing by name.
    void showRemoteSide() {
        const QString answer = QStringLiteral("get responseRemoteDir");
        const int answers = int(controller().output().count(answer));
        ASSERT_TRUE(file_manager::showSide(controller(), false));
        // A refresh after a transfer may still be on its way.
        controller().waitForOutput(answer, 3000, answers + 1);
        ASSERT_TRUE(file_manager::sortByName(controller()));
    }
};

TEST_F(FileTransfer, TheFileManagerCopiesBothWaysWholeDeletesWithConfirmationAndCreatesAFolder) {
    // Sorted by name, folders first: the rows below are fixed by these names.
    const QString outbox = QDir(controller().homePath()).filePath("a_outbox");
    const QString inbox = QDir(host().homePath()).filePath("a_inbox");
    const QString hostFiles = QDir(host().homePath()).filePath("b_from host");
    // A file that fills its first chunk exactly, one byte less and one byte more; an empty file;
    // a multi-chunk file with a name of spaces and Chinese.
    const qint64 onePayload = e2e::onePayloadFileSize(QStringLiteral("c one 块.bin"));
    const FileSet outgoing = {
        {QStringLiteral("a big 文件.bin"), 3 * 1024 * 1024 + 7},
        {QStringLiteral("b empty.txt"), 0},
        {QStringLiteral("c one 块.bin"), onePayload},
        {QStringLiteral("d less 块.bin"),
         e2e::onePayloadFileSize(QStringLiteral("d less 块.bin")) - 1},
        {QStringLiteral("e more 块.bin"),
         e2e::onePayloadFileSize(QStringLiteral("e more 块.bin")) + 1},
    };
    ASSERT_EQ(e2e::firstChunkPayload(QStringLiteral("c one 块.bin"), onePayload), onePayload);
    writeFiles(outbox, outgoing);
    ASSERT_TRUE(QDir().mkpath(inbox));
    writeFiles(hostFiles, {{QStringLiteral("a 报告 two.bin"), 2 * 1024 * 1024 + 3},
                           {QStringLiteral("b delete me.txt"), 100}});
    startSession();
    ASSERT_TRUE(file_manager::open(pair)) << diagnostics();

    // This device's files to the host: open the outbox, select all five (a long press starts the
    // selection, taps add to it), show the host's inbox and paste.
    ASSERT_TRUE(file_manager::tapRow(controller(), 0));
    ASSERT_TRUE(controller().waitForOutput(outbox, 10000)) << diagnostics();
    ASSERT_TRUE(file_manager::longPressRow(controller(), 0));
    for (int row = 1; row < 5; ++row) {
        ASSERT_TRUE(file_manager::tapRow(controller(), row));
    }
    ASSERT_TRUE(file_manager::showSide(controller(), false));
    ASSERT_TRUE(file_manager::sortByName(controller()));
    openRemoteRow(0, inbox);
    ASSERT_TRUE(file_manager::paste(controller()));
    QStringList outgoingNames;
    for (const auto& entry : outgoing) {
        outgoingNames << entry.first;
    }
    EXPECT_TRUE(arrivedWhole(outbox, inbox, outgoingNames)) << diagnostics();
    EXPECT_EQ(QDir(inbox).entryList(QDir::Files | QDir::Hidden).size(), 5)
        << QDir(inbox).entryList(QDir::AllEntries | QDir::Hidden).join(", ").toStdString();

    // The host's file to this device: up to the host's home, into its folder, select the first
    // file, show this device's outbox and paste.
    const QString answer = QStringLiteral("get responseRemoteDir");
    const int answers = int(controller().output().count(answer));
    ASSERT_TRUE(file_manager::goUp(controller()));
    ASSERT_TRUE(controller().waitForOutput(answer, 10000, answers + 1));
    ASSERT_TRUE(file_manager::sortByName(controller()));
    openRemoteRow(1, hostFiles);
    ASSERT_TRUE(file_manager::longPressRow(controller(), 0));
    ASSERT_TRUE(file_manager::showSide(controller(), true));
    ASSERT_TRUE(file_manager::paste(controller()));
    EXPECT_TRUE(arrivedWhole(hostFiles, outbox, {QStringLiteral("a 报告 two.bin")}))
        << diagnostics();

    // A host file deleted from the row's menu, after "Ok".
    const QString doomed = QDir(hostFiles).filePath("b delete me.txt");
    showRemoteSide();
    ASSERT_TRUE(file_manager::rowMenu(controller(), 1, 0));
    ASSERT_TRUE(controller().waitForOutput(QStringLiteral("确定删除文件?"), 5000)) << diagnostics();
    EXPECT_TRUE(QFile::exists(doomed)) << "deleted before the answer";
    ASSERT_TRUE(file_manager::confirmDelete(controller()));
    EXPECT_TRUE(eventually([&] { return !QFile::exists(doomed); }, 10000)) << diagnostics();
    EXPECT_TRUE(QFile::exists(QDir(hostFiles).filePath("a 报告 two.bin")));

    // A folder made in this device's outbox, then one of its files deleted: the new folder
    // comes first, then "a big", "a 报告", "b empty.txt".
    ASSERT_TRUE(file_manager::showSide(controller(), true));
    ASSERT_TRUE(file_manager::createFolder(controller(), QStringLiteral("new folder")));
    EXPECT_TRUE(
        eventually([&] { return QFileInfo(QDir(outbox).filePath("new folder")).isDir(); }, 10000))
        << diagnostics();
    const QString emptyFile = QDir(outbox).filePath("b empty.txt");
    ASSERT_TRUE(file_manager::rowMenu(controller(), 3, 0));
    ASSERT_TRUE(file_manager::confirmDelete(controller()));
    EXPECT_TRUE(eventually([&] { return !QFile::exists(emptyFile); }, 10000)) << diagnostics();
    EXPECT_TRUE(QFile::exists(QDir(outbox).filePath("a big 文件.bin")));

    expectBothAliveThenStopCleanly();
}

TEST_F(FileTransfer, AQuickSendLandsInTheReceiveFolderAndOpensWithTheDesktopsOpener) {
    // The host's opener is a stand-in that writes down what it was given.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString openerLog = bin.filePath("opened.txt");
    ASSERT_TRUE(e2e::writeStandInOpener(bin.path(), openerLog));
    host().setEnvironment(QStringLiteral("PATH"),
                          bin.path() + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    const QString picked = QDir(controller().homePath()).filePath("quick report.bin");
    writeFiles(controller().homePath(), {{QStringLiteral("quick report.bin"), 1024 * 1024 + 5}});
    startSession();

    ASSERT_TRUE(file_manager::quickSend(pair, picked)) << diagnostics();
    const QString receiveFolder = QDir(host().homePath()).filePath("Documents/telmora");
    ASSERT_TRUE(arrivedWhole(controller().homePath(), receiveFolder, {"quick report.bin"}))
        << diagnostics();

    // The host's transfer list opened by itself; its row offers the file to the opener.
    ASSERT_TRUE(e2e::control_panel::showMenu(host(), false));
    ASSERT_TRUE(eventually(
        [&] {
            file_manager::openReceived(host(), 0, false);
            return QFile::exists(openerLog);
        },
        20000))
        << diagnostics();
    QFile log(openerLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList arguments = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(arguments.isEmpty());
    EXPECT_EQ(QUrl(arguments.first()).toLocalFile(),
              QDir(receiveFolder).filePath("quick report.bin"));

    expectBothAliveThenStopCleanly();
}

}  // namespace
