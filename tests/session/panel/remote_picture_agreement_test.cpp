// The picture and the pointer agree: for every capture size, host screen shape and window size,
// the host point drawn under a point of the video box is the host point the pointer sends for it.
//
// The chain modelled here: the host's capture scales its screen into the capture size keeping
// the screen's shape and fills the rest with black bars (GStreamer's videoscale with borders);
// the controller fits a box of the screen's shape into its window (fitVideo), the video item
// draws the part of the frame it takes for the screen over the whole box (shownPart), and a point
// of the box goes to the host divided by the scale (hostPosition).
#include <gtest/gtest.h>

#include <QRectF>
#include <QSizeF>
#include <cmath>
#include <sstream>

#include "app/session/input/MouseCommand.h"
#include "app/session/panel/VideoFit.h"
#include "plugins/media/remote_video_item.h"

namespace {

// Where the screen lands in the captured frame, as GStreamer's videoscale places it with its
// borders: the scaled side rounded down, the bars split evenly with the odd pixel at the end.
QRectF screenInCapture(QSize capture, QSizeF screen) {
    const int toHeight = int(std::floor(capture.width() * screen.height() / screen.width()));
    if (toHeight <= capture.height()) {
        const int borders = capture.height() - toHeight;
        return QRectF(0, borders / 2, capture.width(), toHeight);
    }
    const int toWidth = int(std::floor(capture.height() * screen.width() / screen.height()));
    const int borders = capture.width() - toWidth;
    return QRectF(borders / 2, 0, toWidth, capture.height());
}

// The host point drawn at a point of the box.
QPointF drawnHostPoint(QPointF inBox, QSizeF box, QSize capture, QSizeF screen) {
    const QRectF shown = mediaplugin::shownPart(capture, screen, box);
    const QPointF inFrame(shown.x() + inBox.x() * shown.width() / box.width(),
                          shown.y() + inBox.y() * shown.height() / box.height());
    const QRectF content = screenInCapture(capture, screen);
    return {(inFrame.x() - content.x()) * screen.width() / content.width(),
            (inFrame.y() - content.y()) * screen.height() / content.height()};
}

TEST(RemotePictureAgreement, ThePointerGoesWhereThePictureShowsTheHostScreen) {
    const QSize captures[] = {{640, 370}, {320, 240}, {640, 480}, {1280, 720}, {1920, 1080}};
    const QSizeF screens[] = {{1920, 1080}, {1280, 1024}, {1280, 740}, {2560, 1080}, {1080, 1920}};
    const QSizeF windows[] = {{1280, 740}, {800, 1280}, {1000, 1000}, {1920, 1080}};
    for (const QSize capture : captures) {
        for (const QSizeF screen : screens) {
            for (const QSizeF window : windows) {
                std::ostringstream what;
                what << "capture " << capture.width() << "x" << capture.height() << ", screen "
                     << screen.width() << "x" << screen.height() << ", window " << window.width()
                     << "x" << window.height();
                SCOPED_TRACE(what.str());
                const app::FittedVideo fit =
                    app::fitVideo(window.width(), window.height(), screen.width(), screen.height());
                const QSizeF box(fit.width, fit.height);
                // The pointer truncates to box pixels: one box pixel, in host pixels.
                const double tolerance = 1.0 / fit.scale + 1e-6;
                // The four corners and the centre of the box.
                for (const QPointF at :
                     {QPointF(0, 0), QPointF(box.width() - 1, 0), QPointF(0, box.height() - 1),
                      QPointF(box.width() - 1, box.height() - 1),
                      QPointF(box.width() / 2, box.height() / 2)}) {
                    const QPointF drawn = drawnHostPoint(at, box, capture, screen);
                    const std::optional<QPointF> sent = app::hostPosition(at, fit.scale);
                    ASSERT_TRUE(sent);
                    EXPECT_NEAR(sent->x(), drawn.x(), tolerance)
                        << "at " << at.x() << "," << at.y();
                    EXPECT_NEAR(sent->y(), drawn.y(), tolerance)
                        << "at " << at.x() << "," << at.y();
                }
            }
        }
    }
}

}  // namespace
