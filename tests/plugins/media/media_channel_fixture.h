// Two or more peer connections of the real media plug-in in one process, driven through the
// channel the way the session code drives them, with the candidates each announces handed to its
// peer. The service sees the cameras a test lists in cameras_ (none unless it lists some).
#pragma once

#include <gtest/gtest.h>

#include <QHash>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <vector>

#include "plugins/media/capture_devices.h"
#include "plugins/media/media_service.h"
#include "telmora/messenger.h"

namespace mediatest {

inline constexpr int kConnectMs = 30000;

struct Event {
    QString name;
    QVariantMap payload;
};

// The "typ" of an ICE candidate line ("host", "srflx", "relay", ...), or empty.
QString candidateType(const QString& candidate);

class MediaChannelFixture : public testing::Test {
protected:
    MediaChannelFixture();

    telmora::MethodResult call(const QString& name, const QVariantMap& arguments);
    // The answer of a call that has to succeed (a failure is reported).
    QVariantMap ok(const QString& name, const QVariantMap& arguments);

    // A connection opened as the session code opens one: audio and video transceivers and the
    // control channel "pc1-dc" (with the id the app passes, which must not be forced).
    QString openConnection(const QVariantMap& configuration = {{"iceServers", QVariantList{}},
                                                               {"sdpSemantics", "unified-plan"}});
    // Offer from a, answer from b; the candidates flow as they are announced. a takes b's answer
    // as answerSeenByA rewrites it, when given.
    void negotiate(const QString& a, const QString& b,
                   const std::function<QString(const QString&)>& answerSeenByA = {});
    // Opens, negotiates and waits until both are connected.
    void connectPair(QString* a, QString* b, const QVariantMap& configuration);
    void connectPair(QString* a, QString* b);

    std::vector<Event> eventsOf(const QString& id, const QString& name) const;
    bool reached(const QString& id, const QString& state) const;
    bool channelOpen(const QString& id, const QString& channelId) const;
    // The remote channel with this label that the peer opened on connection id, or empty.
    QString remoteChannel(const QString& id, const QString& label) const;

    std::vector<mediaplugin::CaptureDevice> cameras_;
    telmora::Messenger messenger_;
    mediaplugin::MediaService service_;
    std::vector<Event> events_;
    QHash<QString, QString> channels_;  // the control channel each connection opened
    int candidateFailures_ = 0;

private:
    void onEvent(const QString& name, const QVariantMap& payload);
    void forwardCandidates();

    std::vector<std::pair<QString, QVariantMap>> pending_;
    QHash<QString, QString> peerOf_;
    QHash<QString, bool> remoteSet_;
};

}  // namespace mediatest
