// The transfer list's row rules for QML: a delegate binds its title and its lower part to these,
// with the row's roles as arguments, so both follow every change of the row.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace app {

class TransferRows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit TransferRows(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QString title(bool received, const QString& path, const QString& to) const;
    // "progress", "failed", "done" or "open".
    Q_INVOKABLE QString part(bool received, double progress, bool failed, const QString& to) const;
};

}  // namespace app
