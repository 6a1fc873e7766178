// The special-keys row: four sticky modifiers (Ctrl, Alt, Shift, Meta) that stay on until tapped
// again and apply to every key sent meanwhile, and eight keys a phone or tablet keyboard lacks.
#pragma once

#include <qqmlintegration.h>
#include <QObject>
#include <QVariantList>
#include <array>
#include <functional>
#include <string_view>

#include "app/core/prefs/PrefsHelper.h"
#include "app/session/input/KeyObject.h"

namespace app {

class SpecialKeysController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the remote input controller")
    // Twelve flags in the order Ctrl, Alt, Shift, Meta, Esc, Insert, Delete, Home, End, PgUp,
    // PgDown, Tab; a button shows selected while its flag is on.
    Q_PROPERTY(QVariantList flags READ flags NOTIFY flagsChanged)
public:
    using Sink = std::function<void(const Json&)>;

    static constexpr int kKeyCount = 12;
    static constexpr int kCtrl = 0;
    static constexpr int kAlt = 1;
    static constexpr int kShift = 2;
    static constexpr int kMeta = 3;

    explicit SpecialKeysController(Sink sink, QObject* parent = nullptr);

    QVariantList flags() const;
    bool flag(int index) const;

    // A tap on the row: 0..3 switch a sticky modifier, 4..11 send their key down and up.
    Q_INVOKABLE void onSpecialKeyPressed(int index);
    // All flags off, for a new session.
    Q_INVOKABLE void clear();

    KeyModifiers stickyModifiers() const;

    void setObserverMode(bool on) { observerMode_ = on; }

signals:
    void flagsChanged();

private:
    // Sends the named key with the sticky modifiers only (keys held on the keyboard are not
    // looked at), unless observing.
    void sendSpecialKey(std::string_view name, KeyAction action);

    Sink sink_;
    bool observerMode_ = false;
    std::array<bool, kKeyCount> flags_{};
};

}  // namespace app
