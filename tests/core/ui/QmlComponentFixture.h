// Loads small QML scenes that use the Telmora module, the way the app does: Material style,
// module resources under qrc:/qt/qml. Collects every QML warning so a test can require none.
#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

namespace app {
class ScreenAdapter;
}

namespace tmtest {

class QmlComponentFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Creates the scene (its root must be a Window) and returns it; null, with a test failure,
    // when the QML does not load.
    QQuickWindow* load(const QByteArray& qml);
    // The item with this objectName in the loaded scene, or null.
    QQuickItem* item(const char* objectName) const;
    // The first item with this objectName in the visual tree below under (delegates of views
    // have no QObject parent), or null.
    static QQuickItem* childNamed(QQuickItem* under, const QString& name);
    // Presses and releases the left button in the middle of the item.
    void click(QQuickItem* target);
    // The engine's ScreenAdapter singleton; created on first use like in the app.
    app::ScreenAdapter* screenAdapter();
    // Warnings the engine reported so far, one per line.
    QString warningText() const;

    QQmlEngine engine;
    QList<QQmlError> warnings;
    std::unique_ptr<QQuickWindow> window;
};

}  // namespace tmtest
