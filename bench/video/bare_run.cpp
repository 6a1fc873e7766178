/*
 * Measures one run of the bare pipeline as a single sequence in which each step relies on those
 * before it: two virtual displays, the pattern clock on the sending one, pipeline texts taken from
 * the media plug-in, then the receiving process and after it the sending one. Usage sampling and
 * the measurement start only when the pattern can be read on the receiving display. A step that
 * fails returns at once through a lambda that fills *error; displays and processes are locals, so
 * they are destroyed on every path.
 */
#include "bench/video/bare_run.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcessEnvironment>

#include "bench/video/bare_pipeline.h"
#include "bench/video/glass_to_glass_meter.h"
#include "bench/video/x_screen_grabber.h"
#include "plugins/media/pipeline_descriptions.h"
#include "tests/e2e/support/display_program.h"
#include "tests/e2e/support/virtual_display.h"
#include "tests/e2e/support/watched_process.h"

namespace bench {

namespace {

// gst-launch-1.0 stops its pipeline and exits with 0 on an interrupt.
const e2e::WatchedProcess::Ending kGstLaunchEnding{SIGINT, false, 10000};

// A UDP port on loopback that nothing holds now (the receiver binds it a moment later).
int freeUdpPort() {
    // Binds to port 0, so that the kernel picks a free port, and reads the choice back. A failure
    // gives 0, which barePipeline() refuses, as it takes only 1 to 65535.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// The process inherits this program's environment except for DISPLAY, replaced so that each end
// works on its own virtual screen. It has to be set before start() to reach the process.
bool startGstLaunch(e2e::WatchedProcess& process, const QString& description,
                    const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    process.process().setProcessEnvironment(environment);
    return process.start(QStringLiteral("gst-launch-1.0"), gstLaunchArguments(description));
}

}  // namespace

std::optional<BareRun> runBarePipeline(const BareRunSetup& setup, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<BareRun> {
        *error = why;
        return std::nullopt;
    };
    // The same displays as a session's: the sender's at the capture's size, the receiver's as
    // the controller's.
    e2e::VirtualDisplay senderDisplay(
        QStringLiteral("%1x%2x24").arg(setup.width).arg(setup.height));
    e2e::VirtualDisplay receiverDisplay;
    if (!senderDisplay.ok() || !receiverDisplay.ok()) {
        return fail(QStringLiteral("Xvfb did not start"));
    }
    e2e::DisplayProgram clock(setup.patternClockPath,
                              {QStringLiteral("--geometry"), setup.clockGeometry},
                              senderDisplay.display());
    if (!clock.running()) {
        return fail(QStringLiteral("tm_pattern_clock did not start"));
    }

    const mediaplugin::VideoFormat format{setup.width, setup.height, setup.fps};
    const int payloadType = mediaplugin::kVideoPayloadType;
    const AppPipelineTexts app{
        mediaplugin::screenCaptureDescription(senderDisplay.display(), format),
        mediaplugin::videoSenderDescription(mediaplugin::VideoEncoder::X264, payloadType),
        mediaplugin::videoReceiverDescription(mediaplugin::VideoDecoder::Libav),
        mediaplugin::senderRtpCaps(QStringLiteral("video"), payloadType)};
    // Xvfb has no XVideo, so the plain X11 sink draws.
    const BareSettings settings{mediaplugin::videoBitrateKbps(format),
                                mediaplugin::keyFrameInterval(setup.fps), freeUdpPort(),
                                QStringLiteral("ximagesink")};
    QString why;
    const std::optional<BarePipeline> bare = barePipeline(app, settings, &why);
    if (!bare) {
        return fail(why);
    }

    // The receiver listens before the first packet, a key frame, goes out.
    e2e::WatchedProcess receiver(QStringLiteral("gst-launch-1.0 (receiver)"), kGstLaunchEnding);
    // A started process is not yet a listening one, and UDP packets sent to an unbound port are
    // lost. gst-launch-1.0 prints this line after the pipeline has reached PAUSED, when udpsrc
    // already holds its socket.
    if (!startGstLaunch(receiver, bare->receiver, receiverDisplay.display()) ||
        !receiver.waitForOutput("Setting pipeline to PLAYING", 20000)) {
        return fail(QStringLiteral("the bare receiver did not start: ") + bare->receiver +
                    QStringLiteral("\n") + QString::fromUtf8(receiver.output()));
    }
    e2e::WatchedProcess sender(QStringLiteral("gst-launch-1.0 (sender)"), kGstLaunchEnding);
    if (!startGstLaunch(sender, bare->sender, senderDisplay.display())) {
        return fail(QStringLiteral("the bare sender did not start: ") + bare->sender);
    }

    XScreenGrabber grabber(receiverDisplay.display().toStdString());
    if (!grabber.ok()) {
        return fail(QString::fromStdString(grabber.error()));
    }
    GlassToGlassMeter meter(grabber);
    // The first pattern read here proves the whole chain from capture to drawing, which is why the
    // sender's own output is not waited for. Only the presence of a value counts, so a pattern of
    // 0 would pass too.
    if (!meter.waitForPattern(20000)) {
        return fail(QStringLiteral("no time pattern on the bare receiver's screen\nsender: ") +
                    QString::fromUtf8(sender.output()) + QStringLiteral("\nreceiver: ") +
                    QString::fromUtf8(receiver.output()));
    }
    // Sampling begins after the pattern has come through, which keeps the cost of starting up out
    // of the usage figures.
    ProcessSampler senderUsage(pid_t(sender.processId()));
    ProcessSampler receiverUsage(pid_t(receiver.processId()));
    if (!senderUsage.begin() || !receiverUsage.begin()) {
        return fail(QStringLiteral("the bare pipeline's processes could not be read"));
    }
    BareRun run;
    run.latency = meter.measure(setup.seconds * 1000);
    // Both samplers end before either result is checked, so that the two usages cover nearly the
    // same span as the measurement.
    const auto senderUsed = senderUsage.end();
    const auto receiverUsed = receiverUsage.end();
    if (!senderUsed || !receiverUsed) {
        return fail(QStringLiteral("a bare pipeline process ended while being measured"));
    }
    run.sender = *senderUsed;
    run.receiver = *receiverUsed;
    return run;
}

}  // namespace bench
