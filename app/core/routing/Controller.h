// Base of every screen controller: started once when the registry hands it out, closed when its
// route is released. `refreshed` is the controller-wide refresh: views bound to it rebuild.
#pragma once

#include <QObject>

namespace app {

class Controller : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Runs once, right after the registry has created or taken the controller.
    virtual void onStart() {}
    // Runs when the controller's route closes, before the controller is let go.
    virtual void onClose() {}

    void refresh() { emit refreshed(); }

signals:
    void refreshed();
};

}  // namespace app
