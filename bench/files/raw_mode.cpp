/*
 * Measures a bare data channel between two connections inside this process, one stream per window.
 * Each stream gets its own messenger, media service and connected pair, so no channel is carried
 * over to the next. Media events drive the work: a watch learns the peer's channel and both states
 * from them, and the transfer is fed the same events while it exists. The channel must be open on
 * both ends before the transfer starts, and its result is taken before the channel closes.
 */
#include "bench/files/raw_mode.h"

#include <unistd.h>

#include <QFile>
#include <optional>

#include "bench/loopback/loopback_pair.h"
#include "bench/video/process_stats.h"
#include "plugins/media/media_channel.h"
#include "plugins/media/media_service.h"

namespace filesbench {

namespace {

namespace method = app::media::method;
namespace event = app::media::event;

using loopback::callAndWait;
using loopback::LoopbackPair;
using loopback::runUntil;

// Applies to each wait of the set-up and of the closing on its own, not to their sum.
constexpr int kSetupMs = 30000;

// Resets the process's peak resident size to what it holds now, so that each stream's peak is
// its own. False where the kernel does not offer it.
bool resetPeakMemory() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to this file asks Linux to reset the peak resident size of the process.
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// Follows one channel of each end through the media events: the peer's announcement of its end
// and the states of both.
struct ChannelWatch {
    ChannelEnd own;
    QString label;
    ChannelEnd theirs;
    QString ownState;
    QString theirState;

    void handle(const QString& name, const QVariantMap& payload, const QString& peer) {
        const QString connection = payload.value("peerConnectionId").toString();
        const QString channel = payload.value("dataChannelId").toString();
        // The label ties the announcement to the channel made here, as the peer's end is not known
        // before it. The state branch below can match that end only after this.
        if (name == event::dataChannel && connection == peer &&
            payload.value("label").toString() == label) {
            theirs = {connection, channel};
        } else if (name == event::dataChannelState) {
            const QString state = payload.value("state").toString();
            if (connection == own.peerConnectionId && channel == own.dataChannelId) {
                ownState = state;
            } else if (connection == theirs.peerConnectionId && channel == theirs.dataChannelId) {
                theirState = state;
            }
        }
    }
};

// Runs one stream from connecting to closing. A failure before the transfer returns a row with
// just the window and the error; later ones keep what was measured.
RawRow runOne(const RawOptions& options, int window) {
    RawRow row;
    row.window = window;
    auto failed = [&row](const QString& error) {
        row.transfer.error = error;
        return row;
    };
    telmora::Messenger messenger;
    mediaplugin::MediaService service(&messenger, nullptr);
    std::optional<WindowTransfer> transfer;
    ChannelWatch watch;
    {
        // Declared after the watch and the transfer, the pair is destroyed before them, so its
        // handler does not outlive what it captures.
        LoopbackPair pair(messenger);
        QObject::connect(&pair, &LoopbackPair::mediaEvent, &pair,
                         [&](const QString& name, const QVariantMap& payload) {
                             watch.handle(name, payload, pair.second());
                             // There is no transfer while the connection is set up, nor after the
                             // reset below, and events then go to the watch alone.
                             if (transfer) {
                                 transfer->handleEvent(name, payload);
                             }
                         });
        if (QString error = pair.connectBoth(kSetupMs); !error.isEmpty()) {
            return failed(error);
        }
        // A file's own channel on the connection that is up, as a transfer opens one.
        watch.label =
            QStringLiteral("{\"jobId\":1,\"path\":\"/bench.bin\",\"window\":%1}").arg(window);
        const telmora::MethodResult created =
            callAndWait(messenger, method::createDataChannel,
                        {{"peerConnectionId", pair.first()},
                         {"label", watch.label},
                         {"options", QVariantMap{{"ordered", true},
                                                 {"maxRetransmits", -1},
                                                 {"maxPacketLifeTime", -1},
                                                 {"negotiated", false},
                                                 {"protocol", "sctp"}}}});
        if (!created.ok()) {
            return failed(created.error().message);
        }
        watch.own = {pair.first(), created.value().toMap().value("dataChannelId").toString()};
        // Both ends are waited for, as the receiving end has to be known and open before it is
        // handed to the transfer.
        if (!runUntil([&] { return watch.ownState == "open" && watch.theirState == "open"; },
                      kSetupMs)) {
            return failed(QStringLiteral("the channel did not open on both ends"));
        }

        transfer.emplace(messenger, watch.own, watch.theirs,
                         TransferSettings{options.bytes, window, 16000});
        // The peak is reset right before sampling, so that memory used for connecting or by an
        // earlier window is left out.
        const bool peakReset = resetPeakMemory();
        bench::ProcessSampler sampler(getpid());
        sampler.begin();
        transfer->start();
        // The outcome of the wait is not needed here: finished() is asked again below, after the
        // sampler has stopped.
        runUntil([&] { return transfer->finished(); }, options.timeoutSeconds * 1000);
        const std::optional<bench::ProcessUsage> usage = sampler.end();
        row.transfer = transfer->result();
        if (!transfer->finished()) {
            // Replaces the error in the result taken just before, so the reversed order would lose
            // this text.
            row.transfer.error = QStringLiteral("not done within %1 s").arg(options.timeoutSeconds);
        }
        // The events of the closing channel no longer reach the transfer.
        transfer.reset();
        if (usage) {
            row.cpuPercent = usage->cpuPercent;
            // If the peak could not be reset it may stem from an earlier stream, so 0 is reported
            // instead.
            row.peakMemoryKb = peakReset ? usage->peakMemoryKb : 0;
        }

        // The sender's end closes the channel once the file is through; both ends see it go.
        const telmora::MethodResult closed =
            callAndWait(messenger, method::closeDataChannel,
                        {{"peerConnectionId", watch.own.peerConnectionId},
                         {"dataChannelId", watch.own.dataChannelId}});
        // Trouble with closing is only a warning: the stream has been measured by then and its row
        // stands.
        if (!closed.ok()) {
            qWarning("closing the channel: %s", qPrintable(closed.error().message));
        } else if (!runUntil(
                       [&] { return watch.ownState == "closed" && watch.theirState == "closed"; },
                       kSetupMs)) {
            qWarning("the channel did not close on both ends");
        }
    }
    return row;
}

}  // namespace

// The streams run one after the other, and the rows keep the order of the windows. A failed stream
// still gives its row, so there are as many rows as windows.
std::vector<RawRow> runRawMode(const RawOptions& options) {
    std::vector<RawRow> rows;
    for (const int window : options.windows) {
        rows.push_back(runOne(options, window));
    }
    return rows;
}

}  // namespace filesbench
