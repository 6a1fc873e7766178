// QML item "RemoteVideo" (module Telmora.Media 1.0): shows the decoded frames of one remote video
// track, scaled to cover the item with the aspect ratio kept (what overflows is cut off).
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

// The part of a frame (in frame pixels) that a view of the given size shows when the frame covers
// it: scaled to fill the view with its shape kept, centred, the overflow cut off. A screen capture
// keeps its size by adding black bars where the screen's shape differs from it; a view with the
// screen's shape cuts exactly those bars off, so the screen fills the view edge to edge and a
// point of the view is the screen point at the same fraction of its size. Empty when either size
// is empty.
QRectF coveredPart(QSizeF frame, QSizeF view);

// The newest frame becomes a texture that the scene graph scales while it draws: no painting on
// the CPU, and no work at all between frames.
class RemoteVideoItem : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QString trackId READ trackId WRITE setTrackId NOTIFY trackIdChanged)
    // The size of the newest frame (the remote picture's own size), empty before the first one.
    Q_PROPERTY(QSize frameSize READ frameSize NOTIFY frameSizeChanged)
public:
    explicit RemoteVideoItem(QQuickItem* parent = nullptr);

    QString trackId() const { return trackId_; }
    void setTrackId(const QString& trackId);
    QSize frameSize() const { return frame_.size(); }
    // Frames this item was handed (the UI may skip decoded frames when it falls behind).
    int shownFrames() const { return shownFrames_; }

    void setFrameHub(RemoteFrameHub* hub);

Q_SIGNALS:
    void trackIdChanged();
    void frameSizeChanged();

protected:
    void componentComplete() override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    void onFrameReady(const QString& trackId);
    void takeFrame();

    QString trackId_;
    QPointer<RemoteFrameHub> hub_;
    QImage frame_;
    // A frame taken since the texture was last made from one.
    bool textureStale_ = false;
    int shownFrames_ = 0;
};

}  // namespace mediaplugin
