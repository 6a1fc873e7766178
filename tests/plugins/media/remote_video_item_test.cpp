// The remote video item on a real scene graph: the newest frame fills the item with its aspect
// ratio kept and black bars around it, and each new frame replaces the picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QQuickWindow>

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

TEST_F(RemoteVideoItemTest, FitsTheFrameWithBlackBarsAndFollowsNewFrames) {
    item_.setTrackId(kTrack);
    // 16:9 in a square: 200×112.5 in the middle, bars of ~44 px above and below.
    deliver(frameOf(QSize(320, 180), Qt::red, Qt::blue));
    QImage drawn = drawnAfter(1);
    ASSERT_FALSE(drawn.isNull());
    const double scale = drawn.width() / 200.0;  // the window's device pixels
    auto at = [&](int x, int y) { return drawn.pixelColor(int(x * scale), int(y * scale)); };
    EXPECT_EQ(item_.frameSize(), QSize(320, 180));
    EXPECT_TRUE(near(at(100, 20), Qt::black));
    EXPECT_TRUE(near(at(100, 180), Qt::black));
    EXPECT_TRUE(near(at(50, 100), Qt::red));
    EXPECT_TRUE(near(at(150, 100), Qt::blue));

    // The next frame replaces the picture (a new size included).
    deliver(frameOf(QSize(180, 320), Qt::green, Qt::green));
    drawn = drawnAfter(2);
    EXPECT_EQ(item_.frameSize(), QSize(180, 320));
    EXPECT_TRUE(near(at(100, 100), Qt::green));
    EXPECT_TRUE(near(at(20, 100), Qt::black));  // now the bars are at the sides
    EXPECT_TRUE(near(at(180, 100), Qt::black));
}

TEST_F(RemoteVideoItemTest, AnotherTrackStartsBlackAgain) {
    item_.setTrackId(kTrack);
    deliver(frameOf(QSize(200, 200), Qt::red, Qt::red));
    ASSERT_TRUE(near(drawnAfter(1).pixelColor(100, 100), Qt::red));

    item_.setTrackId(QStringLiteral("pc-video-1"));
    EXPECT_TRUE(near(window_.grabWindow().pixelColor(100, 100), Qt::black));
    EXPECT_TRUE(item_.frameSize().isEmpty());
}

}  // namespace
