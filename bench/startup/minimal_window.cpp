// tm_minimal_quick_window: the least a Qt Quick program does before its first picture — one
// window with one coloured rectangle, the size of the app's window. The start-up benchmark
// measures it beside the app, as the floor a Qt Quick start cannot go below here.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        Window {
            width: 1280
            height: 740
            visible: true
            Rectangle { anchors.fill: parent; color: "#3478f6" }
        }
    )");
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    return application.exec();
}
