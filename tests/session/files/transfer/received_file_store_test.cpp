/*
 * Exercises the last step of receiving: moving a finished temporary file into its target folder
 * without replacing anything there. Names are tried in order, the plain one first and then with a
 * growing number in front, until one is free. The tests cover files, folders and dangling links
 * that already hold the name, many moves at once, and a move between file systems. On success the
 * result carries the new path and the temporary file is gone; on failure it carries the temporary
 * path and an error.
 */
#include "app/session/files/transfer/ReceivedFileStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>

#include "tests/session/files/transfer/transfer_fakes.h"
#include "tests/support/temp_home.h"

namespace {

using app::ReceivedFileStore;
using app::StoredFile;
using tmtest::readFile;
using tmtest::writeFile;

// A finished temporary file in a folder of its own, as the receiver leaves it.
QString tempFileIn(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    // The folder name comes from the content, so files with different bytes but the same name do
    // not collide before the move.
    const QString folder =
        dir.path() + QStringLiteral("/incoming-") + QString::number(qHash(bytes));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // returning QString.
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
}

// Attempt 0 is the name unchanged. Later numbers go in front, followed by a space, so the
// extension stays intact with no need to find where it starts.
TEST(ReceivedFileStore, CandidateNamesPutTheNumberInFront) {
    EXPECT_EQ(ReceivedFileStore::candidateName(QStringLiteral("report.pdf"), 0),
              QStringLiteral("report.pdf"));
    EXPECT_EQ(ReceivedFileStore::candidateName(QStringLiteral("report.pdf"), 1),
              QStringLiteral("1 report.pdf"));
    EXPECT_EQ(ReceivedFileStore::candidateName(QStringLiteral("报告"), 12),
              QStringLiteral("12 报告"));
}

// Attempts 0 and 1 meet "a.txt" and "1 a.txt", so the file ends up as "2 a.txt". Both old files
// are read again to show that they were not touched.
TEST(ReceivedFileStore, TakesTheFirstFreeNameAndLeavesExistingFilesAlone) {
    QTemporaryDir work;
    const QString target = work.path() + QStringLiteral("/target");
    QDir().mkpath(target);
    ASSERT_TRUE(writeFile(target + QStringLiteral("/a.txt"), "old a"));
    ASSERT_TRUE(writeFile(target + QStringLiteral("/1 a.txt"), "old 1 a"));
    const QString temp = tempFileIn(work, QStringLiteral("a.txt"), "new");

    const StoredFile stored = ReceivedFileStore::moveToDownloads(temp, target);

    ASSERT_TRUE(stored.ok) << stored.error.toStdString();
    EXPECT_EQ(stored.path, target + QStringLiteral("/2 a.txt"));
    EXPECT_EQ(readFile(stored.path), QByteArray("new"));
    EXPECT_EQ(readFile(target + QStringLiteral("/a.txt")), QByteArray("old a"));
    EXPECT_EQ(readFile(target + QStringLiteral("/1 a.txt")), QByteArray("old 1 a"));
    EXPECT_FALSE(QFileInfo::exists(temp));
}

TEST(ReceivedFileStore, NoKindOfExistingEntryIsReplaced) {
    QTemporaryDir work;
    const QString target = work.path() + QStringLiteral("/target");
    QDir().mkpath(target + QStringLiteral("/dir.txt"));
    // A link to nowhere: the name is taken although no file exists behind it.
    const QString elsewhere = work.path() + QStringLiteral("/elsewhere");
    // QFileInfo::exists() follows links and returns false for this one, so a check built on it
    // would take the name for free.
    ASSERT_TRUE(QFile::link(elsewhere, target + QStringLiteral("/link.txt")));

    // Using the name as content gives each round its own temporary folder. Both files have to move
    // on to the name with 1 in front.
    for (const QString name : {QStringLiteral("dir.txt"), QStringLiteral("link.txt")}) {
        const StoredFile stored =
            ReceivedFileStore::moveToDownloads(tempFileIn(work, name, name.toUtf8()), target);
        ASSERT_TRUE(stored.ok) << stored.error.toStdString();
        EXPECT_EQ(stored.path, target + QStringLiteral("/1 ") + name);
    }
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/dir.txt")).isDir());
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/link.txt")).isSymLink());
    // Had the move written through the link, a file would have appeared at its destination.
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
}

// Finding a free name and taking it must be a single step. If they were separate, two threads
// could both see "same.bin" free and one would overwrite the other.
TEST(ReceivedFileStore, FilesMovedAtTheSameTimeUnderOneNameAllKeepTheirBytes) {
    QTemporaryDir work;
    const QString target = work.path() + QStringLiteral("/target");
    QDir().mkpath(target);
    constexpr int kFiles = 64;
    QStringList temps;
    for (int i = 0; i < kFiles; ++i) {
        const QString folder = work.path() + QStringLiteral("/t%1").arg(i);
        QDir().mkpath(folder);
        temps << folder + QStringLiteral("/same.bin");
        // Each file holds its own number from 0 to 63, so a lost file is missed later by its
        // content.
        ASSERT_TRUE(writeFile(temps.last(), QByteArray::number(i)));
    }
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    // Atomic because pool threads increment it side by side.
    std::atomic<int> failures = 0;
    for (const QString& temp : temps) {
        pool.start([temp, target, &failures] {
            if (!ReceivedFileStore::moveToDownloads(temp, target).ok) {
                ++failures;
            }
        });
    }
    // The tasks refer to failures on this stack, and the folder is only complete once they have
    // ended.
    pool.waitForDone();

    EXPECT_EQ(failures.load(), 0);
    QSet<QByteArray> contents;
    for (const QString& name : QDir(target).entryList(QDir::Files)) {
        contents.insert(readFile(target + QLatin1Char('/') + name));
    }
    // A set drops duplicates, so 64 entries means that 64 different contents survived; an
    // overwritten file would leave fewer.
    EXPECT_EQ(contents.size(), kFiles);
}

// The missing target folder is not created. Since the received data exists only in the temporary
// file, that file must survive, and the path returned lets the caller tell the user where it is.
TEST(ReceivedFileStore, AMoveThatCannotHappenLeavesTheTemporaryFileAndSaysWhere) {
    QTemporaryDir work;
    const QString temp = tempFileIn(work, QStringLiteral("a.txt"), "kept");
    const StoredFile stored =
        ReceivedFileStore::moveToDownloads(temp, work.path() + QStringLiteral("/missing/folder"));
    EXPECT_FALSE(stored.ok);
    EXPECT_EQ(stored.path, temp);
    EXPECT_FALSE(stored.error.isEmpty());
    EXPECT_EQ(readFile(temp), QByteArray("kept"));
}

TEST(ReceivedFileStore, TheReceiveFolderIsMadeInTheDocumentsFolder) {
    const QString expected = tmtest::tempHome() + QStringLiteral("/Documents/telmora/");
    EXPECT_EQ(ReceivedFileStore::receiveFolderPath(), expected);
    // Removing the folder shows that receiveFolder() creates it. It also clears any earlier q.txt,
    // which would push the file below to "1 q.txt".
    QDir(expected).removeRecursively();
    EXPECT_EQ(ReceivedFileStore::receiveFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());

    QTemporaryDir work;
    // Without a target argument the move goes to the receive folder, whose path already ends in a
    // slash.
    const StoredFile stored =
        ReceivedFileStore::moveToDownloads(tempFileIn(work, QStringLiteral("q.txt"), "quick"));
    ASSERT_TRUE(stored.ok) << stored.error.toStdString();
    EXPECT_EQ(stored.path, expected + QStringLiteral("q.txt"));
}

// A rename cannot cross file systems, so the bytes have to be copied and the source deleted
// afterwards. The numbering has to hold on this route as well.
TEST(ReceivedFileStore, AcrossVolumesTheFileIsCopiedWithoutReplacingAnything) {
    QTemporaryDir work;
    QTemporaryDir otherVolume(QStringLiteral("/dev/shm/tm-store-XXXXXX"));
    // /dev/shm is usually a memory file system on Linux. Where it is missing, or shares a device
    // with the work folder, a plain rename would do and the test would prove nothing.
    if (!otherVolume.isValid() ||
        QStorageInfo(otherVolume.path()).device() == QStorageInfo(work.path()).device()) {
        GTEST_SKIP() << "no second file system to move across";
    }
    const QString target = work.path() + QStringLiteral("/target");
    QDir().mkpath(target);
    ASSERT_TRUE(writeFile(target + QStringLiteral("/a.txt"), "old"));
    const QByteArray bytes = tmtest::randomBytes(300'000, 5);
    // The temporary file lies on the other volume while the target is in the work folder.
    const QString temp = tempFileIn(otherVolume, QStringLiteral("a.txt"), bytes);

    const StoredFile stored = ReceivedFileStore::moveToDownloads(temp, target);

    ASSERT_TRUE(stored.ok) << stored.error.toStdString();
    EXPECT_EQ(stored.path, target + QStringLiteral("/1 a.txt"));
    EXPECT_EQ(readFile(stored.path), bytes);
    EXPECT_EQ(readFile(target + QStringLiteral("/a.txt")), QByteArray("old"));
    // The copy must not leave the source behind.
    EXPECT_FALSE(QFileInfo::exists(temp));
}

}  // namespace
