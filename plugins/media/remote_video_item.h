// QML item "RemoteVideo" (module Telmora.Media 1.0): shows the decoded frames of one remote video
// track over the whole item: the captured screen without its bars when the screen's size is set,
// otherwise the frame covering the item with its aspect ratio kept (what overflows is cut off).
//
//   import Telmora.Media
//   RemoteVideo { trackId: session.remoteVideoTrackId }
//
// The item finds the frames through the media plug-in's hub in its QML engine; tests can hand it
// a hub directly.
#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSize>
#include <QString>

namespace mediaplugin {

class RemoteFrameHub;

// The part of a frame (in frame pixels) that the item draws over its whole area. With the size
// of the captured screen known, that is where the screen lies in the frame (the capture's bars
// cut off), so the item, given the screen's shape, shows the screen edge to edge and a point of
// the item is the screen point at the same fraction of its size. Without it, the frame covers the
// item: scaled to fill it with its shape kept, centred, the overflow cut off. Empty when the
// frame or the item has no size.
QRectF shownPart(QSize frame, QSizeF screen, QSizeF view);

// The newest frame becomes a texture that the scene graph scales while it draws: no painting on
// the CPU, and no work at all between frames.
class RemoteVideoItem : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QString trackId READ trackId WRITE setTrackId NOTIFY trackIdChanged)
    // The size of the screen the frames were captured from (empty: not a screen, or not known).
    Q_PROPERTY(QSizeF screenSize READ screenSize WRITE setScreenSize NOTIFY screenSizeChanged)
    // The size of the newest frame (the remote picture's own size), empty before the first one.
    Q_PROPERTY(QSize frameSize READ frameSize NOTIFY frameSizeChanged)
public:
    explicit RemoteVideoItem(QQuickItem* parent = nullptr);
    ~RemoteVideoItem() override;

    QString trackId() const { return trackId_; }
    void setTrackId(const QString& trackId);
    QSize frameSize() const { return frame_.size(); }
    QSizeF screenSize() const { return screenSize_; }
    void setScreenSize(const QSizeF& size);
    // Frames this item was handed (the UI may skip decoded frames when it falls behind).
    int shownFrames() const { return shownFrames_; }

    void setFrameHub(RemoteFrameHub* hub);

Q_SIGNALS:
    void trackIdChanged();
    void frameSizeChanged();
    void screenSizeChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    void onFrameReady(const QString& trackId);
    void takeFrame();
    // Watches the track on the hub while the item is shown (visible with all its parents), so
    // that a hidden item costs no frames.
    void updateWatch();

    QString trackId_;
    QSizeF screenSize_;
    QPointer<RemoteFrameHub> hub_;
    // The track watched on hub_, empty when none.
    QString watchedTrack_;
    QImage frame_;
    // A frame taken since the texture was last made from one.
    bool textureStale_ = false;
    int shownFrames_ = 0;
};

}  // namespace mediaplugin
