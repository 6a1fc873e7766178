// The ICE settings of a peer connection's configuration (its servers and its transport policy), in
// the form webrtcbin takes them.
//
// The app hands over the browser form ({iceServers: [{urls, username, credential}]}); webrtcbin
// wants URLs with the credentials inside: "turn://user:password@host:port". TURN REST credentials
// are "expiry:name" texts, so user and password are percent-encoded, or the ':' would split them
// in the wrong place.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace mediaplugin {

struct IceServerSettings {
    QString stunServer;       // "stun://host:port", empty for none (webrtcbin takes one)
    QStringList turnServers;  // "turn://user:password@host:port", every one is added
};

// "turn:host:port?transport=udp" (or "turns:") with its credentials as webrtcbin's URL; nothing
// for another scheme, a URL without a host, or a TURN server without a user name.
std::optional<QString> turnServerUrl(const QString& url, const QString& username,
                                     const QString& credential);

// "stun:host:port" as "stun://host:port"; nothing for another scheme or no host.
std::optional<QString> stunServerUrl(const QString& url);

// Every usable server of a configuration map; "urls" may be one text or a list of texts.
IceServerSettings iceServerSettings(const QVariantMap& configuration);

// Which candidates a connection gathers and uses: any, or only TURN relays (no host or
// server-reflexive candidate is announced, so the peers never learn each other's addresses).
enum class IceTransportPolicy { All, Relay };

// The configuration's "iceTransportPolicy" ("all" or "relay"; All when it names none); nothing for
// another value, which the connection refuses as a browser does.
std::optional<IceTransportPolicy> iceTransportPolicy(const QVariantMap& configuration);

}  // namespace mediaplugin
