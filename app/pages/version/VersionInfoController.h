// The app's version for the screens that show it (the connect tab's version line).
#pragma once

#include <qqmlintegration.h>

#include "app/core/routing/Controller.h"
#include "app/pages/version/VersionInfo.h"

namespace app {

class VersionInfoController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home page")
    Q_PROPERTY(QString versionLine READ currentVersionLine NOTIFY refreshed)
public:
    explicit VersionInfoController(AppVersion current, QObject* parent = nullptr)
        : Controller(parent), current_(std::move(current)) {}

    const AppVersion& current() const { return current_; }
    QString currentVersionLine() const { return versionLine(current_); }

private:
    AppVersion current_;
};

}  // namespace app
