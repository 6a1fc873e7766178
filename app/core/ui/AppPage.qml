import QtQuick
import QtQuick.Controls

// The base of every routed page: the router hands it its controller and route parameters.
Page {
    property QtObject controller
    property var params: ({})
}
