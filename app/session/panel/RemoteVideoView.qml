import QtQuick
import Telmora.Media

// The remote track drawn by the media plug-in's item over the whole box: the host's screen without
// the bars its capture added (the page gives the item the screen's size). The box has the
// screen's shape, so the screen fills it and a point of the box is the host point the pointer
// sends for it.
RemoteVideo {
    objectName: "remoteVideo"
}
