import QtQuick
import Telmora.Media

// The remote track drawn by the media plug-in's item, filling the box and cropping ("cover").
RemoteVideo {
    objectName: "remoteVideo"
}
