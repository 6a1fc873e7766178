// The file manager page over a real transfer manager on a throw-away folder, clicked at the places
// its layout promises for a 1280 x 740 page.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "app/session/files/browse/FileSystemService.h"
#include "app/session/files/browse/FileTransferManager.h"
#include "tests/core/ui/QmlComponentFixture.h"
#include "tests/support/qt_wait.h"
#include "tests/support/temp_home.h"

namespace {

using app::Json;
using tmtest::waitUntil;
using namespace std::chrono_literals;

// Clicks through a FileManagerPage at fixed window coordinates and checks the pane's listing, the
// disk and the texts on screen. No peer answers: commands to it are noted by name only and file
// jobs are dropped, so a remote listing has to be applied by hand. Each test calls open first,
// which loads the page, lets the panes settle and then shows the temporary folder. Rows are found
// by walking childItems, depth first, since a list's rows hang in the visual tree and need not be
// QObject children of it.
QQuickItem* visualChild(QQuickItem* under, const QString& name) {
    for (QQuickItem* child : under->childItems()) {
        if (child->objectName() == name) {
            return child;
        }
        if (QQuickItem* found = visualChild(child, name)) {
            return found;
        }
    }
    return nullptr;
}

class FileManagerPageQmlTest : public tmtest::QmlComponentFixture {
protected:
    // The order of these members matters: files takes pool, and manager takes files, ids and a
    // callback that writes to sent. Each must be built before its user and destroyed after it.
    QThreadPool pool;
    app::FileSystemService files{pool, [](const QString&, const QString&) {}};
    app::TransferIdCounter ids;
    std::vector<QString> sent;
    app::FileTransferManager manager{
        app::FileTransferManagerLinks{
            .panes = {
                .sendFileCommand = [this](const QString& cmd, const Json&) { sent.push_back(cmd); },
                .startFileJob = [](qint64, QString, int, QString, qint64, bool) {}},
            .peerFileFacts = [] { return app::PeerFileFacts{}; },
            .resetDelay = 0ms,
            .replyTimeout = 40ms},
        files, ids};
    QTemporaryDir dir{tmtest::tempHome() + "/fm-XXXXXX"};

    // The window goes first, while the manager its QML is bound to still exists. Waiting for the
    // pool then lets running file work end before the members are destroyed.
    ~FileManagerPageQmlTest() override {
        window.reset();
        pool.waitForDone();
    }

    QString at(const QString& name) const { return dir.filePath(name); }

    // The page, once both panes have settled at their home folders, showing the test folder.
    bool open() {
        // The name must be in the context before load, because the page binds its manager to it on
        // creation.
        engine.rootContext()->setContextProperty("testManager", &manager);
        if (!load(R"(
import QtQuick
import Telmora
Window {
    width: 1280
    height: 740
    FileManagerPage {
        anchors.fill: parent
        manager: testManager
    }
}
)")) {
            return false;
        }
        // The reset runs asynchronously and touches both panes: the local one lists the home
        // folder and the peer is asked for its folder once. Opening the test folder before that is
        // over could let a late reset replace it.
        if (!waitUntil([this] {
                return manager.localPane()->listing().path == tmtest::tempHome() &&
                       std::count(sent.begin(), sent.end(), "requestRemoteDir") == 1;
            })) {
            ADD_FAILURE() << "the panes were not reset";
            return false;
        }
        manager.localPane()->openDirectory(dir.path());
        return waitUntil([this] { return manager.localPane()->listing().path == dir.path(); });
    }

    // The page fills the window, so window coordinates are also page coordinates.
    void clickAt(int x, int y) {
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    }
    QString footer() const { return item("listFooter")->property("text").toString(); }
    // The rows the list has made so far.
    int madeRows() const {
        // Counts rows that exist, visible or not. The name check skips other children of the
        // list's content item.
        int rows = 0;
        for (QQuickItem* child :
             item("fileList")->property("contentItem").value<QQuickItem*>()->childItems()) {
            rows += child->objectName() == QLatin1String("fileRow") ? 1 : 0;
        }
        return rows;
    }
    // The title of the row whose top edge is at y in the window.
    QString rowTitleAt(int y) const {
        // Rows are 64 high and the first starts at 104, so 104 means row 0 and 168 means row 1.
        // Positions are rounded before the comparison, and the result is empty when no visible row
        // starts at y.
        for (QQuickItem* row :
             item("fileList")->property("contentItem").value<QQuickItem*>()->childItems()) {
            if (row->objectName() == QLatin1String("fileRow") && row->isVisible() &&
                qRound(row->mapToScene({0, 0}).y()) == y) {
                QQuickItem* title = visualChild(row, "rowTitle");
                return title ? title->property("text").toString() : QString();
            }
        }
        return {};
    }
};

TEST_F(FileManagerPageQmlTest, RowsShowTheFolderAndATapOnAFolderOpensIt) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement.
    QFile(at("sub/inner.txt")).open(QIODevice::WriteOnly);
    QFile(at("a.txt")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitUntil([this] { return madeRows() == 2; }));
    EXPECT_EQ(footer(), QStringLiteral("目录：%1，共: 2 个").arg(dir.path()));
    EXPECT_EQ(rowTitleAt(104), "sub");
    EXPECT_EQ(rowTitleAt(168), "a.txt");
    // The path bar shows the folder below the home folder.
    const QString shown = QDir(tmtest::tempHome()).relativeFilePath(dir.path());
    // The temporary folder lies directly in the home folder, so its relative path is a single
    // segment.
    EXPECT_EQ(item("crumbSegment")->property("text").toString(), shown);

    // 136 is the middle of the first row, which spans 104 to 168.
    clickAt(300, 136);
    ASSERT_TRUE(waitUntil([this] { return manager.localPane()->listing().path == at("sub"); }));
    ASSERT_TRUE(waitUntil([this] { return footer().endsWith("，共: 1 个"); }));
    EXPECT_EQ(rowTitleAt(104), "inner.txt");
    // Back at (1160, 80).
    clickAt(1160, 80);
    ASSERT_TRUE(waitUntil([this] { return manager.localPane()->listing().path == dir.path(); }));
}

TEST_F(FileManagerPageQmlTest, TheCreateFolderDialogMakesFoldersUntilItIsClosed) {
    ASSERT_TRUE(open());
    clickAt(1204, 28);
    QQuickItem* name = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        name = item("createFolderName");
        return name && name->isVisible();
    }));
    // Sets the text directly, so the test does not depend on keyboard focus.
    name->setProperty("text", "made");
    clickAt(784, 438);
    ASSERT_TRUE(waitUntil([this] { return footer().endsWith("，共: 1 个"); }));
    EXPECT_TRUE(QFileInfo(at("made")).isDir());
    // Still open: a tap outside does not close it, "取消" does.
    EXPECT_TRUE(name->isVisible());
    clickAt(100, 600);
    // That something does not happen cannot be polled for, so a fixed wait gives a wrong close
    // time to show.
    QTest::qWait(50);
    EXPECT_TRUE(name->isVisible());
    clickAt(692, 438);
    ASSERT_TRUE(waitUntil([&] { return !name->isVisible(); }));
    // The peer's pane offers no folder to make.
    clickAt(144, 28);
    ASSERT_TRUE(waitUntil([this] { return !item("createFolderButton")->isVisible(); }));
}

TEST_F(FileManagerPageQmlTest, ARowsMenuDeletesAfterTheDialogsOk) {
    QFile(at("gone.txt")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitUntil([this] { return madeRows() == 1; }));
    // The same row middle as above, but at its right end, where the menu opens.
    clickAt(1248, 136);
    // Gives the menu time to open, or the next click could miss its entry.
    QTest::qWait(300);
    clickAt(1200, 168 + 24);
    QQuickItem* text = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        text = item("deleteConfirmText");
        return text && text->isVisible();
    }));
    EXPECT_EQ(text->property("text").toString(), at("gone.txt"));
    QTest::qWait(300);
    clickAt(784, 438);
    ASSERT_TRUE(waitUntil([this] { return !QFileInfo::exists(at("gone.txt")); }));
    ASSERT_TRUE(waitUntil([this] { return footer().endsWith("，共: 0 个"); }));
}

TEST_F(FileManagerPageQmlTest, AListingOf5000EntriesMakesOnlyAScreenfulOfRows) {
    ASSERT_TRUE(open());
    Json entries = Json::array();
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "file" + std::to_string(i);
        entries.push_back({{"name", name},
                           {"path", "/srv/" + name},
                           {"entry_type", 4},
                           {"modified_time", 1},
                           {"size", i}});
    }
    // Applied directly, in the place of a reply from the peer.
    ASSERT_TRUE(manager.remotePane()->applyRemoteListing(
        {{"path", "/srv"}, {"id", 0}, {"entries", entries}}));
    clickAt(144, 28);
    ASSERT_TRUE(
        waitUntil([this] { return footer() == QStringLiteral("目录：/srv，共: 5000 个"); }));
    EXPECT_EQ(item("fileList")->property("count").toInt(), 5000);
    QTest::qWait(50);
    // 548 px of rows 64 high, with the list's cache above and below.
    EXPECT_GT(madeRows(), 5);
    // 548 / 64 is about 8.6, so roughly ten rows fill the view. The bounds leave room for the
    // cache yet stay far below 5000.
    EXPECT_LT(madeRows(), 40);
    EXPECT_EQ(rowTitleAt(104), "file0");
}

}  // namespace
