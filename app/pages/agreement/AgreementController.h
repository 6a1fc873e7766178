// The controller of "/agreement": which agreement was asked for and the text the server gives.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QVariantMap>

#include "app/core/routing/Controller.h"

namespace app {

class ApiClient;

class AgreementController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /agreement route")
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
public:
    // params: the route's parameters; "type" chooses the title.
    AgreementController(ApiClient& api, const QVariantMap& params, QObject* parent = nullptr);

    // Takes the type and loads the text.
    void onStart() override;

    const QString& type() const { return type_; }
    QString title() const;
    const QString& content() const { return content_; }

    // Every type shows the same text; without an answer the content stays as it is.
    QCoro::Task<> loadAgreementText();

signals:
    void contentChanged();

private:
    ApiClient& api_;
    QString type_;
    QString content_;
};

}  // namespace app
