// The real-time media plug-in's channel: the contract between the app and the plug-in.
//
// Methods (arguments and answers are maps; JSON-like values travel as QVariantMap/QVariantList):
//   createPeerConnection  {configuration (+iceTransportPolicy), constraints} -> {peerConnectionId}
//   addTransceiver        {peerConnectionId, kind: "audio"|"video", direction: "sendrecv"|...}
//   createDataChannel     {peerConnectionId, label, options}      -> {dataChannelId}
//   createOffer           {peerConnectionId, constraints}         -> {sdp, type}
//   createAnswer          {peerConnectionId, constraints}         -> {sdp, type}
//   setLocalDescription   {peerConnectionId, description: {sdp, type}}
//   setRemoteDescription  {peerConnectionId, description: {sdp, type}}
//   addCandidate          {peerConnectionId, candidate: {candidate, sdpMid, sdpMLineIndex}}
//   dataChannelSend       {peerConnectionId, dataChannelId, text | binary (QByteArray)}
//                         a message longer than both sides take (64 KB at most, the UTF-8 bytes
//                         of a text) is refused with the reason; runs inside the app's call
//                         when nothing is queued before it (the answer still comes later)
//   closeDataChannel      {peerConnectionId, dataChannelId}
//                         the channel goes "closing" then "closed" on both sides; a channel that
//                         is closed already answers success, an unknown one an error. Messages
//                         still in flight either way may be dropped (webrtcbin does not wait for
//                         them): close once the peer has confirmed what it had to get
//   closePeerConnection   {peerConnectionId}
//   disposePeerConnection {peerConnectionId}   the connection and its channels are forgotten
// Local media streams (captures that live until stopped, independent of any connection):
//   getDisplayMedia       {width, height, frameRate}             -> {streamId, tracks: [{trackId,
//   kind}]}
//                         the X11 screen of the app's display, scaled to width x height
//   getUserMedia          {audio: bool, video: bool, deviceId?, testSource?: bool}
//                                                                 -> {streamId, tracks: [{trackId,
//                                                                 kind}]}
//                         camera and/or microphone ("no camera" / "no microphone" when missing);
//                         testSource: generated picture and tone instead of the devices
//   stopStream            {streamId}                             the captures stop and are released
//   switchCamera          {trackId}    the camera track takes its picture from the next camera
//   setSenderTrack        {peerConnectionId, kind: "audio"|"video", trackId (null: detach)}
//                         the one sender of that kind sends the track (no renegotiation)
// A method that fails answers an error whose message says why.
// Remote video is drawn by the plug-in's QML item: import Telmora.Media; RemoteVideo { trackId }.
//
// Events (payload maps, every one names its peerConnectionId):
//   iceCandidate         {candidate: {candidate, sdpMid, sdpMLineIndex}}
//   connectionState      {state: "new"|"connecting"|"connected"|"disconnected"|"failed"|"closed"}
//   track                {trackId, kind: "audio"|"video", streamIds: [..]}
//   dataChannel          {dataChannelId, label}         a channel the peer opened; its state
//                                                       and messages follow, none missed
//   dataChannelState     {dataChannelId, state: "connecting"|"open"|"closing"|"closed"}
//   dataChannelMessage   {dataChannelId, text | binary}   reaches the app as soon as the
//                                                       plug-in has it, behind any queued event
//   renegotiationNeeded  {}
#pragma once

#include <QString>

namespace app::media {

inline const QString kChannel = QStringLiteral("telmora/media");

namespace method {
inline const QString createPeerConnection = QStringLiteral("createPeerConnection");
inline const QString addTransceiver = QStringLiteral("addTransceiver");
inline const QString createDataChannel = QStringLiteral("createDataChannel");
inline const QString createOffer = QStringLiteral("createOffer");
inline const QString createAnswer = QStringLiteral("createAnswer");
inline const QString setLocalDescription = QStringLiteral("setLocalDescription");
inline const QString setRemoteDescription = QStringLiteral("setRemoteDescription");
inline const QString addCandidate = QStringLiteral("addCandidate");
inline const QString dataChannelSend = QStringLiteral("dataChannelSend");
inline const QString closeDataChannel = QStringLiteral("closeDataChannel");
inline const QString closePeerConnection = QStringLiteral("closePeerConnection");
inline const QString disposePeerConnection = QStringLiteral("disposePeerConnection");
inline const QString getDisplayMedia = QStringLiteral("getDisplayMedia");
inline const QString getUserMedia = QStringLiteral("getUserMedia");
inline const QString stopStream = QStringLiteral("stopStream");
inline const QString setSenderTrack = QStringLiteral("setSenderTrack");
inline const QString switchCamera = QStringLiteral("switchCamera");
}  // namespace method

namespace event {
inline const QString iceCandidate = QStringLiteral("iceCandidate");
inline const QString connectionState = QStringLiteral("connectionState");
inline const QString track = QStringLiteral("track");
inline const QString dataChannel = QStringLiteral("dataChannel");
inline const QString dataChannelState = QStringLiteral("dataChannelState");
inline const QString dataChannelMessage = QStringLiteral("dataChannelMessage");
inline const QString renegotiationNeeded = QStringLiteral("renegotiationNeeded");
}  // namespace event

}  // namespace app::media
