// Backs a device ID text field: re-groups the text after every edit (see formatDeviceIdEdit) and
// offers the ID itself, without the blanks the grouping adds.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace app {

class DeviceIdTextController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY deviceIdChanged)

public:
    explicit DeviceIdTextController(QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QString deviceId() const;

    // Formats the field after the user changed oldText into newText, leaving the cursor at
    // cursorPosition. Returns {"text": QString, "cursor": int} for the field and takes the text.
    Q_INVOKABLE QVariantMap format(const QString& oldText, const QString& newText,
                                   int cursorPosition);

signals:
    void textChanged();
    void deviceIdChanged();

private:
    QString m_text;
};

}  // namespace app
