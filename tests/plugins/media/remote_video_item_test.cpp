// The remote video item on a real scene graph: the newest frame covers the item with its aspect
// ratio kept, the overflow cut off, and each new frame replaces the picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QQuickWindow>

#include <gst/gst.h>

#include "plugins/media/media_channel.h"
#include "plugins/media/media_service.h"
#include "plugins/media/remote_frame_hub.h"
#include "plugins/media/remote_video_item.h"
#include "plugins/media/video_frame_slot.h"
#include "tests/support/qt_wait.h"

namespace {

using namespace mediaplugin;

// A decoder's output: opaque pixels; left half `left`, right half `right`.
QImage frameOf(QSize size, QColor left, QColor right) {
    QImage frame(size, QImage::Format_RGB32);
    QPainter painter(&frame);
    painter.fillRect(0, 0, size.width() / 2, size.height(), left);
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
    return frame;
}

bool near(QColor actual, QColor expected) {
    return std::abs(actual.red() - expected.red()) < 24 &&
           std::abs(actual.green() - expected.green()) < 24 &&
           std::abs(actual.blue() - expected.blue()) < 24;
}

class RemoteVideoItemTest : public testing::Test {
protected:
    void SetUp() override {
        hub_.addTrack(kTrack, slot_);
        window_.resize(200, 200);
        window_.setColor(Qt::white);
        item_.setParentItem(window_.contentItem());
        item_.setSize(QSizeF(200, 200));
        item_.setFrameHub(&hub_);
        window_.show();
    }

    void deliver(const QImage& frame) {
        if (slot_->store(frame)) {
            hub_.notifyFrame(kTrack);
        }
    }

    // The window as drawn once the item has taken `frames` frames.
    QImage drawnAfter(int frames) {
        EXPECT_TRUE(tmtest::waitUntil([&] { return item_.shownFrames() >= frames; }, 2000));
        return window_.grabWindow();
    }

    const QString kTrack = QStringLiteral("pc-video-0");
    RemoteFrameHub hub_;
    std::shared_ptr<VideoFrameSlot> slot_ = std::make_shared<VideoFrameSlot>();
    QQuickWindow window_;
    RemoteVideoItem item_;
};

TEST_F(RemoteVideoItemTest, DrawsNothingButBlackUntilTheTrackHasAFrame) {
    item_.setTrackId(kTrack);
    const QImage drawn = window_.grabWindow();
    EXPECT_TRUE(near(drawn.pixelColor(100, 100), Qt::black));
    EXPECT_TRUE(item_.frameSize().isEmpty());
}

TEST_F(RemoteVideoItemTest, CoversTheItemCuttingOffTheOverflowAndFollowsNewFrames) {
    item_.setTrackId(kTrack);
    // 16:9 over a square: 355.6×200, its sides cut off; no bars anywhere.
    deliver(frameOf(QSize(320, 180), Qt::red, Qt::blue));
    QImage drawn = drawnAfter(1);
    ASSERT_FALSE(drawn.isNull());
    const double scale = drawn.width() / 200.0;  // the window's device pixels
    auto at = [&](int x, int y) { return drawn.pixelColor(int(x * scale), int(y * scale)); };
    EXPECT_EQ(item_.frameSize(), QSize(320, 180));
    EXPECT_TRUE(near(at(100, 3), Qt::red) || near(at(100, 3), Qt::blue));
    EXPECT_TRUE(near(at(3, 100), Qt::red));
    EXPECT_TRUE(near(at(3, 196), Qt::red));
    EXPECT_TRUE(near(at(196, 100), Qt::blue));
    EXPECT_TRUE(near(at(196, 3), Qt::blue));

    // The next frame replaces the picture (a new size included): now top and bottom are cut.
    deliver(frameOf(QSize(180, 320), Qt::green, Qt::yellow));
    drawn = drawnAfter(2);
    EXPECT_EQ(item_.frameSize(), QSize(180, 320));
    EXPECT_TRUE(near(at(3, 3), Qt::green));
    EXPECT_TRUE(near(at(196, 196), Qt::yellow));
}

TEST_F(RemoteVideoItemTest, GivenTheScreenSizeShowsTheScreenWithoutTheCapturesBars) {
    // A 4:3 screen captured at 320×180: 240×180 in the middle, bars of 40 at the sides.
    QImage frame(QSize(320, 180), QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter(&frame).fillRect(40, 0, 240, 180, Qt::green);
    item_.setSize(QSizeF(200, 150));
    item_.setScreenSize(QSizeF(1024, 768));
    item_.setTrackId(kTrack);
    deliver(frame);
    const QImage drawn = drawnAfter(1);
    const double scale = drawn.width() / 200.0;
    auto at = [&](int x, int y) { return drawn.pixelColor(int(x * scale), int(y * scale)); };
    for (const QPoint corner : {QPoint(1, 1), QPoint(198, 1), QPoint(1, 148), QPoint(198, 148)}) {
        EXPECT_TRUE(near(at(corner.x(), corner.y()), Qt::green)) << corner.x() << "," << corner.y();
    }
}

TEST_F(RemoteVideoItemTest, AnotherTrackStartsBlackAgain) {
    item_.setTrackId(kTrack);
    deliver(frameOf(QSize(200, 200), Qt::red, Qt::red));
    ASSERT_TRUE(near(drawnAfter(1).pixelColor(100, 100), Qt::red));

    item_.setTrackId(QStringLiteral("pc-video-1"));
    EXPECT_TRUE(near(window_.grabWindow().pixelColor(100, 100), Qt::black));
    EXPECT_TRUE(item_.frameSize().isEmpty());
}

TEST_F(RemoteVideoItemTest, TheWindowsOwnRendererDrawsTheFirstFrameAndEveryNextOne) {
    // The window draws as it does on a screen: the renderer keeps its view of the scene between
    // frames and hears of every node as it joins, unlike a one-off grab.
    int swapped = 0;
    QObject::connect(&window_, &QQuickWindow::frameSwapped, [&swapped] { ++swapped; });
    item_.setTrackId(kTrack);
    ASSERT_TRUE(tmtest::waitUntil([&] { return swapped > 0; }, 2000));
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        const int before = swapped;
        deliver(frameOf(QSize(200, 200), colour, colour));
        ASSERT_TRUE(tmtest::waitUntil([&] { return swapped > before; }, 2000));
    }
    EXPECT_EQ(item_.shownFrames(), 3);
    EXPECT_TRUE(near(window_.grabWindow().pixelColor(100, 100), Qt::blue));
}

struct Shown {
    QSize frame;
    QSizeF screen;  // empty: not known
    QSizeF view;
    QRectF part;
};

TEST(ShownPartTest, IsTheScreenInTheFrameOrElseTheCentredPartWithTheViewsShape) {
    for (const Shown& c : {
             // The screen's place, as the capture's bars leave it.
             Shown{{640, 370}, {1280, 740}, {1280, 740}, {0, 0, 640, 370}},
             Shown{{640, 370}, {1920, 1080}, {1280, 720}, {0, 5, 640, 360}},
             Shown{{640, 370}, {1024, 768}, {986, 740}, {73, 0, 493, 370}},
             Shown{{320, 240}, {1280, 740}, {800, 462}, {0, 27, 320, 185}},
             Shown{{1280, 720}, {1080, 1920}, {400, 711}, {437, 0, 405, 720}},
             // Without it, the frame covers the view.
             Shown{{640, 370}, {}, {1280, 720}, {0, 5, 640, 360}},
             Shown{{640, 370}, {}, {960, 740}, {80, 0, 480, 370}},
             Shown{{320, 240}, {}, {200, 400}, {100, 0, 120, 240}},
             // Nothing to show.
             Shown{{320, 240}, {1280, 740}, {0, 400}, {}},
             Shown{{0, 0}, {1280, 740}, {10, 10}, {}},
         }) {
        EXPECT_EQ(shownPart(c.frame, c.screen, c.view), c.part)
            << c.frame.width() << "x" << c.frame.height() << " of " << c.screen.width() << "x"
            << c.screen.height() << " in " << c.view.width() << "x" << c.view.height();
    }
}

// Each test runs in a process of its own, so GStreamer is not started before the test starts it.
TEST(GStreamerStartTest, WaitsForTheWindowsFirstFrame) {
    telmora::Messenger messenger;
    mediaplugin::MediaService service(&messenger, nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(gst_is_initialized());
    QQuickWindow window;
    window.resize(64, 64);
    bool framed = false;
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [&] { framed = true; },
        Qt::QueuedConnection);
    window.show();
    ASSERT_TRUE(tmtest::waitUntil([&] { return framed; }));
    EXPECT_TRUE(tmtest::waitUntil([] { return gst_is_initialized() == TRUE; }));
}

TEST(GStreamerStartTest, TheFirstCallStartsItWhenNoWindowDraws) {
    telmora::Messenger messenger;
    mediaplugin::MediaService service(&messenger, nullptr);
    EXPECT_FALSE(gst_is_initialized());
    bool answered = false;
    messenger.invokeMethod(app::media::kChannel, app::media::method::createPeerConnection,
                           QVariantMap{{"configuration", QVariantMap{}}},
                           [&](const telmora::MethodResult&) { answered = true; });
    ASSERT_TRUE(tmtest::waitUntil([&] { return answered; }));
    EXPECT_TRUE(gst_is_initialized());
}

}  // namespace
