// The controllers of the notice pages. The notices are fixed in the app: the list holds five
// entries, each shown as the same sample notice.
#pragma once

#include <qqmlintegration.h>
#include <QVariantList>

#include "app/core/routing/Controller.h"

namespace app {

class NoticeListController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /notice-list route")
    Q_PROPERTY(QVariantList notices READ notices NOTIFY refreshed)
public:
    using Controller::Controller;

    // Appends the entries 0 to 4.
    void onStart() override {
        for (int entry = 0; entry < 5; ++entry) {
            notices_.append(entry);
        }
        refresh();
    }

    const QVariantList& notices() const { return notices_; }

private:
    QVariantList notices_;
};

class NoticeDetailController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /notice-detail route")
public:
    using Controller::Controller;
};

}  // namespace app
