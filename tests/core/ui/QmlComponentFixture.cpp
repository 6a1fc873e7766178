/*
 * Runs QML snippets in a real window and turns anything the engine complains about into a test
 * failure. SetUp prepares the engine, load builds and shows a scene, item and click find and tap
 * its parts, and TearDown destroys the scene and requires an empty warning list. The engine is
 * shared by all scenes of one test, so scales set through screenAdapter before load also apply to
 * the scene loaded afterwards.
 */
#include "tests/core/ui/QmlComponentFixture.h"

#include <QQmlComponent>
#include <QQuickStyle>
#include <QTest>

#include "app/core/ui/ScreenAdapter.h"

namespace tmtest {

void QmlComponentFixture::SetUpTestSuite() {
    // The style is the application's to choose, once and before the first scene imports
    // QtQuick.Controls; later calls would only print an error.
    static const bool styleChosen = [] {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        return true;
    }();
    Q_UNUSED(styleChosen);
}

void QmlComponentFixture::SetUp() {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Connected before any scene is loaded, so warnings raised while a scene is being created are
    // collected too.
    QObject::connect(&engine, &QQmlEngine::warnings, &engine,
                     [this](const QList<QQmlError>& list) { warnings += list; });
}

void QmlComponentFixture::TearDown() {
    // The scene goes first, so warnings raised by its destruction are still in the list when it is
    // checked.
    window.reset();
    EXPECT_TRUE(warnings.isEmpty()) << warningText().toStdString();
}

QQuickWindow* QmlComponentFixture::load(const QByteArray& qml) {
    QQmlComponent component(&engine);
    // The scene comes from memory; the URL only gives it a name for error messages and a base for
    // relative paths.
    component.setData(qml, QUrl(QStringLiteral("qrc:/tests/core/ui/Scene.qml")));
    // Owned here until the root is known to be a window, so the early returns below delete it.
    std::unique_ptr<QObject> root(component.create());
    if (!root) {
        ADD_FAILURE() << component.errorString().toStdString();
        return nullptr;
    }
    auto* scene = qobject_cast<QQuickWindow*>(root.get());
    if (!scene) {
        ADD_FAILURE() << "the scene's root is not a Window";
        return nullptr;
    }
    // Ownership moves from root to window. A scene loaded earlier in the same test is destroyed by
    // the reset.
    root.release();
    window.reset(scene);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        // Recorded as a failure, but the window is still returned, unlike in the two cases above.
        ADD_FAILURE() << "the scene's window was not shown";
    }
    return window.get();
}

// Depth first: a match inside one child's subtree wins over a later sibling. The starting item
// itself is not compared.
QQuickItem* QmlComponentFixture::childNamed(QQuickItem* under, const QString& name) {
    for (QQuickItem* child : under->childItems()) {
        if (child->objectName() == name) {
            return child;
        }
        if (QQuickItem* found = childNamed(child, name)) {
            return found;
        }
    }
    return nullptr;
}

QQuickItem* QmlComponentFixture::item(const char* objectName) const {
    if (!window) {
        return nullptr;
    }
    const QString name = QString::fromUtf8(objectName);
    if (auto* found = window->findChild<QQuickItem*>(name)) {
        return found;
    }
    // Views make their delegates without a QObject parent: search the visual tree too.
    return childNamed(window->contentItem(), name);
}

void QmlComponentFixture::click(QQuickItem* target) {
    // Mouse events take window coordinates, so the item's centre is mapped to the scene first. The
    // item needs its final size and position by then.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

app::ScreenAdapter* QmlComponentFixture::screenAdapter() {
    // The module's types are registered when a scene first imports it, so the singleton is
    // fetched through such a scene rather than by type id.
    QQmlComponent component(&engine);
    component.setData(
        "import QtQml\nimport Telmora\nQtObject { readonly property QtObject adapter: "
        "ScreenAdapter }\n",
        QUrl(QStringLiteral("qrc:/tests/core/ui/AdapterLookup.qml")));
    const std::unique_ptr<QObject> lookup(component.create());
    if (!lookup) {
        ADD_FAILURE() << component.errorString().toStdString();
        return nullptr;
    }
    // The lookup object dies on return, but the singleton belongs to the engine and stays valid as
    // long as the engine does. The result is null if the property holds another type.
    return qobject_cast<app::ScreenAdapter*>(lookup->property("adapter").value<QObject*>());
}

QString QmlComponentFixture::warningText() const {
    QStringList lines;
    for (const QQmlError& warning : warnings) {
        lines << warning.toString();
    }
    return lines.join(u'\n');
}

}  // namespace tmtest
