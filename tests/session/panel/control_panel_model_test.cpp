// The control panel model: the view state after a session, the video fit, the rails as shown,
// and that each property announces its own change and only its own.
#include <gtest/gtest.h>

#include <QMetaProperty>
#include <QSignalSpy>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/session/menu/SessionMenu.h"
#include "app/session/panel/ControlPanelModel.h"

namespace {

using app::ControlPanelModel;
using app::Json;

// A spy on every property's change signal, by property name.
class PropertySpies {
public:
    // Starts at propertyOffset() to leave out what QObject itself declares, such as objectName.
    // Each property needs a notify signal, since its signature is what the spy connects to. The
    // spies start counting here, so changes made to the model earlier are not seen.
    explicit PropertySpies(ControlPanelModel& model) {
        const QMetaObject* meta = model.metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            // The "2" is the prefix the SIGNAL() macro puts before a signature; QSignalSpy expects
            // it in this string form.
            spies_[property.name()] = std::make_unique<QSignalSpy>(
                &model, QByteArray("2") + property.notifySignal().methodSignature());
        }
    }
    // The properties that announced a change since the last call, with their counts.
    std::map<std::string, int> take() {
        // Reading empties the spies, so each call covers the steps since the last one. Silent
        // properties are left out of the result, and comparing it with an exact map therefore also
        // proves that no other property spoke.
        std::map<std::string, int> changed;
        for (auto& [name, spy] : spies_) {
            if (!spy->isEmpty()) {
                changed[name] = int(spy->count());
                spy->clear();
            }
        }
        return changed;
    }
    size_t size() const { return spies_.size(); }

private:
    // Held by pointer because a QSignalSpy is a QObject and can be neither copied nor moved.
    std::map<std::string, std::unique_ptr<QSignalSpy>> spies_;
};

using Changes = std::map<std::string, int>;

TEST(ControlPanelModelTest, EveryPropertyHasASignalOfItsOwn) {
    ControlPanelModel model;
    const QMetaObject* meta = model.metaObject();
    // Maps a signal's signature to the property that uses it; a signature met twice means two
    // properties share a signal, and the message names both.
    std::map<QByteArray, QByteArray> signalOwners;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        ASSERT_TRUE(property.hasNotifySignal()) << property.name();
        const QByteArray signal = property.notifySignal().methodSignature();
        EXPECT_FALSE(signalOwners.contains(signal))
            << property.name() << " shares " << signal.constData() << " with "
            << signalOwners[signal].constData();
        signalOwners[signal] = property.name();
    }
    // Without this, a model that declared no properties would pass, as the loop would check
    // nothing.
    EXPECT_FALSE(signalOwners.empty());
}

TEST(ControlPanelModelTest, AChangeAnnouncesOnlyItsOwnPropertyAndOnlyWhenItChanged) {
    ControlPanelModel model;
    PropertySpies spies(model);
    model.setRemoteVideoShown(true);
    // The second call sets the value already held and must stay silent, so the count below is 1
    // and not 2. remoteVideoWanted is derived and follows at once, as no layer covers the video
    // yet.
    model.setRemoteVideoShown(true);
    EXPECT_EQ(spies.take(), (Changes{{"remoteVideoShown", 1}, {"remoteVideoWanted", 1}}));
    model.toggleMenu();
    EXPECT_EQ(spies.take(), (Changes{{"menuVisible", 1}}));
    EXPECT_FALSE(model.menuVisible());
    // Observer mode is on by default, so false is a real change here.
    model.setObserverMode(false);
    EXPECT_EQ(spies.take(), (Changes{{"observerMode", 1}}));
    model.setRemoteVideoTrackId("t1");
    EXPECT_EQ(spies.take(), (Changes{{"remoteVideoTrackId", 1}}));
    // The overlays close together; what was closed already says nothing.
    model.setPermissionsVisible(true);
    model.setFileManagerVisible(true);
    model.setTransferListVisible(true);
    model.setChatVisible(true);
    model.setTerminalVisible(true);
    // Drops the announcements of opening the layers, leaving those of hideOverlays() alone to be
    // compared.
    spies.take();
    model.hideOverlays();
    // The status panel is open from the start and closes too. remoteVideoWanted is absent although
    // remoteVideoShown goes off: the chat and the file manager had already made it false, so its
    // value does not change.
    EXPECT_EQ(spies.take(), (Changes{{"chatVisible", 1},
                                     {"fileManagerVisible", 1},
                                     {"permissionsVisible", 1},
                                     {"remoteVideoShown", 1},
                                     {"statusPanelVisible", 1},
                                     {"terminalVisible", 1},
                                     {"transferListVisible", 1}}));
}

TEST(ControlPanelModelTest, TheVideoIsWantedWhileShownAndNoLayerHidesIt) {
    ControlPanelModel model;
    PropertySpies spies(model);
    // The layer opens before the video is shown, so that the flag and the derived value can be
    // seen to differ.
    model.setFileManagerVisible(true);
    spies.take();
    // A track arrives while the file manager is open: the flag is on, the video still hidden.
    model.setRemoteVideoShown(true);
    EXPECT_EQ(spies.take(), (Changes{{"remoteVideoShown", 1}}));
    EXPECT_FALSE(model.remoteVideoWanted());
    // Closing the layer is enough to bring the video back: remoteVideoShown stayed on underneath
    // and is not announced again.
    model.setFileManagerVisible(false);
    EXPECT_EQ(spies.take(), (Changes{{"fileManagerVisible", 1}, {"remoteVideoWanted", 1}}));
    EXPECT_TRUE(model.remoteVideoWanted());

    // Each covering layer hides it, and only while it is open; the terminal lets it show.
    using Setter = void (ControlPanelModel::*)(bool);
    // Pairs each setter with whether its layer hides the video. Every layer is closed again before
    // the next opens, so each result comes from one layer alone. A new layer needs a row here.
    for (const auto& [setter, hides] :
         std::vector<std::pair<Setter, bool>>{{&ControlPanelModel::setChatVisible, true},
                                              {&ControlPanelModel::setTransferListVisible, true},
                                              {&ControlPanelModel::setFileManagerVisible, true},
                                              {&ControlPanelModel::setTerminalVisible, false},
                                              {&ControlPanelModel::setPermissionsVisible, false}}) {
        (model.*setter)(true);
        EXPECT_EQ(model.remoteVideoWanted(), !hides);
        (model.*setter)(false);
        EXPECT_TRUE(model.remoteVideoWanted());
    }
    // This switches remoteVideoShown itself off, so unlike closing a single layer it does not
    // bring the video back.
    model.hideOverlays();
    EXPECT_FALSE(model.remoteVideoWanted());
    // Turned on again so that reset() has something to clear.
    model.setRemoteVideoShown(true);
    model.reset();
    EXPECT_FALSE(model.remoteVideoWanted());
}

TEST(ControlPanelModelTest, ResetClosesOverlaysAndKeepsThePanels) {
    ControlPanelModel model;
    // A menu with sub menus is needed for the selection below; without it, the empty sub rail
    // after the reset would prove nothing.
    app::Menu menu = app::buildMainMenu(true);
    app::buildSubMenus(menu, false);
    model.setMenu(menu);
    // Every flag away from its default, so that a kept and a reset flag differ.
    model.setRemoteVideoShown(true);
    model.toggleMenu();
    model.setStatusPanelVisible(false);
    model.setPermissionsVisible(true);
    model.setFileManagerVisible(true);
    model.setTransferListVisible(true);
    model.setChatVisible(true);
    model.setTerminalVisible(true);
    model.setKeyboardRowVisible(true);
    model.setMenuLabelsShown(false);
    model.setObserverMode(false);
    model.setMousePadMode(true);
    // Main entry first: choosing one clears the sub selection, so the other order would lose it.
    model.selectMenuEntry(1);
    model.selectSubEntry(1);

    model.reset();

    // Reset.
    EXPECT_FALSE(model.remoteVideoShown());
    EXPECT_FALSE(model.permissionsVisible());
    EXPECT_FALSE(model.fileManagerVisible());
    EXPECT_FALSE(model.transferListVisible());
    EXPECT_FALSE(model.chatVisible());
    EXPECT_FALSE(model.terminalVisible());
    EXPECT_FALSE(model.keyboardRowVisible());
    EXPECT_TRUE(model.menuLabelsShown());
    EXPECT_TRUE(model.observerMode());
    // -1 stands for no selection. The sub rail follows from the selected entry and so empties with
    // it, although the menu was set.
    EXPECT_EQ(model.selectedMenuEntry(), -1);
    EXPECT_EQ(model.selectedSubEntry(), -1);
    EXPECT_TRUE(model.subMenu().isEmpty());
    // Kept.
    EXPECT_FALSE(model.statusPanelVisible());
    // These three still hold what the test gave them, the opposite of their defaults: panel
    // closed, mouse pad on, menu hidden.
    EXPECT_TRUE(model.mousePadMode());
    EXPECT_FALSE(model.menuVisible());
}

TEST(ControlPanelModelTest, TheRailsShowTheSelectedEntrysSubMenuAndFollowEdits) {
    ControlPanelModel model;
    app::Menu menu = app::buildMainMenu(true);
    app::buildSubMenus(menu, false);
    PropertySpies spies(model);
    model.setMenu(menu);
    // The sub rail stays silent, as no entry is selected yet and it is empty before and after.
    EXPECT_EQ(spies.take(), (Changes{{"mainMenu", 1}}));
    EXPECT_EQ(model.mainMenu(), app::menuForView(menu));

    model.selectMenuEntry(1);  // 远程桌面
    EXPECT_EQ(spies.take(), (Changes{{"selectedMenuEntry", 1}, {"subMenu", 1}}));
    // The rails hold the form that menuForView makes for the view, not the Menu itself, so the
    // expected value goes through the same conversion.
    EXPECT_EQ(model.subMenu(), app::menuForView(menu[1].subMenu));
    model.selectSubEntry(0);
    EXPECT_EQ(spies.take(), (Changes{{"selectedSubEntry", 1}}));

    // Choosing another entry forgets the sub selection; a main entry without subs has no rail.
    model.selectMenuEntry(0);
    // Three changes from one call: the entry goes from 1 to 0, the sub selection from 0 to -1, and
    // the sub rail from seven entries to none.
    EXPECT_EQ(spies.take(),
              (Changes{{"selectedMenuEntry", 1}, {"selectedSubEntry", 1}, {"subMenu", 1}}));
    EXPECT_TRUE(model.subMenu().isEmpty());
    model.selectMenuEntry(1);
    spies.take();

    // The edit works on the model's own menu by reference. The main rail does not show the label
    // of a sub entry, so mainMenu stays silent and the sub rail alone is announced.
    model.editMenu([](app::Menu& m) { m[1].subMenu[0].label = app::menu_labels::kControl; });
    EXPECT_EQ(spies.take(), (Changes{{"subMenu", 1}}));
    EXPECT_EQ(model.subMenu()[0].toMap()["label"].toString(), app::menu_labels::kControl);
    // An edit that changes nothing shown says nothing.
    model.editMenu([](app::Menu&) {});
    // What counts is the shown result, not the call: editMenu may be used without checking first
    // whether anything will differ.
    EXPECT_TRUE(spies.take().empty());
}

TEST(ControlPanelModelTest, TheRemoteScreenIsFittedIntoTheLocalView) {
    ControlPanelModel model;
    PropertySpies spies(model);
    // A spy of its own, because videoScaleChanged is not the notify signal of a property: the map
    // below does not list it although the scale changed.
    QSignalSpy scale(&model, &ControlPanelModel::videoScaleChanged);
    model.applyRemoteScreenSize(Json{{"width", 2560.0}, {"height", 1440.0}});
    EXPECT_EQ(model.remoteScreenSize(), QSizeF(2560, 1440));
    // In the default view the height is the limit: 740 / 1440 is about 0.514, which makes the
    // video about 1316 wide and exactly 740 high.
    EXPECT_NEAR(model.videoScale(), 740.0 / 1440, 1e-9);
    EXPECT_NEAR(model.fittedVideoWidth(), 2560 * 740.0 / 1440, 1e-9);
    EXPECT_DOUBLE_EQ(model.fittedVideoHeight(), 740);
    EXPECT_EQ(scale.count(), 1);
    EXPECT_EQ(
        spies.take(),
        (Changes{{"fittedVideoHeight", 1}, {"fittedVideoWidth", 1}, {"remoteScreenSize", 1}}));

    // A portrait view takes the full width.
    model.setLocalViewSize(400, 800);
    EXPECT_EQ(model.localViewSize(), QSizeF(400, 800));
    // The smaller ratio wins: 400 / 2560 = 0.15625 against 800 / 1440, about 0.556. The video is
    // then 400 by 225; the larger ratio would make it wider than the view.
    EXPECT_NEAR(model.videoScale(), 400.0 / 2560, 1e-9);
    EXPECT_DOUBLE_EQ(model.fittedVideoWidth(), 400);
    EXPECT_EQ(scale.count(), 2);
    // No usable size changes nothing.
    model.setLocalViewSize(0, 800);
    // One bad side rejects the whole size: neither the valid height of 1080 here nor the 800 above
    // is taken over on its own.
    model.applyRemoteScreenSize(Json{{"width", -1}, {"height", 1080}});
    EXPECT_EQ(model.localViewSize(), QSizeF(400, 800));
    EXPECT_EQ(model.remoteScreenSize(), QSizeF(2560, 1440));
    EXPECT_EQ(scale.count(), 2);
    // Clears what the change to 400 by 800 announced, so that the repeat below is judged alone.
    spies.take();
    // The same size again is no change.
    model.setLocalViewSize(400, 800);
    EXPECT_TRUE(spies.take().empty());
}

}  // namespace
