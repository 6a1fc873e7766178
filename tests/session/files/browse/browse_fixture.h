// A throw-away folder tree and the file system service over it, for the tests of the browsing
// parts.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <utility>
#include <vector>

#include "app/session/files/browse/FileSystemService.h"

namespace tmtest {

class BrowseFolderTest : public ::testing::Test {
protected:
    QThreadPool pool;
    std::vector<std::pair<QString, QString>> snacks;
    app::FileSystemService files{pool, [this](const QString& title, const QString& text) {
                                     snacks.emplace_back(title, text);
                                 }};
    QTemporaryDir dir;

    ~BrowseFolderTest() override { pool.waitForDone(); }

    QString at(const QString& name) const { return dir.filePath(name); }

    // A file with that content, last modified at the given second.
    void writeFile(const QString& name, const QByteArray& content, qint64 modified = 1600000000) {
        QFile file(at(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.flush();  // a later flush would stamp the file with the time of the write
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(modified),
                                     QFileDevice::FileModificationTime));
    }
    void makeFolder(const QString& name) { ASSERT_TRUE(QDir(dir.path()).mkdir(name)); }
    void makeLink(const QString& target, const QString& name) {
        ASSERT_TRUE(QFile::link(target, at(name)));
    }
};

}  // namespace tmtest
