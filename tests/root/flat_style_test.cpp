// Raised controls under Qt Quick's software renderer: with the style the app picks for it, a
// dialog, popup, menu, drawer, raised pane, button and switch draw their backgrounds, and a
// raised popup keeps an outline that sets it off from the page behind.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

#include "app/root/ControlsStyle.h"

namespace {

// The page is a colour no Material control uses, so any pixel of it inside a control's
// background means that background was not drawn. The controls' own parts sit at known
// places: the test reads the background where no content covers it.
constexpr char kScene[] = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

Window {
    width: 900
    height: 600
    color: "#ff00ff"

    Pane {
        objectName: "pane"
        x: 200; y: 20; width: 140; height: 80
        Material.elevation: 2
    }
    Button {
        objectName: "button"
        x: 200; y: 120; width: 140; height: 60
        text: "x"
    }
    RoundButton {
        objectName: "roundButton"
        x: 360; y: 120; width: 60; height: 60
    }
    Switch {
        objectName: "switch"
        x: 200; y: 200
    }
    Dialog {
        objectName: "dialog"
        x: 450; y: 20; width: 200; height: 140
        visible: true
    }
    Popup {
        objectName: "popup"
        x: 450; y: 200; width: 200; height: 100
        visible: true
    }
    Menu {
        objectName: "menu"
        x: 680; y: 20; width: 180
        visible: true
        MenuItem { text: "a" }
    }
    Drawer {
        objectName: "drawer"
        width: 150; height: 600
        // Not dimming: the dim would cover every other control's colour.
        modal: false
        dim: false
        visible: true
    }
}
)";

// A pixel of the background a few pixels in from its left edge, halfway down (past any outline,
// inside a round button's circle, clear of centred labels), in window coordinates.
QPoint insideLeftEdge(QQuickItem* background) {
    return background->mapToScene(QPointF(6, background->height() / 2)).toPoint();
}

QQuickItem* backgroundOf(QObject* control) {
    return control->property("background").value<QQuickItem*>();
}

class FlatStyleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const bool chosen = [] {
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
            const QQuickWindow probe;
            app::chooseControlsStyle(probe.rendererInterface()->graphicsApi());
            return true;
        }();
        Q_UNUSED(chosen);
    }

    void SetUp() override {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(QStringLiteral("qrc:/tests/root/FlatScene.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_NE(window, nullptr) << component.errorString().toStdString();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_EQ(window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    }

    QObject* named(const char* name) const {
        return window->findChild<QObject*>(QString::fromLatin1(name));
    }

    // Grabs until the pixel is no longer the page's colour (popups open with a transition), or
    // gives up after two seconds; returns the last colour read.
    QColor settledColour(QPoint at) {
        const QColor page(0xff, 0x00, 0xff);
        QColor colour = page;
        for (int round = 0; round < 40; ++round) {
            colour = window->grabWindow().pixelColor(at);
            if (colour != page) {
                QTest::qWait(400);  // let the enter transition finish
                return window->grabWindow().pixelColor(at);
            }
            QTest::qWait(50);
        }
        return colour;
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(FlatStyleTest, OnlyTheSoftwareRendererLacksShaderEffects) {
    EXPECT_TRUE(app::drawsWithoutShaderEffects(QSGRendererInterface::Software));
    for (auto api : {QSGRendererInterface::OpenGL, QSGRendererInterface::Vulkan,
                     QSGRendererInterface::Direct3D11, QSGRendererInterface::Metal,
                     QSGRendererInterface::Unknown}) {
        EXPECT_FALSE(app::drawsWithoutShaderEffects(api)) << int(api);
    }
}

TEST_F(FlatStyleTest, RaisedControlsDrawTheirBackgrounds) {
    const QColor page(0xff, 0x00, 0xff);
    for (const char* name :
         {"pane", "button", "roundButton", "dialog", "popup", "menu", "drawer"}) {
        QObject* control = named(name);
        ASSERT_NE(control, nullptr) << name;
        QQuickItem* background = backgroundOf(control);
        ASSERT_NE(background, nullptr) << name;
        const QColor drawn = settledColour(insideLeftEdge(background));
        EXPECT_NE(drawn, page) << name << " background not drawn";
        // What was drawn is the background's own colour, not something else at that place.
        EXPECT_EQ(drawn.rgb(), background->property("color").value<QColor>().rgb()) << name;
    }
}

TEST_F(FlatStyleTest, TheSwitchHandleIsDrawn) {
    auto* control = qobject_cast<QQuickItem*>(named("switch"));
    ASSERT_NE(control, nullptr);
    auto* indicator = control->property("indicator").value<QQuickItem*>();
    ASSERT_NE(indicator, nullptr);
    // The handle is the indicator's round child; its centre lies on the track's left end.
    QQuickItem* handle = nullptr;
    for (QQuickItem* child : indicator->childItems()) {
        if (child->property("radius").toReal() > 0 && child->width() == child->height()) {
            handle = child;
        }
    }
    ASSERT_NE(handle, nullptr);
    const QPoint centre =
        handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    EXPECT_EQ(settledColour(centre).rgb(), handle->property("color").value<QColor>().rgb());
}

TEST_F(FlatStyleTest, RaisedPopupsAreOutlined) {
    for (const char* name : {"dialog", "popup", "menu"}) {
        QQuickItem* background = backgroundOf(named(name));
        ASSERT_NE(background, nullptr) << name;
        const QPoint inside = insideLeftEdge(background);
        const QColor fill = settledColour(inside);
        // The outline runs along the top edge, one pixel tall, away from the rounded corner.
        const QPoint edge = background->mapToScene(QPointF(background->width() / 2, 0)).toPoint();
        const QColor outline = window->grabWindow().pixelColor(edge);
        EXPECT_LT(outline.lightness(), fill.lightness()) << name;
        EXPECT_NE(outline.rgb(), QColor(0xff, 0x00, 0xff).rgb()) << name;
    }
}

}  // namespace
