// Two peer connections of the real media plug-in in one process, connected to each other over
// loopback through the media channel, the way two sessions drive them: offer from one, answer
// from the other, each side's candidates handed to its peer as they are announced.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

#include "plugins/media/media_service.h"
#include "telmora/messenger.h"

namespace loopback {

// Calls a method of the media channel and runs the event loop until it is answered (or the time
// is up, which answers a failure).
telmora::MethodResult callAndWait(telmora::Messenger& messenger, const QString& method,
                                  const QVariantMap& arguments, int timeoutMs = 20000);

// Runs the event loop until done() holds; false when the time was up first.
bool runUntil(const std::function<bool()>& done, int timeoutMs);

class LoopbackPair : public QObject {
    Q_OBJECT
public:
    explicit LoopbackPair(telmora::Messenger& messenger);
    ~LoopbackPair() override;

    // Opens both connections, negotiates and waits until both are connected; the reason when
    // that failed, else empty.
    QString connectBoth(int timeoutMs);

    const QString& first() const { return first_; }
    const QString& second() const { return second_; }
    // The data channel each connection opened for the offer (label "control"); the peer learns of
    // it through a dataChannel event.
    const QString& firstChannel() const { return firstChannel_; }
    const QString& secondChannel() const { return secondChannel_; }

signals:
    // Every event of the media channel that names one of the two connections.
    void mediaEvent(const QString& event, const QVariantMap& payload);

private:
    QString open(QString* id, QString* channelId);
    void onEvent(const QString& event, const QVariantMap& payload);
    void forwardCandidates();

    telmora::Messenger& messenger_;
    QString first_;
    QString second_;
    QString firstChannel_;
    QString secondChannel_;
    bool firstConnected_ = false;
    bool secondConnected_ = false;
    bool negotiated_ = false;
    std::vector<std::pair<QString, QVariantMap>> candidates_;  // from, candidate
};

}  // namespace loopback
