#include "plugins/media/remote_video_item.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>

#include "plugins/media/pipeline_descriptions.h"
#include "plugins/media/remote_frame_hub.h"

namespace mediaplugin {

QRectF shownPart(QSize frame, QSizeF screen, QSizeF view) {
    if (frame.isEmpty() || view.isEmpty()) {
        return {};
    }
    if (!screen.isEmpty()) {
        return QRectF(screenInCapturedFrame(frame, screen));
    }
    const QSizeF shown = view.scaled(QSizeF(frame), Qt::KeepAspectRatio);
    return QRectF(
        QPointF((frame.width() - shown.width()) / 2, (frame.height() - shown.height()) / 2), shown);
}

RemoteVideoItem::RemoteVideoItem(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
}

RemoteVideoItem::~RemoteVideoItem() {
    if (hub_ && !watchedTrack_.isEmpty()) {
        hub_->unwatch(watchedTrack_);
    }
}

void RemoteVideoItem::setTrackId(const QString& trackId) {
    if (trackId == trackId_) {
        return;
    }
    trackId_ = trackId;
    frame_ = QImage();
    textureStale_ = true;
    Q_EMIT trackIdChanged();
    Q_EMIT frameSizeChanged();
    updateWatch();
    takeFrame();
    update();
}

void RemoteVideoItem::setScreenSize(const QSizeF& size) {
    if (size == screenSize_) {
        return;
    }
    screenSize_ = size;
    Q_EMIT screenSizeChanged();
    update();
}

void RemoteVideoItem::setFrameHub(RemoteFrameHub* hub) {
    if (hub_ == hub) {
        return;
    }
    if (hub_) {
        disconnect(hub_, nullptr, this, nullptr);
        if (!watchedTrack_.isEmpty()) {
            hub_->unwatch(watchedTrack_);
        }
    }
    watchedTrack_.clear();
    hub_ = hub;
    if (hub_) {
        connect(hub_, &RemoteFrameHub::frameReady, this, &RemoteVideoItem::onFrameReady);
        // A track that appears after the item was given its ID shows its first frame at once.
        connect(hub_, &RemoteFrameHub::tracksChanged, this, &RemoteVideoItem::onFrameReady);
    }
    updateWatch();
    takeFrame();
}

void RemoteVideoItem::componentComplete() {
    QQuickItem::componentComplete();
    if (!hub_) {
        setFrameHub(RemoteFrameHub::of(qmlEngine(this)));
    }
}

void RemoteVideoItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged) {
        updateWatch();
        // Shown again: the newest picture at once, and taking it lets the next one announce
        // itself.
        takeFrame();
    }
}

void RemoteVideoItem::updateWatch() {
    const QString wanted = hub_ && isVisible() ? trackId_ : QString();
    if (wanted == watchedTrack_) {
        return;
    }
    if (hub_ && !watchedTrack_.isEmpty()) {
        hub_->unwatch(watchedTrack_);
    }
    watchedTrack_ = wanted;
    if (hub_ && !watchedTrack_.isEmpty()) {
        hub_->watch(watchedTrack_);
    }
}

void RemoteVideoItem::onFrameReady(const QString& trackId) {
    if (trackId == trackId_) {
        takeFrame();
    }
}

void RemoteVideoItem::takeFrame() {
    // A hidden item leaves the picture in the slot: no texture and no redraw for what nobody sees.
    if (!hub_ || trackId_.isEmpty() || !isVisible()) {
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
    textureStale_ = true;
    ++shownFrames_;
    if (resized) {
        Q_EMIT frameSizeChanged();
    }
    update();
}

QSGNode* RemoteVideoItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    // Render thread, with the UI thread waiting: frame_ is safe to read.
    auto* background = static_cast<QSGRectangleNode*>(oldNode);
    if (!background) {
        background = window()->createRectangleNode();
        background->setColor(Qt::black);
    }
    background->setRect(boundingRect());

    auto* picture = static_cast<QSGImageNode*>(background->firstChild());
    if (frame_.isNull() || width() <= 0 || height() <= 0) {
        delete picture;
        textureStale_ = true;
        return background;
    }
    const bool added = !picture;
    if (added) {
        picture = window()->createImageNode();
        picture->setOwnsTexture(true);
        picture->setFiltering(QSGTexture::Linear);
        textureStale_ = true;
    }
    if (textureStale_) {
        picture->setTexture(window()->createTextureFromImage(frame_));
        textureStale_ = false;
    }
    picture->setSourceRect(shownPart(frame_.size(), screenSize_, size()));
    picture->setRect(boundingRect());
    // Only a node with its texture joins the tree: the software renderer reads the texture of
    // every node the moment it is added.
    if (added) {
        background->appendChildNode(picture);
    }
    return background;
}

}  // namespace mediaplugin
