// The file dialog of the file selection channel, offscreen: what it looks like when it opens and
// what each way of closing it answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <optional>

#include "plugins/file_selector/file_selector_channel.h"
#include "plugins/file_selector/file_selector_plugin.h"
#include "telmora/messenger.h"

namespace {

// Drives the channel as a caller would: pick() sends the request, openDialog() finds the window it
// brings up, and answered() waits for the reply. Each test has its own messenger, so the channel
// is registered anew each time.
class FileSelectorTest : public ::testing::Test {
protected:
    FileSelectorTest() { fileselector::registerChannel(messenger, nullptr); }
    ~FileSelectorTest() override {
        // A dialog a test left open goes with it.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            delete widget;
        }
    }

    // Returns while the dialog is still open; the reply is put into answer once the dialog closes.
    void pick(const QString& title = QStringLiteral("选择要发送的文件")) {
        messenger.invokeMethod(kFileSelectorChannel, QStringLiteral("pickFile"),
                               QVariantMap{{QStringLiteral("title"), title}},
                               [this](const telmora::MethodResult& r) { answer = r; });
    }
    // Polls because the dialog may appear only after events have run. Gives null when none shows
    // up before the wait times out, so callers check the result. Hidden dialogs are passed over,
    // which keeps one that was just closed from being taken for the next.
    QFileDialog* openDialog() {
        QFileDialog* found = nullptr;
        QTest::qWaitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible() && widget->objectName() == "fileSelectorDialog") {
                    found = qobject_cast<QFileDialog*>(widget);
                }
            }
            return found != nullptr;
        });
        return found;
    }
    bool answered() {
        return QTest::qWaitFor([&] { return answer.has_value(); });
    }

    telmora::Messenger messenger;
    std::optional<telmora::MethodResult> answer;
    QTemporaryDir dir;
};

TEST_F(FileSelectorTest, ATypedAbsolutePathAndReturnPickThatFileWithoutReadingIt) {
    // Typed keys are ASCII (as a test's xdotool types them).
    const QString path = dir.filePath(QStringLiteral("report 1.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("twelve bytes");
    file.close();

    pick();
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选择要发送的文件"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameField, nullptr);
    // The keys below are sent to the focus widget, so typing before the name field has the focus
    // would go elsewhere or to no widget at all.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nameField->hasFocus(); }));
    EXPECT_FALSE(answer.has_value());

    // Keys go where the focus is, as a user's would.
    QTest::keyClicks(QApplication::focusWidget(), path);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(answered());
    ASSERT_TRUE(answer->ok());
    const QVariantMap picked = answer->value().toMap();
    EXPECT_EQ(picked.value("path").toString(), path);
    EXPECT_EQ(picked.value("name").toString(), QStringLiteral("report 1.txt"));
    // The text written above is 12 bytes long, and the size is reported with the pick.
    EXPECT_EQ(picked.value("size").toLongLong(), 12);
}

TEST_F(FileSelectorTest, AFileNamedInAnotherScriptIsPickedByItsFullPath) {
    const QString path = dir.filePath(QStringLiteral("报告 (2).txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    pick();
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameField, nullptr);
    // The path is set directly because simulated key clicks suit ASCII text only. Return is still
    // a real key press, so the dialog closes as it would for a user.
    nameField->setText(path);
    QTest::keyClick(nameField, Qt::Key_Return);
    ASSERT_TRUE(answered());
    const QVariantMap picked = answer->value().toMap();
    EXPECT_EQ(picked.value("path").toString(), path);
    EXPECT_EQ(picked.value("name").toString(), QStringLiteral("报告 (2).txt"));
    EXPECT_EQ(picked.value("size").toLongLong(), 0);
}

TEST_F(FileSelectorTest, CancellingAnswersNullAndTheNextPickOpensAFreshDialog) {
    pick();
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Cancelling is a success with a null value, not an error, so a caller has to test the value
    // as well as ok().
    dialog->reject();
    ASSERT_TRUE(answered());
    EXPECT_TRUE(answer->ok());
    EXPECT_TRUE(answer->value().isNull());

    // Without this reset answered() and the last check would see the reply to the first pick.
    answer.reset();
    pick(QStringLiteral("another title"));
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("another title"));
    EXPECT_FALSE(answer.has_value());
}

TEST_F(FileSelectorTest, ASecondPickWhileTheDialogIsOpenIsRefusedAndTheFirstStillAnswers) {
    pick();
    ASSERT_NE(openDialog(), nullptr);
    // Kept apart from answer, to show that the refusal reaches the second caller alone. The first
    // request stays pending until its own dialog is closed.
    std::optional<telmora::MethodResult> second;
    messenger.invokeMethod(kFileSelectorChannel, QStringLiteral("pickFile"), QVariantMap{},
                           [&](const telmora::MethodResult& r) { second = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.has_value(); }));
    EXPECT_FALSE(second->ok());
    EXPECT_EQ(second->error().code, QStringLiteral("busy"));
    EXPECT_FALSE(answer.has_value());

    openDialog()->reject();
    ASSERT_TRUE(answered());
    EXPECT_TRUE(answer->value().isNull());
}

TEST_F(FileSelectorTest, AnUnknownMethodIsNotImplemented) {
    // One letter more than the real method name; the reply has to say so instead of leaving the
    // caller waiting.
    messenger.invokeMethod(kFileSelectorChannel, QStringLiteral("pickFiles"), QVariant(),
                           [this](const telmora::MethodResult& r) { answer = r; });
    ASSERT_TRUE(answered());
    EXPECT_TRUE(answer->isNotImplemented());
}

}  // namespace

// A main of its own is needed because the environment has to be set before QApplication is built,
// and the widgets need that object during the tests. home is declared before app, so the directory
// is removed only after the application is gone.
int main(int argc, char** argv) {
    // The dialog keeps its state in the user's Qt settings: a throw-away home takes it.
    QTemporaryDir home;
    setenv("HOME", home.path().toUtf8().constData(), 1);
    setenv("XDG_RUNTIME_DIR", home.path().toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8().constData(), 1);
    // A platform chosen by the caller is kept, so the tests can also be run on a visible display.
    if (!getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
