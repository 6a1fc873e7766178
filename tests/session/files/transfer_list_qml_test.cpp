// The transfer list offscreen over a real quick-send list: what each row shows as its record
// changes, and what its open buttons ask for. The panel sits where the control panel's transfer
// layer puts it, so the places written at the top of TransferListPanel.qml are checked too.
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QTest>

#include "app/session/files/QuickSendList.h"
#include "tests/core/ui/QmlComponentFixture.h"

namespace {

using app::Json;

// Shows a TransferListPanel in a 1280 by 740 window over a real QuickSendList, which the QML
// reaches through the context property quickSends. The tests append records with sent or received,
// change them by index through setProgress and setFailed, and read back which named parts of a row
// are visible. Clicks on the open buttons end in FakeOpener, which notes each request as a string
// and opens nothing. Rows can appear some time after the model changes, so row waits for one
// before its parts are read.
class FakeOpener : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void openWithSystem(const QString& path, bool folder) {
        opened << (folder ? QStringLiteral("folder:") + path : path);
    }
    QStringList opened;
};

class TransferListQml : public tmtest::QmlComponentFixture {
protected:
    // Both context properties must be set before load, because the QML binds model and opener to
    // those names while it is being created. A failed load ends in a fatal assertion here, which
    // keeps gtest from running the test body.
    void SetUp() override {
        QmlComponentFixture::SetUp();
        engine.rootContext()->setContextProperty("quickSends", &list);
        engine.rootContext()->setContextProperty("fakeOpener", &opener);
        ASSERT_TRUE(
            load("import QtQuick\nimport Telmora\n"
                 "Window {\n"
                 "    width: 1280; height: 740\n"
                 "    TransferListPanel {\n"
                 "        y: 86; width: parent.width\n"
                 "        model: quickSends; opener: fakeOpener\n"
                 "    }\n"
                 "}\n"));
    }

    int sent(const char* path) {
        return list.append(Json{{"to", ""}, {"path", path}, {"progress", 0.0}}, false);
    }
    // The peer path is the same for each received record, so a title equal to the argument can
    // only have come from "to".
    int received(const char* to) {
        return list.append(Json{{"to", to}, {"path", "/peer/x"}, {"progress", 0.0}}, true);
    }
    // Polls with the event loop running, for at most QTest's default five seconds, until an item
    // such as transferRow1 exists. A time-out gives null, so tests check the row before they use
    // it.
    QQuickItem* row(int i) {
        QQuickItem* found = nullptr;
        QTest::qWaitFor([&] {
            found = item(QStringLiteral("transferRow%1").arg(i).toUtf8().constData());
            return found != nullptr;
        });
        return found;
    }
    // The search starts at row i because names such as transferSeparator recur in each row.
    QQuickItem* part(int i, const char* name) {
        QQuickItem* r = row(i);
        return r ? childNamed(r, QString::fromUtf8(name)) : nullptr;
    }
    // The parts of row i that are shown, by name.
    QStringList shown(int i) {
        QStringList names;
        // The result keeps the order of this list, so expected lists must use it too. A part that
        // was not created counts the same as a hidden one.
        for (const char* name : {"transferProgress", "transferDone", "transferFailed",
                                 "openFolderButton", "openFileButton"}) {
            QQuickItem* p = part(i, name);
            if (p && p->isVisible()) {
                names << QString::fromUtf8(name);
            }
        }
        return names;
    }
    QString title(int i) {
        QQuickItem* t = part(i, "transferTitle");
        return t ? t->property("text").toString() : QString();
    }
    QPointF centreOf(QQuickItem* target) {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    }

    app::QuickSendList list;
    FakeOpener opener;
};

TEST_F(TransferListQml, ASentRowShowsItsProgressThenTransferDone) {
    EXPECT_EQ(item("transferListTitle")->property("text").toString(),
              QStringLiteral("文件传输列表"));
    sent("/home/me/docs/report.txt");
    ASSERT_NE(row(0), nullptr);
    EXPECT_EQ(title(0), QStringLiteral("report.txt"));
    EXPECT_EQ(shown(0), QStringList{"transferProgress"});

    list.setProgress(0, 0.5);
    EXPECT_DOUBLE_EQ(part(0, "transferProgress")->property("value").toDouble(), 0.5);
    list.setProgress(0, 1.0);
    EXPECT_EQ(shown(0), QStringList{"transferDone"});
    EXPECT_EQ(part(0, "transferDone")->property("text").toString(), QStringLiteral("传输完成"));
}

TEST_F(TransferListQml, AReceivedRowOffersBothButtonsAndTheyOpenTheFileAndItsFolder) {
    sent("/home/me/a.txt");
    received("/home/me/接收/1 report.txt");
    ASSERT_NE(row(1), nullptr);
    EXPECT_EQ(title(1), QStringLiteral("/home/me/接收/1 report.txt"));
    EXPECT_EQ(shown(1), QStringList{"transferProgress"});
    list.setProgress(1, 1.0);
    EXPECT_EQ(shown(1), (QStringList{"openFolderButton", "openFileButton"}));
    EXPECT_EQ(part(1, "openFolderButton")->property("text").toString(),
              QStringLiteral("打开文件夹"));
    EXPECT_EQ(part(1, "openFileButton")->property("text").toString(), QStringLiteral("打开文件"));

    // Where TransferListPanel.qml says they are: row 1's top is 126 + 73.
    const qreal top = 126 + 73;
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(1)->mapToScene(QPointF(0, 0)).y() == top; }))
        << row(1)->mapToScene(QPointF(0, 0)).y();
    EXPECT_EQ(row(1)->mapToScene(QPointF(0, 0)).x(), 0);
    // mapToScene gives window coordinates: with top at 199, both centres lie at y 251.
    EXPECT_EQ(centreOf(part(1, "openFolderButton")), QPointF(84, top + 52));
    EXPECT_EQ(centreOf(part(1, "openFileButton")), QPointF(216, top + 52));

    // The file button is clicked first, so the plain path must come before the one with the
    // "folder:" prefix. Comparing the whole list also shows that each click made just one request.
    click(part(1, "openFileButton"));
    click(part(1, "openFolderButton"));
    EXPECT_EQ(opener.opened,
              (QStringList{"/home/me/接收/1 report.txt", "folder:/home/me/接收/1 report.txt"}));
    // The sent row above never offered them.
    EXPECT_EQ(shown(0), QStringList{"transferProgress"});
}

TEST_F(TransferListQml, ABrokenTransferSaysSoAndSeparatorsStandOnlyBetweenRows) {
    sent("/home/me/a.txt");
    received("/home/me/接收/b.txt");
    // The row fails at 0.4, so the failed part has to replace a progress bar that was still
    // showing.
    list.setProgress(1, 0.4);
    list.setFailed(1);
    ASSERT_NE(row(1), nullptr);
    EXPECT_EQ(shown(1), QStringList{"transferFailed"});
    EXPECT_TRUE(part(0, "transferSeparator")->isVisible());
    EXPECT_FALSE(part(1, "transferSeparator")->isVisible());
    // A third row puts a separator under the second.
    sent("/home/me/c.txt");
    ASSERT_NE(row(2), nullptr);
    EXPECT_TRUE(part(1, "transferSeparator")->isVisible());
    EXPECT_FALSE(part(2, "transferSeparator")->isVisible());
}

}  // namespace

#include "transfer_list_qml_test.moc"
