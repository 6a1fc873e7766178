import QtQuick
import Telmora.Media

// The remote track drawn by the media plug-in's item, covering the box: the box has the host
// screen's shape, so the capture's bars are what is cut off and the screen fills the box.
RemoteVideo {
    objectName: "remoteVideo"
}
