#include "plugins/media/remote_video_item.h"

#include <QPainter>
#include <QQmlEngine>

#include "plugins/media/remote_frame_hub.h"

namespace mediaplugin {

RemoteVideoItem::RemoteVideoItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setFillColor(Qt::black);
    // The frame is scaled in paint(); the texture is as big as the item on screen.
    setRenderTarget(QQuickPaintedItem::FramebufferObject);
}

void RemoteVideoItem::setTrackId(const QString& trackId) {
    if (trackId == trackId_) {
        return;
    }
    trackId_ = trackId;
    frame_ = QImage();
    Q_EMIT trackIdChanged();
    Q_EMIT frameSizeChanged();
    takeFrame();
    update();
}

void RemoteVideoItem::setFrameHub(RemoteFrameHub* hub) {
    if (hub_ == hub) {
        return;
    }
    if (hub_) {
        disconnect(hub_, nullptr, this, nullptr);
    }
    hub_ = hub;
    if (hub_) {
        connect(hub_, &RemoteFrameHub::frameReady, this, &RemoteVideoItem::onFrameReady);
        // A track that appears after the item was given its ID shows its first frame at once.
        connect(hub_, &RemoteFrameHub::tracksChanged, this, &RemoteVideoItem::onFrameReady);
    }
    takeFrame();
}

void RemoteVideoItem::componentComplete() {
    QQuickPaintedItem::componentComplete();
    if (!hub_) {
        setFrameHub(RemoteFrameHub::of(qmlEngine(this)));
    }
}

void RemoteVideoItem::onFrameReady(const QString& trackId) {
    if (trackId == trackId_) {
        takeFrame();
    }
}

void RemoteVideoItem::takeFrame() {
    if (!hub_ || trackId_.isEmpty()) {
        return;
    }
    const auto slot = hub_->slot(trackId_);
    if (!slot) {
        return;
    }
    QImage next = slot->take();
    if (next.isNull()) {
        return;
    }
    const bool resized = next.size() != frame_.size();
    frame_ = std::move(next);
    ++shownFrames_;
    if (resized) {
        Q_EMIT frameSizeChanged();
    }
    update();
}

void RemoteVideoItem::paint(QPainter* painter) {
    if (frame_.isNull() || width() <= 0 || height() <= 0) {
        return;
    }
    const QSizeF fitted = QSizeF(frame_.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2,
                        fitted.width(), fitted.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, frame_);
}

}  // namespace mediaplugin
