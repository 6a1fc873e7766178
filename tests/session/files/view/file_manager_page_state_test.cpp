// The file manager page's state over a real transfer manager on a throw-away folder: the
// selection and its mode, the card, and the delete flows with scripted answers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>
#include <deque>

#include "app/core/logging/AppLog.h"
#include "app/session/files/view/FileManagerPageState.h"
#include "tests/session/files/browse/browse_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_wait.h"

namespace {

using app::FileEntry;
using app::FileManagerPageState;
using app::Json;
using app::SelectMode;
using namespace std::chrono_literals;

// Runs a FileManagerPageState over a real FileTransferManager, without any QML, through selecting,
// deleting, pasting, browsing and the card. The fixture plays the peer by recording each command
// and, if peerAnswers is set, completing the wait after a removal. It also plays the dialog,
// settling each question at once from a queue of answers. Before it answers, it stores an Asked
// with the state at that moment, which lets a test prove the order of questions, removals and
// waits. Local listings come from the disk, remote ones are applied by showRemote.
struct Asked {
    QString title;
    QString text;
    // The job list's wait was over when the question came, and how many removals had gone out.
    bool waitPending;
    int removalsSent;
};

class PageStateTest : public tmtest::BrowseFolderTest {
protected:
    std::vector<std::pair<QString, Json>> commands;
    std::vector<QString> startedTo;
    // Declared before manager, which is built with it, so it outlives the manager.
    app::TransferIdCounter ids;
    std::unique_ptr<app::FileTransferManager> manager;
    // Declared after manager, so it is destroyed first, while the manager it was given still
    // exists.
    std::unique_ptr<FileManagerPageState> state;
    // Answers given in turn, at once, to each question: 1 yes, 0 no, -1 none.
    std::deque<int> answers;
    std::vector<Asked> asked;
    // The peer answers a removal with its success.
    bool peerAnswers = false;

    void SetUp() override {
        manager = std::make_unique<app::FileTransferManager>(
            app::FileTransferManagerLinks{
                .panes = {.sendFileCommand =
                              [this](const QString& cmd, const Json& data) {
                                  // Recorded before any reply is arranged, so count already
                                  // includes the command being sent.
                                  commands.emplace_back(cmd, data);
                                  if (cmd == "removeFile" && peerAnswers) {
                                      // The reply comes from the event loop, after the sending
                                      // call has returned, and well within the 40 ms time-out.
                                      // With the manager as context, the timer is dropped if the
                                      // manager goes first.
                                      QTimer::singleShot(5, manager.get(), [this] {
                                          manager->jobs()->replyWaiter().complete(Json::object());
                                      });
                                  }
                              },
                          .startFileJob = [this](qint64, QString, int, QString to, qint64,
                                                 bool) { startedTo.push_back(to); }},
                .peerFileFacts = [] { return app::PeerFileFacts{}; },
                .resetDelay = 0ms,
                .replyTimeout = 40ms},
            files, ids);
        state = std::make_unique<FileManagerPageState>();
        state->setManager(manager.get());
        QObject::connect(
            state.get(), &FileManagerPageState::confirmationRequested,
            [this](const QString& title, const QString& text) {
                // The snapshot must be taken before settleConfirmation, since the answer can let
                // the delete flow go on and change both values.
                asked.push_back(
                    {title, text, manager->jobs()->replyWaiter().isPending(), count("removeFile")});
                // An empty queue answers no, so a question the test did not expect deletes
                // nothing.
                const int answer = answers.empty() ? 0 : answers.front();
                if (!answers.empty()) {
                    answers.pop_front();
                }
                state->settleConfirmation(answer);
            });
    }

    app::FilePaneController& local() { return *manager->localPane(); }
    app::FilePaneController& remote() { return *manager->remotePane(); }

    int count(const char* cmd) const {
        return int(std::count_if(commands.begin(), commands.end(),
                                 [cmd](const auto& sent) { return sent.first == cmd; }));
    }
    // Waits for the listing, so rows and entries can be looked up right after the call.
    void openLocal() { tmtest::await(local().openDirectory(dir.path())); }
    // The peer's folder /srv with these files (type 4) and folders (type 2).
    void showRemote(const std::vector<std::pair<const char*, int>>& names) {
        Json entries = Json::array();
        for (const auto& [name, type] : names) {
            entries.push_back({{"name", name},
                               {"path", std::string("/srv/") + name},
                               {"entry_type", type},
                               {"modified_time", 1},
                               {"size", 10}});
        }
        // A fatal failure here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(
            remote().applyRemoteListing({{"path", "/srv"}, {"id", 0}, {"entries", entries}}));
    }
    // The pointer leads into the pane's current listing, so tests copy the entry before they start
    // anything that reloads the pane. Null means the name is not listed.
    const FileEntry* localEntry(const QString& name) {
        for (const FileEntry& entry : local().listing().entries) {
            if (entry.name == name) {
                return &entry;
            }
        }
        return nullptr;
    }
    // A row is an index into the current listing, so it has to be looked up again after a reload.
    // An unknown name fails the test and gives -1.
    int localRow(const QString& name) {
        const auto& entries = local().listing().entries;
        for (int i = 0; i < entries.size(); ++i) {
            if (entries[i].name == name) {
                return i;
            }
        }
        ADD_FAILURE() << "no row " << name.toStdString();
        return -1;
    }
    QStringList titles() const {
        QStringList all;
        for (const Asked& one : asked) {
            all.append(one.title);
        }
        return all;
    }
};

TEST_F(PageStateTest, ThreeRemoteFilesAreAskedForOneAfterTheOtherEachAfterItsWait) {
    tmtest::LogCapture log(app::AppLog::logger());
    showRemote({{"a", 4}, {"b", 4}, {"c", 4}});
    state->chooseSide(false);
    answers = {1, 1, 1};
    peerAnswers = true;
    tmtest::await(state->deleteSelection(&remote(), false, remote().listing().entries));
    ASSERT_EQ(asked.size(), 3u);
    // For "b", i is 1: one removal has gone out and its wait is over. A flow that asked for all
    // files first, or did not wait for the reply, would break one of the two checks.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(asked[i].title, "确定删除文件?");
        EXPECT_EQ(asked[i].text, QStringLiteral("/srv/") + QChar('a' + i));
        EXPECT_FALSE(asked[i].waitPending) << i;
        EXPECT_EQ(asked[i].removalsSent, i);
    }
    EXPECT_EQ(count("removeFile"), 3);
    EXPECT_EQ(log.count(spdlog::level::err, "remove error"), 0u);
    // The pane is asked for again at the end.
    EXPECT_EQ(commands.back().first, "requestRemoteDir");

    // Unanswered by the peer, each wait ends in its time-out.
    asked.clear();
    peerAnswers = false;
    // Two answers meet three questions: "a" gets yes, "b" gets no and "c" gets the default no. So
    // only one more removal goes out, 3 + 1 = 4, and only that one can time out.
    answers = {1, 0};
    tmtest::await(state->deleteSelection(&remote(), false, remote().listing().entries));
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(count("removeFile"), 4);
    EXPECT_EQ(log.count(spdlog::level::err, "remove error: Time out"), 1u);
}

TEST_F(PageStateTest, AnEmptyLocalFolderIsAskedForByItsName) {
    makeFolder("empty");
    openLocal();
    answers = {1};
    tmtest::await(state->deleteSelection(&local(), true, {*localEntry("empty")}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "确定删除该空文件夹?");
    // An empty folder is asked for by its bare name, unlike the files above, whose full path is
    // shown.
    EXPECT_EQ(asked[0].text, "empty");
    EXPECT_FALSE(QFileInfo::exists(at("empty")));
    // The entry is gone from the listing too, so the pane was reloaded after the removal.
    EXPECT_EQ(localEntry("empty"), nullptr);
}

TEST_F(PageStateTest, AFolderWithFilesAsksForEachAndGoesAfterItsLastOne) {
    struct Case {
        std::deque<int> answers;
        QStringList left;  // what stays of the folder; nothing when it is gone
        bool folderGone;
    };
    // The answers go to "one" and then "two". With {1, 0} "one" is deleted and "two" stays, and so
    // does the folder, which goes only when both get a yes. An answer of -1 keeps the file just as
    // 0 does.
    const Case cases[] = {
        {{1, 1}, {}, true},
        {{1, 0}, {"two"}, false},
        {{0, 1}, {"one"}, false},
        {{-1, -1}, {"one", "two"}, false},
    };
    for (const Case& c : cases) {
        asked.clear();
        makeFolder("full");
        writeFile("full/one", "1");
        writeFile("full/two", "2");
        openLocal();
        answers = c.answers;
        tmtest::await(state->deleteSelection(&local(), true, {*localEntry("full")}));
        // Both questions come in each case, so a refusal of the first file does not end the flow.
        EXPECT_EQ(titles(), (QStringList{"文件夹非空 (1/2)", "文件夹非空 (2/2)"}));
        for (const Asked& one : asked) {
            // The file's own name follows the folder path, so only the start of the text is
            // compared.
            EXPECT_TRUE(one.text.startsWith("确定删除该文件夹下的文件?\n\n\n" + at("full/")))
                << one.text.toStdString();
        }
        EXPECT_EQ(QFileInfo::exists(at("full")), !c.folderGone);
        if (!c.folderGone) {
            EXPECT_EQ(QDir(at("full")).entryList(QDir::Files), c.left);
            // Clears what was refused, so that the next case starts from a fresh folder.
            QDir(at("full")).removeRecursively();
        }
    }
}

TEST_F(PageStateTest, ASelectionOfTheOtherPaneDeletesNothing) {
    tmtest::LogCapture log(app::AppLog::logger());
    writeFile("keep", "1");
    openLocal();
    answers = {1};
    // The flag false says that the entries belong to the peer, while the pane is the local one.
    // The mismatch must stop the flow before any question: the queued yes would otherwise let the
    // file go.
    tmtest::await(state->deleteSelection(&local(), false, {*localEntry("keep")}));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(QFileInfo::exists(at("keep")));
    EXPECT_EQ(log.count(spdlog::level::warn, "Failed to removeFile, wrong files"), 1u);
}

TEST_F(PageStateTest, APeersFolderIsDeletedOnlyAsAnEmptyFolder) {
    showRemote({{"dir", 2}});
    answers = {1};
    tmtest::await(state->deleteEntry(&remote(), remote().listing().entries[0]));
    EXPECT_EQ(titles(), QStringList{"确定删除该空文件夹?"});
    // A single command also shows that no removeFile was sent for the folder.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].first, "removeAllEmptyDirs");
    // Comparing the whole dump shows that the path is the only field sent.
    EXPECT_EQ(commands[0].second.dump(), R"({"path":"/srv/dir"})");
}

TEST_F(PageStateTest, APageThatGoesWhileItAsksDeletesNothing) {
    writeFile("keep", "1");
    openLocal();
    // A page of its own, because the fixture answers each question of state at once. Here nobody
    // answers, so the question is still open when the page is destroyed.
    auto page = std::make_unique<FileManagerPageState>();
    page->setManager(manager.get());
    QSignalSpy asking(page.get(), &FileManagerPageState::confirmationRequested);
    page->rowMenu(localRow("keep"), "delete");
    ASSERT_EQ(asking.size(), 1);
    page.reset();
    // Lets work that was queued by the destruction run before the file is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(at("keep")));
}

TEST_F(PageStateTest, CheckBoxesOnlyForALocalSelectionInTheLocalPane) {
    EXPECT_FALSE(state->checkBoxesShown());
    state->toggleSelectMode(true);
    EXPECT_EQ(state->selectMode(), SelectMode::Local);
    EXPECT_TRUE(state->checkBoxesShown());
    // The mode stays Local after the switch; only the check boxes go, because the other pane is
    // shown.
    state->switchPane();
    EXPECT_FALSE(state->checkBoxesShown());
    // A toggle first ends the mode that is active, whichever side it names: Local becomes None
    // here, and only the next call starts Remote.
    state->toggleSelectMode(false);
    EXPECT_EQ(state->selectMode(), SelectMode::None);
    state->toggleSelectMode(false);
    EXPECT_EQ(state->selectMode(), SelectMode::Remote);
    EXPECT_FALSE(state->checkBoxesShown());
    EXPECT_FALSE(state->showLocal());
}

TEST_F(PageStateTest, ALongPressStartsTheSelectionWithItsEntryAndTapsThenPickOrOpen) {
    makeFolder("sub");
    writeFile("a", "1");
    writeFile(".hidden", "1");
    // Hidden entries must be listed, or localRow would find no ".hidden" to press.
    tmtest::await(local().toggleHidden());
    openLocal();
    // A long press on a hidden entry starts no selection. This comes first, while the mode is
    // still None.
    state->longPressRow(localRow(".hidden"));
    EXPECT_EQ(state->selectMode(), SelectMode::None);
    state->longPressRow(localRow("a"));
    EXPECT_EQ(state->selectMode(), SelectMode::Local);
    EXPECT_TRUE(state->rowSelected(localRow("a")));
    // With check boxes a tap picks, also a folder.
    state->tapRow(localRow("sub"));
    // The long press picked "a" and the tap added "sub". Tapping "a" again drops it, which leaves
    // one.
    EXPECT_EQ(local().selection()->count(), 2);
    state->tapRow(localRow("a"));
    EXPECT_EQ(local().selection()->count(), 1);
    // checkRow sets the state instead of flipping it, so the second call with true changes nothing
    // and the count stays at two.
    state->checkRow(localRow("a"), true);
    state->checkRow(localRow("a"), true);
    EXPECT_EQ(local().selection()->count(), 2);
    // A selection made in the peer's pane: its first entry by a long press, then taps open.
    state->closeCard();
    EXPECT_TRUE(local().selection()->isEmpty());
    showRemote({{"f", 4}, {"d", 2}});
    state->chooseSide(false);
    state->longPressRow(0);
    EXPECT_EQ(state->selectMode(), SelectMode::Remote);
    EXPECT_EQ(remote().selection()->count(), 1);
    EXPECT_FALSE(state->checkBoxesShown());
    // Drops the earlier commands, so that the one counted below is the tap's.
    commands.clear();
    state->tapRow(1);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].first, "requestRemoteDir");
    // The tap opened the folder and left the selection as it was.
    EXPECT_EQ(remote().selection()->count(), 1);
}

TEST_F(PageStateTest, SwitchingPanesOffersThePasteAndBackTheSelection) {
    writeFile("a", "1");
    writeFile("b", "2");
    openLocal();
    // Gives the peer's pane the path /srv, which the pasted files get as their target folder.
    showRemote({});
    state->toggleSelectMode(true);
    state->tapRow(localRow("a"));
    state->tapRow(localRow("b"));
    EXPECT_EQ(state->cardTitle(), "已选择");
    EXPECT_EQ(state->cardSubtitle(), "2 项 [本地]");
    EXPECT_TRUE(state->cardDeleteEnabled());
    // The selection stays in the local pane, so seen from the other pane the card offers to paste
    // it.
    state->switchPane();
    EXPECT_EQ(state->cardKind(), FileManagerPageState::CardPaste);
    EXPECT_EQ(state->cardTitle(), "粘贴");
    state->switchPane();
    EXPECT_EQ(state->cardTitle(), "已选择");
    // Back to the peer's pane, since paste copies into the pane that is shown.
    state->switchPane();
    state->paste();
    EXPECT_EQ(startedTo, (std::vector<QString>{"/srv/a", "/srv/b"}));
    EXPECT_TRUE(local().selection()->isEmpty());
    EXPECT_EQ(state->selectMode(), SelectMode::None);
    // The paste's jobs now fill the card.
    EXPECT_EQ(state->cardTitle(), "准备中");
}

TEST_F(PageStateTest, TheCardFollowsTheJobsAndItsCloseClearsThem) {
    QSignalSpy changes(state.get(), &FileManagerPageState::cardChanged);
    EXPECT_EQ(state->cardKind(), FileManagerPageState::CardNone);
    FileEntry file;
    file.size = 3;
    const qint64 id = manager->jobs()->addJob(file);
    EXPECT_EQ(state->cardTitle(), "准备中");
    EXPECT_EQ(state->cardSubtitle(), "速度:  0.00 B/秒");
    // 2048 bytes a second divided by 1024 gives the 2.00 KB shown below.
    manager->jobs()->tryUpdateJobProgress(
        {{"id", id}, {"file_num", 0}, {"speed", 2048.0}, {"finished_size", 1}});
    EXPECT_EQ(state->cardSubtitle(), "速度:  2.00 KB/秒");
    manager->jobs()->markJobDone({{"id", id}, {"file_num", 0}});
    EXPECT_EQ(state->cardTitle(), "操作成功!");
    const qint64 failed = manager->jobs()->addJob(file);
    manager->jobs()->markJobFailed(failed);
    EXPECT_EQ(state->cardTitle(), "传输失败");
    state->closeCard();
    EXPECT_EQ(manager->jobs()->count(), 0);
    EXPECT_EQ(state->cardKind(), FileManagerPageState::CardNone);
    // Six steps, six signals: two jobs added, one progress report, one job done, one failed and
    // the close.
    EXPECT_EQ(changes.size(), 6);
}

TEST_F(PageStateTest, AStreamOfSpeedReportsRefreshesTheCardAtAReadableRate) {
    FileEntry file;
    file.size = 1 << 20;
    const qint64 id = manager->jobs()->addJob(file);
    const auto report = [&](double speed) {
        manager->jobs()->tryUpdateJobProgress(
            {{"id", id}, {"file_num", 0}, {"speed", speed}, {"finished_size", 1}});
    };
    // Created after addJob, so the change made by the new job is not counted.
    QSignalSpy changes(state.get(), &FileManagerPageState::cardChanged);
    report(1024.0);
    EXPECT_EQ(state->cardSubtitle(), "速度:  1.00 KB/秒");  // the first at once
    // The loop never returns to the event loop, so no timer can fire between the reports. All 49
    // are held back, and the count stays at the one signal from the first report.
    for (int step = 2; step <= 50; ++step) {
        report(1024.0 * step);
    }
    EXPECT_EQ(changes.size(), 1);
    // The latest speed follows when the interval ends.
    ASSERT_TRUE(changes.wait(2000));
    EXPECT_EQ(state->cardSubtitle(), "速度:  50.00 KB/秒");
    EXPECT_EQ(changes.size(), 2);
    // A change of state is never held back.
    report(1024.0 * 60);
    // The report of 60 KB falls into a new interval and is held, while the finished job signals at
    // once. Together they add one signal, from 2 to 3.
    manager->jobs()->markJobDone({{"id", id}, {"file_num", 0}});
    EXPECT_EQ(state->cardTitle(), "操作成功!");
    EXPECT_EQ(changes.size(), 3);
    // Gives a refresh still held back time to fire. Neither the title nor the count may change, so
    // the finished job must have made it needless.
    QTest::qWait(400);
    EXPECT_EQ(state->cardTitle(), "操作成功!");
    EXPECT_EQ(changes.size(), 3);
}

TEST_F(PageStateTest, SelectionsInBothPanesAreReset) {
    tmtest::LogCapture log(app::AppLog::logger());
    writeFile("a", "1");
    openLocal();
    showRemote({{"f", 4}});
    // Filled directly, since this puts entries into both panes at once.
    local().selection()->add(local().listing().entries[0]);
    remote().selection()->add(remote().listing().entries[0]);
    // Reading the selection is what finds the conflict: the call clears both sides and returns
    // null.
    EXPECT_EQ(state->activeSelection(), nullptr);
    EXPECT_TRUE(local().selection()->isEmpty());
    EXPECT_TRUE(remote().selection()->isEmpty());
    // Asks for at least one warning, as the state may be read more than once while it is reset.
    EXPECT_GE(log.count(spdlog::level::warn, "Wrong SelectedItems state, reset"), 1u);
}

TEST_F(PageStateTest, ARowStaysSelectedAcrossARefresh) {
    writeFile("a", "1", 1600000000);
    openLocal();
    state->toggleSelectMode(true);
    state->tapRow(localRow("a"));
    // Both the size and the time change, so the row can stay selected only if neither is used to
    // recognise the entry.
    writeFile("a", "12345", 1650000000);
    tmtest::await(local().refreshPane());
    EXPECT_EQ(local().listing().entries[localRow("a")].size, 5);
    EXPECT_TRUE(state->rowSelected(localRow("a")));
    // The tap must match the new entry with the one picked earlier; otherwise it would add a
    // second instead of clearing the selection.
    state->tapRow(localRow("a"));
    EXPECT_TRUE(local().selection()->isEmpty());
}

TEST_F(PageStateTest, TheListingThePathBarAndTheFooterFollowTheShownPane) {
    makeFolder("sub");
    writeFile("sub/x", "1");
    // Makes the test folder the pane's home, so the path bar is empty there, shows only "sub" one
    // level down, and openHome comes back to it.
    local().setLocation({dir.path(), false, false});
    openLocal();
    EXPECT_EQ(state->entries().size(), 1);
    EXPECT_EQ(state->footerText(), QStringLiteral("目录：%1，共: 1 个").arg(dir.path()));
    EXPECT_TRUE(state->breadcrumbSegments().isEmpty());
    state->tapRow(localRow("sub"));
    ASSERT_TRUE(tmtest::waitUntil([&] { return local().listing().path == at("sub"); }));
    EXPECT_EQ(state->breadcrumbSegments(), QStringList{"sub"});
    EXPECT_EQ(state->footerText(), QStringLiteral("目录：%1，共: 1 个").arg(at("sub")));
    // A tap on a file opens nothing.
    state->tapRow(0);
    // Lets an opening that the tap might have started run before the path is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(local().listing().path, at("sub"));
    state->openHome();
    ASSERT_TRUE(tmtest::waitUntil([&] { return local().listing().path == dir.path(); }));
    // The peer's pane has had no listing in this test, so the footer shows an empty path and a
    // count of 0.
    state->chooseSide(false);
    EXPECT_TRUE(state->entries().isEmpty());
    EXPECT_EQ(state->footerText(), QStringLiteral("目录：，共: 0 个"));
}

TEST_F(PageStateTest, AFolderIsMadeOnlyInThisDevicesPane) {
    openLocal();
    tmtest::await(state->createFolderTask("made"));
    EXPECT_TRUE(QFileInfo(at("made")).isDir());
    EXPECT_NE(localEntry("made"), nullptr);
    // An empty name makes nothing, so "made" stays the only entry.
    tmtest::await(state->createFolderTask(""));
    EXPECT_EQ(local().listing().count(), 1);
    showRemote({});
    state->chooseSide(false);
    tmtest::await(state->createFolderTask("made2"));
    EXPECT_FALSE(QFileInfo::exists(at("made2")));
    // Checks this device's own /srv, where the folder would land if the peer's path were used on
    // the local disk.
    EXPECT_FALSE(QFileInfo::exists("/srv/made2"));
}

}  // namespace
