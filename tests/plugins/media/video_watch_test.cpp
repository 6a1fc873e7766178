// A remote track's frames reach the screen only while a shown item watches it: the hub counts the
// items that watch each track, an item watches while it and its parents are visible, and the
// receiving branch drops its pictures in front of the converter while nobody watches.
#include <gtest/gtest.h>

#include <gst/gst.h>

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QQuickWindow>
#include <memory>

#include "plugins/media/remote_frame_hub.h"
#include "plugins/media/remote_track_sink.h"
#include "plugins/media/remote_video_item.h"
#include "plugins/media/video_frame_slot.h"
#include "tests/support/qt_wait.h"

namespace {

using namespace mediaplugin;

const QString kTrack = QStringLiteral("pc-video-0");

bool near(QColor actual, QColor expected) {
    return std::abs(actual.red() - expected.red()) < 24 &&
           std::abs(actual.green() - expected.green()) < 24 &&
           std::abs(actual.blue() - expected.blue()) < 24;
}

TEST(FrameHubWatchTest, ASlotIsWatchedWhileAnyoneWatchesItsTrack) {
    RemoteFrameHub hub;
    auto slot = std::make_shared<VideoFrameSlot>();
    hub.addTrack(kTrack, slot);
    EXPECT_FALSE(slot->watched());

    hub.watch(kTrack);
    hub.watch(kTrack);
    EXPECT_TRUE(slot->watched());
    hub.unwatch(kTrack);
    EXPECT_TRUE(slot->watched()) << "one of two watchers left";
    hub.unwatch(kTrack);
    EXPECT_FALSE(slot->watched());
    // Unbalanced calls do not drive the count below zero.
    hub.unwatch(kTrack);
    hub.watch(kTrack);
    EXPECT_TRUE(slot->watched());
}

TEST(FrameHubWatchTest, ATrackThatArrivesLaterStartsWithTheWatchersItHas) {
    RemoteFrameHub hub;
    hub.watch(kTrack);
    auto first = std::make_shared<VideoFrameSlot>();
    hub.addTrack(kTrack, first);
    EXPECT_TRUE(first->watched());

    // The same track again (a new negotiation): still watched; another track is not.
    hub.removeTrack(kTrack);
    auto again = std::make_shared<VideoFrameSlot>();
    auto other = std::make_shared<VideoFrameSlot>();
    hub.addTrack(kTrack, again);
    hub.addTrack(QStringLiteral("pc-video-1"), other);
    EXPECT_TRUE(again->watched());
    EXPECT_FALSE(other->watched());
}

class VideoItemWatchTest : public testing::Test {
protected:
    void SetUp() override {
        hub_.addTrack(kTrack, slot_);
        window_.resize(100, 100);
        parent_.setParentItem(window_.contentItem());
        parent_.setSize(QSizeF(100, 100));
    }

    RemoteFrameHub hub_;
    std::shared_ptr<VideoFrameSlot> slot_ = std::make_shared<VideoFrameSlot>();
    QQuickWindow window_;
    QQuickItem parent_;
};

TEST_F(VideoItemWatchTest, AnItemWatchesOnlyWhileItAndItsParentsAreVisible) {
    auto item = std::make_unique<RemoteVideoItem>(&parent_);
    item->setFrameHub(&hub_);
    EXPECT_FALSE(slot_->watched()) << "no track yet";
    item->setTrackId(kTrack);
    EXPECT_TRUE(slot_->watched());

    item->setVisible(false);
    EXPECT_FALSE(slot_->watched());
    item->setVisible(true);
    EXPECT_TRUE(slot_->watched());

    // A layer above hides the item's parent: the item is hidden with it.
    parent_.setVisible(false);
    EXPECT_FALSE(slot_->watched());
    parent_.setVisible(true);
    EXPECT_TRUE(slot_->watched());

    // Another track: the first one is let go.
    auto other = std::make_shared<VideoFrameSlot>();
    hub_.addTrack(QStringLiteral("pc-video-1"), other);
    item->setTrackId(QStringLiteral("pc-video-1"));
    EXPECT_FALSE(slot_->watched());
    EXPECT_TRUE(other->watched());

    item.reset();
    EXPECT_FALSE(other->watched());
    EXPECT_EQ(hub_.watchers(QStringLiteral("pc-video-1")), 0);
}

TEST_F(VideoItemWatchTest, AHiddenItemTakesNoFrameAndShowsTheNewestAtOnceWhenShownAgain) {
    RemoteVideoItem item(&parent_);
    item.setSize(QSizeF(100, 100));
    item.setFrameHub(&hub_);
    item.setTrackId(kTrack);
    auto deliver = [&](QColor colour) {
        QImage frame(QSize(64, 48), QImage::Format_RGB32);
        frame.fill(colour);
        if (slot_->store(frame)) {
            hub_.notifyFrame(kTrack);
        }
    };
    deliver(Qt::red);
    ASSERT_EQ(item.shownFrames(), 1);

    parent_.setVisible(false);
    // A picture still on its way when the item was hidden.
    deliver(Qt::blue);
    EXPECT_EQ(item.shownFrames(), 1);

    parent_.setVisible(true);
    EXPECT_EQ(item.shownFrames(), 2);
    // Taken on showing, so the next frame is announced again.
    deliver(Qt::green);
    EXPECT_EQ(item.shownFrames(), 3);
}

// The receiving branch from its decoder on: raw pictures pushed into the converter and sink the
// receiver uses, fed into the slot the way the receiver feeds it. Pictures are pushed on the
// test's thread, so each one has been dropped or stored when its push returns.
class ReceiverDropTest : public testing::Test {
protected:
    void SetUp() override {
        gst_init(nullptr, nullptr);
        GError* error = nullptr;
        pipeline_ = gst_parse_launch(
            "videoconvert name=convert ! video/x-raw,format=BGRx ! "
            "appsink name=sink sync=false async=false max-buffers=1 drop=true",
            &error);
        ASSERT_NE(pipeline_, nullptr) << (error ? error->message : "");
        QPointer<RemoteFrameHub> hub(&hub_);
        ASSERT_TRUE(RemoteTrackSink::feedSlot(pipeline_, kTrack, slot_, [hub](const QString& id) {
            QMetaObject::invokeMethod(
                hub, [hub, id] { hub->notifyFrame(id); }, Qt::QueuedConnection);
        }));
        hub_.addTrack(kTrack, slot_);
        ASSERT_NE(gst_element_set_state(pipeline_, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);

        GstElement* convert = gst_bin_get_by_name(GST_BIN(pipeline_), "convert");
        GstPad* convertIn = gst_element_get_static_pad(convert, "sink");
        source_ = gst_pad_new("src", GST_PAD_SRC);
        gst_pad_set_active(source_, TRUE);
        ASSERT_EQ(gst_pad_link(source_, convertIn), GST_PAD_LINK_OK);
        gst_object_unref(convertIn);
        gst_object_unref(convert);
        gst_pad_push_event(source_, gst_event_new_stream_start("pictures"));
        GstCaps* caps =
            gst_caps_from_string("video/x-raw,format=I420,width=64,height=48,framerate=30/1");
        gst_pad_push_event(source_, gst_event_new_caps(caps));
        gst_caps_unref(caps);
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        gst_pad_push_event(source_, gst_event_new_segment(&segment));

        window_.resize(100, 100);
        window_.setColor(Qt::white);
        layer_.setParentItem(window_.contentItem());
        layer_.setSize(QSizeF(100, 100));
        item_.setParentItem(&layer_);
        item_.setSize(QSizeF(100, 100));
        item_.setFrameHub(&hub_);
        item_.setTrackId(kTrack);
        window_.show();
    }

    void TearDown() override {
        if (pipeline_) {
            gst_element_set_state(pipeline_, GST_STATE_NULL);
        }
        if (source_) {
            gst_pad_set_active(source_, FALSE);
            gst_object_unref(source_);
        }
        if (pipeline_) {
            gst_object_unref(pipeline_);
        }
    }

    // One I420 picture of one colour (BT.601 limited range).
    void push(QColor colour) {
        const int w = 64;
        const int h = 48;
        const double r = colour.red();
        const double g = colour.green();
        const double b = colour.blue();
        const auto y = guint8(16 + 0.257 * r + 0.504 * g + 0.098 * b);
        const auto u = guint8(128 - 0.148 * r - 0.291 * g + 0.439 * b);
        const auto v = guint8(128 + 0.439 * r - 0.368 * g - 0.071 * b);
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, gsize(w * h * 3 / 2), nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        memset(map.data, y, gsize(w * h));
        memset(map.data + w * h, u, gsize(w * h / 4));
        memset(map.data + w * h * 5 / 4, v, gsize(w * h / 4));
        gst_buffer_unmap(buffer, &map);
        GST_BUFFER_PTS(buffer) = pushed_ * GST_SECOND / 30;
        GST_BUFFER_DURATION(buffer) = GST_SECOND / 30;
        ++pushed_;
        EXPECT_EQ(gst_pad_push(source_, buffer), GST_FLOW_OK);
    }

    QColor drawnCentre() {
        const QImage drawn = window_.grabWindow();
        return drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
    }

    RemoteFrameHub hub_;
    std::shared_ptr<VideoFrameSlot> slot_ = std::make_shared<VideoFrameSlot>();
    GstElement* pipeline_ = nullptr;
    GstPad* source_ = nullptr;
    guint64 pushed_ = 0;
    QQuickWindow window_;
    QQuickItem layer_;
    RemoteVideoItem item_;
};

TEST_F(ReceiverDropTest, PicturesWhileHiddenNeverReachTheItemAndTheFirstAfterShowingDoes) {
    push(Qt::red);
    EXPECT_EQ(slot_->frameCount(), 1u);
    ASSERT_TRUE(tmtest::waitUntil([&] { return item_.shownFrames() >= 1; }, 3000));
    ASSERT_TRUE(near(drawnCentre(), Qt::red));

    // Covered: pictures go on arriving, none is converted or stored, the item shows none.
    layer_.setVisible(false);
    for (int i = 0; i < 5; ++i) {
        push(Qt::blue);
    }
    EXPECT_EQ(slot_->frameCount(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(item_.shownFrames(), 1);

    // Shown again: the next picture is stored and drawn.
    layer_.setVisible(true);
    push(Qt::green);
    EXPECT_EQ(slot_->frameCount(), 2u);
    EXPECT_TRUE(near(slot_->latest().pixelColor(32, 24), Qt::green));
    ASSERT_TRUE(tmtest::waitUntil([&] { return near(drawnCentre(), Qt::green); }, 3000));
}

}  // namespace
