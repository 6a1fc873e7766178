// The host program against a controlling side that is not ours: a scripted peer that speaks the
// protocol from its text over real signalling, a real coturn relay and real WebRTC. It announces
// files and then sends what a hostile peer would: chunk names that climb out of the folder,
// chunks that run past the file's end, channels whose labels no transfer made. Each must cost the
// peer its channel and leave nothing on the host's disk, and the host must go on serving (a
// well-formed file still arrives whole) and end cleanly when asked.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <limits>
#include <memory>

#include "tests/e2e/support/app_instance.h"
#include "tests/e2e/support/coturn_process.h"
#include "tests/e2e/support/dev_server_process.h"
#include "tests/e2e/support/eventually.h"
#include "tests/e2e/support/scripted_peer.h"
#include "tests/e2e/support/virtual_display.h"
#include "tests/support/qt_wait.h"

namespace {

using Json = e2e::ScriptedPeer::Json;

const QString kPhone = QStringLiteral("13800000000");
const QString kAccountPassword = QStringLiteral("secret-123");
const QString kOnline = QStringLiteral("SignalingState.ConnectionOpen");
const QString kPermissions = QStringLiteral(
    R"({"serviceIsOpen":true,"allowScreen":true,"allowCamera":true,"allowMouseKeyboard":true,)"
    R"("allowFileExplorer":true})");
// Every byte the hostile transfers carry holds this, so any trace of them on the host's disk is
// found by its content, wherever it went and whatever it was called.
const QByteArray kMarker = QByteArrayLiteral("HOSTILE-PEER-BYTES|");
constexpr qint64 kMessageSize = 16000;

// The channel label of a file the peer sends (keys in the protocol's order).
QString fileLabel(qint64 jobId, const QString& to, qint64 fileSize) {
    Json label = Json::object();
    label["jobId"] = jobId;
    label["path"] = "/scripted/source.bin";
    label["entryType"] = 4;
    label["to"] = to.toStdString();
    label["fileSize"] = fileSize;
    label["showHidden"] = false;
    label["isRemote"] = false;
    label["isQuickSendFile"] = false;
    return QString::fromStdString(label.dump());
}

QByteArray chunkHeader(const QString& filename, qint64 chunkStart, qint64 fileSize) {
    Json header = Json::object();
    header["version"] = 1;
    header["filename"] = filename.toStdString();
    header["messageSize"] = kMessageSize;
    header["chunkStart"] = chunkStart;
    header["fileSize"] = fileSize;
    header["meta"] = {{"type", "file"}};
    return QByteArray::fromStdString(header.dump()) + '\n';
}

QByteArray chunk(const QString& filename, qint64 chunkStart, qint64 fileSize,
                 const QByteArray& payload) {
    return chunkHeader(filename, chunkStart, fileSize) + payload;
}

QByteArray markedBytes(qint64 size) {
    QByteArray bytes;
    while (bytes.size() < size) {
        bytes += kMarker;
    }
    return bytes.left(size);
}

// Files under root holding the marker, and any entry named "x" (where "../x" would land).
QStringList tracesUnder(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.fileName() == QLatin1String("x")) {
            found << path;
            continue;
        }
        if (!info.isFile() || info.isSymLink() || info.size() > (64 << 20)) {
            continue;
        }
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(kMarker)) {
            found << path;
        }
    }
    return found;
}

QStringList filesUnder(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found << it.next();
    }
    return found;
}

// One hostile transfer: the label, the chunks sent first that the host must take and
// acknowledge, and the chunk it must refuse by closing the channel.
struct HostileFile {
    const char* what;
    QString label;
    std::vector<QByteArray> accepted;
    QByteArray refused;
};

class HostilePeer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(coturn.ok()) << coturn.output().toStdString();
        ASSERT_TRUE(display.ok()) << display.error().toStdString();
        server = std::make_unique<e2e::DevServerProcess>(
            QStringList{QStringLiteral("--account"),
                        QStringLiteral("%1:%2").arg(kPhone, kAccountPassword)} +
            coturn.devServerArguments());
        ASSERT_TRUE(server->ok());
        ASSERT_TRUE(hostTemp.isValid());
        host = std::make_unique<e2e::AppInstance>(display.display(), QStringLiteral("host"));
        server->configure(*host);
        // The host's temporary folder is one the test looks into.
        host->setEnvironment(QStringLiteral("TMPDIR"), hostTemp.path());
        host->setEnvironment(QStringLiteral("TELMORA_ICE_TRANSPORT_POLICY"),
                             QStringLiteral("relay"));
        ASSERT_TRUE(host->writePreferences(
            {{QStringLiteral("showPrivacyDialog"), QStringLiteral("\"false\"")},
             {QStringLiteral("device_permission"), permissions()}}));
        ASSERT_TRUE(host->start());
        // A loaded machine (sanitizers, other tests) can take this long to bring the app up.
        ASSERT_TRUE(host->waitForOutput(kOnline, 90000)) << host->output().toStdString();
        ASSERT_NO_FATAL_FAILURE(findHost());
        ASSERT_NO_FATAL_FAILURE(connectPeer());
    }

    virtual QString permissions() const { return kPermissions; }

    void findHost() {
        nlohmann::json bound;
        ASSERT_TRUE(e2e::eventually([&] {
            bound = server->hook("GET", QStringLiteral("/__test/signal/connections"))
                        .value_or(nlohmann::json());
            return bound.contains("bound") && bound["bound"].size() == 1;
        })) << bound.dump();
        hostId = QString::fromStdString(bound["bound"].begin().key());
        ASSERT_TRUE(e2e::eventually([&] {
            hostPassword = QString::fromStdString(server->reportedConnPwd(hostId.toStdString()));
            return !hostPassword.isEmpty();
        }));
    }

    void connectPeer() {
        peer = std::make_unique<e2e::ScriptedPeer>(
            e2e::ScriptedPeer::Server{server->host(), server->signalPort()});
        const std::string token = server->signIn(kPhone, kAccountPassword);
        ASSERT_FALSE(token.empty());
        ASSERT_TRUE(peer->registerDevice(token)) << peer->lastError().toStdString();
        ASSERT_TRUE(peer->openSignalling()) << peer->lastError().toStdString();
        ASSERT_TRUE(peer->connectTo(hostId, hostPassword))
            << peer->lastError().toStdString() << "\n"
            << host->output().right(4000).toStdString();
    }

    // What a controller does before it pastes files onto the host: checks that the host allows
    // file management and lists the host's home folder, whose path comes back.
    void openHostFiles() {
        ASSERT_TRUE(peer->sendCommand(QStringLiteral("system"), QStringLiteral("checkPermission"),
                                      Json{{"item", "allowFileExplorer"}}));
        ASSERT_TRUE(peer->sendCommand(QStringLiteral("file"), QStringLiteral("requestRemoteDir"),
                                      Json{{"path", ""}, {"showHidden", false}}));
        const auto listing = peer->waitForCommand(QStringLiteral("responseRemoteDir"));
        ASSERT_TRUE(listing && (*listing)["path"].is_string())
            << peer->lastError().toStdString() << host->output().right(3000).toStdString();
        hostHome = QString::fromStdString((*listing)["path"].get<std::string>());
        ASSERT_EQ(QFileInfo(hostHome).canonicalFilePath(),
                  QFileInfo(host->homePath()).canonicalFilePath());
    }

    // Sends the transfer; the refused chunk must close the channel, unacknowledged.
    void expectRefused(const HostileFile& file) {
        SCOPED_TRACE(file.what);
        const auto channel = peer->openChannel(file.label);
        ASSERT_TRUE(channel) << peer->lastError().toStdString();
        ASSERT_TRUE(peer->waitForState(*channel, QStringLiteral("open")))
            << peer->lastError().toStdString() << host->output().right(3000).toStdString();
        for (std::size_t i = 0; i < file.accepted.size(); ++i) {
            ASSERT_TRUE(peer->sendBinary(*channel, file.accepted[i]));
            ASSERT_TRUE(peer->waitForTexts(*channel, int(i) + 1))
                << peer->lastError().toStdString() << host->output().right(3000).toStdString();
        }
        ASSERT_TRUE(peer->sendBinary(*channel, file.refused));
        EXPECT_TRUE(peer->waitForState(*channel, QStringLiteral("closed")))
            << peer->lastError().toStdString() << host->output().right(3000).toStdString();
        EXPECT_EQ(peer->channel(*channel)->texts.size(), qsizetype(file.accepted.size()))
            << "the refused chunk was acknowledged: "
            << peer->channel(*channel)->texts.join(' ').toStdString();
        expectNoTraces();
        EXPECT_TRUE(host->running()) << host->faults().join('\n').toStdString();
    }

    // A channel the host must close on arrival, whatever comes on it.
    void expectChannelRefused(const char* what, const QString& label) {
        SCOPED_TRACE(what);
        const auto channel = peer->openChannel(label);
        ASSERT_TRUE(channel) << peer->lastError().toStdString();
        // Sent as soon as the channel opens, in case the host lets it stay open a moment.
        tmtest::waitUntil(
            [&] {
                const QString state = peer->channel(*channel)->state;
                return state == QLatin1String("open") || state == QLatin1String("closed");
            },
            30000);
        if (peer->channel(*channel)->state == QLatin1String("open")) {
            peer->sendBinary(*channel, chunk(QStringLiteral("x"), 0, 64, markedBytes(64)));
        }
        EXPECT_TRUE(peer->waitForState(*channel, QStringLiteral("closed")))
            << peer->lastError().toStdString() << host->output().right(3000).toStdString();
        EXPECT_TRUE(peer->channel(*channel)->texts.isEmpty())
            << peer->channel(*channel)->texts.join(' ').toStdString();
        expectNoTraces();
    }

    // Nothing of the hostile bytes anywhere the host writes: its home (receive folder included)
    // and its temporary folder. What is written before a refusal may take a moment to go.
    void expectNoTraces() {
        QStringList traces;
        const bool clean = tmtest::waitUntil(
            [&] {
                traces = tracesUnder(host->homePath()) + tracesUnder(hostTemp.path());
                return traces.isEmpty();
            },
            10000);
        EXPECT_TRUE(clean) << traces.join('\n').toStdString();
    }

    // A file the peer pastes into the host's home: it arrives whole, acknowledged chunk by chunk,
    // and the host reports it done.
    void expectWellFormedFileArrives(qint64 jobId) {
        ASSERT_FALSE(hostHome.isEmpty());
        QByteArray bytes;
        for (int i = 0; bytes.size() < 40000; ++i) {
            bytes += QByteArray::number(i * 7919) + ',';
        }
        bytes = bytes.left(40000);
        const QString name = QStringLiteral("good.bin");
        const QString to = hostHome + QStringLiteral("/") + name;
        const auto channel = peer->openChannel(fileLabel(jobId, to, bytes.size()));
        ASSERT_TRUE(channel);
        ASSERT_TRUE(peer->waitForState(*channel, QStringLiteral("open")));
        const int doneBefore = peer->commandCount(QStringLiteral("sendFileDone"));
        int chunks = 0;
        for (qint64 start = 0; start < bytes.size(); ++chunks) {
            const qint64 room = kMessageSize - chunkHeader(name, start, bytes.size()).size();
            ASSERT_TRUE(peer->sendBinary(*channel,
                                         chunk(name, start, bytes.size(), bytes.mid(start, room))));
            start += room;
        }
        ASSERT_TRUE(peer->waitForTexts(*channel, chunks)) << peer->lastError().toStdString();
        const Json last =
            Json::parse(peer->channel(*channel)->texts.last().toStdString(), nullptr, false);
        EXPECT_EQ(last.value("type", ""), "acknowledge");
        EXPECT_EQ(last.value("acknowledgeFile", false), true) << last.dump();
        const auto done = peer->waitForCommand(QStringLiteral("sendFileDone"), doneBefore);
        ASSERT_TRUE(done) << host->output().right(3000).toStdString();
        EXPECT_EQ(done->value("id", qint64(-1)), jobId);
        EXPECT_EQ(done->value("totalSize", qint64(-1)), bytes.size());
        QFile arrived(QDir(host->homePath()).filePath(name));
        ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
        EXPECT_TRUE(arrived.readAll() == bytes);
    }

    void expectHostAliveThenStopsCleanly() {
        expectNoTraces();
        EXPECT_TRUE(host->running()) << host->faults().join('\n').toStdString();
        peer.reset();
        EXPECT_TRUE(host->stop());
        EXPECT_TRUE(host->faults().isEmpty()) << host->faults().join('\n').toStdString();
        EXPECT_TRUE(filesUnder(hostTemp.path()).isEmpty())
            << filesUnder(hostTemp.path()).join('\n').toStdString();
    }

    e2e::CoturnProcess coturn;
    e2e::VirtualDisplay display{QStringLiteral("1280x720x24")};
    std::unique_ptr<e2e::DevServerProcess> server;
    QTemporaryDir hostTemp;
    std::unique_ptr<e2e::AppInstance> host;
    QString hostId;
    QString hostPassword;
    QString hostHome;  // as the host names it
    // Last: it goes before the host it talks to.
    std::unique_ptr<e2e::ScriptedPeer> peer;
};

TEST_F(HostilePeer, ChunkNamesThatLeaveTheFolderAreRefused) {
    ASSERT_NO_FATAL_FAILURE(openHostFiles());
    const QString to = hostHome + QStringLiteral("/ok.bin");
    const QByteArray half = markedBytes(8000);
    const std::vector<HostileFile> files = {
        {"the first chunk names ../x",
         fileLabel(1, to, 100),
         {},
         chunk(QStringLiteral("../x"), 0, 100, markedBytes(100))},
        {"a later chunk of the file names ../x",
         fileLabel(2, to, 16000),
         {chunk(QStringLiteral("ok.bin"), 0, 16000, half)},
         chunk(QStringLiteral("../x"), 8000, 16000, half)},
        {"a chunk names an absolute path",
         fileLabel(3, to, 100),
         {},
         chunk(hostTemp.path() + QStringLiteral("/x"), 0, 100, markedBytes(100))},
        {"a chunk names ..",
         fileLabel(4, to, 100),
         {},
         chunk(QStringLiteral(".."), 0, 100, markedBytes(100))},
    };
    for (const HostileFile& file : files) {
        ASSERT_NO_FATAL_FAILURE(expectRefused(file));
    }
    expectWellFormedFileArrives(10);
    expectHostAliveThenStopsCleanly();
}

TEST_F(HostilePeer, ChunksThatRunPastTheFileSizeAreRefused) {
    ASSERT_NO_FATAL_FAILURE(openHostFiles());
    const QString to = hostHome + QStringLiteral("/big.bin");
    const QString name = QStringLiteral("big.bin");
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    const std::vector<HostileFile> files = {
        {"the only chunk is longer than the file",
         fileLabel(1, to, 100),
         {},
         chunk(name, 0, 100, markedBytes(200))},
        {"a later chunk runs past the end",
         fileLabel(2, to, 12000),
         {chunk(name, 0, 12000, markedBytes(8000))},
         chunk(name, 8000, 12000, markedBytes(4001))},
        {"a chunk claims a larger file than the label",
         fileLabel(3, to, 100),
         {},
         chunk(name, 0, 1000000, markedBytes(200))},
        {"a chunk starts past the end",
         fileLabel(4, to, 100),
         {},
         chunk(name, 101, 100, markedBytes(10))},
        // Start plus length past what a 64-bit offset holds.
        {"a chunk's end overflows the offset",
         fileLabel(5, to, kMax),
         {},
         chunk(name, kMax - 10, kMax, markedBytes(100))},
    };
    for (const HostileFile& file : files) {
        ASSERT_NO_FATAL_FAILURE(expectRefused(file));
    }
    expectWellFormedFileArrives(11);
    expectHostAliveThenStopsCleanly();
}

TEST_F(HostilePeer, ChannelsNoTransferMadeAreRefused) {
    ASSERT_NO_FATAL_FAILURE(openHostFiles());
    expectChannelRefused("a label that is no announcement", QStringLiteral("hello"));
    expectChannelRefused("an announcement without job, path or destination",
                         QStringLiteral(R"({"fileSize":64})"));
    expectChannelRefused("a destination that climbs out",
                         fileLabel(1, hostHome + QStringLiteral("/../x"), 64));
    expectChannelRefused("a relative destination", fileLabel(2, QStringLiteral("x"), 64));
    expectChannelRefused("a destination in no folder", fileLabel(3, QStringLiteral("/"), 64));
    expectWellFormedFileArrives(12);
    expectHostAliveThenStopsCleanly();
}

// A host whose user does not allow file management asked for no file at all.
class HostilePeerWithoutFiles : public HostilePeer {
protected:
    QString permissions() const override {
        return QStringLiteral(R"({"serviceIsOpen":true,"allowFileExplorer":false})");
    }
};

TEST_F(HostilePeerWithoutFiles, EveryFileChannelIsRefused) {
    expectChannelRefused("a well-formed paste",
                         fileLabel(1, host->homePath() + QStringLiteral("/x"), 64));
    Json quick = Json::object();
    quick["jobId"] = 0;
    quick["path"] = "/scripted/x";
    quick["entryType"] = 4;
    quick["to"] = "";
    quick["fileSize"] = 64;
    quick["showHidden"] = true;
    quick["isRemote"] = false;
    quick["isQuickSendFile"] = true;
    expectChannelRefused("a well-formed quick send", QString::fromStdString(quick.dump()));
    expectHostAliveThenStopsCleanly();
}

}  // namespace
