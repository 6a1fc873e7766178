/*
 * Drives two running installations through their user interface and times one file on its way to
 * the host and back. The files and the host's permission are put in place before the programs
 * start; then the panes are brought to the right folders and each paste is measured by polling the
 * disk. The second direction copies what the first one left in the inbox, so the steps must keep
 * their order. A step that fails ends the run with a row that holds the reason.
 */
#include "bench/files/app_mode.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "bench/files/drawing_watch.h"
#include "tests/e2e/support/eventually.h"
#include "tests/e2e/support/file_fixtures.h"
#include "tests/e2e/support/file_manager_flows.h"
#include "tests/e2e/support/session_pair.h"

namespace filesbench {

namespace {

namespace file_manager = e2e::file_manager;

// The two raw literals join into one JSON object; the comma that separates their keys ends the
// first.
const QString kPermissions = QStringLiteral(
    R"({"serviceIsOpen":true,"allowScreen":true,"allowCamera":true,"allowMouseKeyboard":true,)"
    R"("allowFileExplorer":true})");
const QString kFileName = QStringLiteral("bench.bin");
const QString kListingAnswer = QStringLiteral("get responseRemoteDir");

// The controller's pane shows the host's listing of the row it taps, sorted by name.
bool openRemoteRow(e2e::SessionPair& pair, int row) {
    // The answers already in the output are counted before the tap, so that an older one is not
    // taken for this tap's: after two answers it waits for the third.
    const int answers = int(pair.controller().output().count(kListingAnswer));
    return file_manager::tapRow(pair.controller(), row) &&
           pair.controller().waitForOutput(kListingAnswer, 15000, answers + 1) &&
           file_manager::sortByName(pair.controller());
}

// The program's resident memory now, in kB (0 when it cannot be read).
uint64_t residentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const std::string text = status.readAll().toStdString();
    return bench::parseStatusKb(text, "VmRSS").value_or(0);
}

// Pastes the selection and measures until the file is in place: the receiving side moves it
// there only once every byte has arrived.
AppRow measurePaste(e2e::SessionPair& pair, const QString& direction, const QString& source,
                    const QString& arrived, e2e::AppInstance& receiver, const AppOptions& options) {
    AppRow row;
    row.direction = direction;
    row.bytes = options.bytes;
    QString error;
    auto sampler = bench::PairUsageSampler::start(pair, &error);
    if (!sampler) {
        row.error = error;
        return row;
    }
    const uint64_t rssBefore = residentKb(receiver.processId());
    uint64_t rssPeak = rssBefore;
    // Watching starts before the paste is clicked. On the early return below the destructor ends
    // the thread.
    DrawingWatch watch(pair.controllerDisplay().display().toStdString());
    QElapsedTimer timer;
    timer.start();
    if (!file_manager::paste(pair.controller())) {
        row.error = QStringLiteral("the paste could not be clicked");
        return row;
    }
    // A new QFileInfo for each poll reads the size afresh. A file that is not there yet has size
    // 0, so the wanted size must be above 0.
    const bool done = e2e::eventually([&] { return QFileInfo(arrived).size() == options.bytes; },
                                      options.timeoutSeconds * 1000);
    // Taken before the watch is joined and the files are hashed, so neither counts as transfer
    // time. A copy that timed out gets its seconds too.
    row.seconds = double(timer.nsecsElapsed()) / 1e9;
    row.longestStillMs = watch.stop();
    if (const auto usage = sampler->finish()) {
        row.usage = *usage;
    }
    if (!done) {
        row.error = QStringLiteral("the file did not arrive in time");
        return row;
    }
    // Equal size alone does not prove equal content, so both files are read in full.
    row.hashesMatch = e2e::fileSha256(source) == e2e::fileSha256(arrived);
    return row;
}

}  // namespace

std::vector<AppRow> runAppMode(const AppOptions& options) {
    std::vector<AppRow> rows;
    // Adds to the rows gathered so far: a failure on the way back keeps the first direction's
    // result.
    auto failed = [&](const QString& why) {
        AppRow row;
        row.direction = QStringLiteral("set-up");
        row.error = why;
        rows.push_back(row);
        return rows;
    };
    e2e::SessionPair pair(QStringLiteral("1280x740x24"));
    pair.setHostPreference(QStringLiteral("device_permission"), kPermissions);
    // Folders named so that they come first by name in both homes.
    const QString outbox = QDir(pair.controller().homePath()).filePath("a_outbox");
    const QString inbox = QDir(pair.host().homePath()).filePath("a_inbox");
    if (!e2e::writeRandomFile(QDir(outbox).filePath(kFileName), options.bytes, 7) ||
        !QDir().mkpath(inbox)) {
        return failed(QStringLiteral("the files could not be written"));
    }
    if (!pair.start() || !pair.connect()) {
        return failed(pair.lastError());
    }
    e2e::AppInstance& controller = pair.controller();
    // The controller's outbox file selected, the host's inbox shown.
    if (!file_manager::open(pair) || !file_manager::tapRow(controller, 0) ||
        !file_manager::longPressRow(controller, 0) || !file_manager::showSide(controller, false) ||
        !file_manager::sortByName(controller) || !openRemoteRow(pair, 0)) {
        return failed(QStringLiteral("the file manager could not be worked"));
    }
    rows.push_back(measurePaste(pair, QStringLiteral("controller -> host"),
                                QDir(outbox).filePath(kFileName), QDir(inbox).filePath(kFileName),
                                pair.host(), options));
    // Without a copy on the host there is nothing to send back. A copy with a wrong hash has no
    // error text and does not stop the run.
    if (!rows.back().error.isEmpty()) {
        return rows;
    }
    // Back: the host's copy selected in its pane, this device's outbox shown; the copy arrives
    // under the next free name.
    if (!file_manager::sortByName(controller) || !file_manager::longPressRow(controller, 0) ||
        !file_manager::showSide(controller, true)) {
        return failed(QStringLiteral("the file manager could not be worked"));
    }
    // The outbox still holds the original bench.bin, so the file to wait for is "1 bench.bin".
    // Waiting for the old name would succeed at once.
    rows.push_back(measurePaste(
        pair, QStringLiteral("host -> controller"), QDir(inbox).filePath(kFileName),
        QDir(outbox).filePath(QStringLiteral("1 ") + kFileName), pair.controller(), options));
    pair.controller().stop();
    pair.host().stop();
    return rows;
}

}  // namespace filesbench
