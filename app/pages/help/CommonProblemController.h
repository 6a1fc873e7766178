// The controller of "/common-problem": one question and its answer, from the route's parameters.
#pragma once

#include <qqmlintegration.h>
#include <QVariantMap>

#include "app/core/routing/Controller.h"

namespace app {

class CommonProblemController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /common-problem route")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString content READ content CONSTANT)
public:
    // "title" and "content" of params; an absent one is the empty text.
    explicit CommonProblemController(const QVariantMap& params, QObject* parent = nullptr)
        : Controller(parent),
          title_(params.value(QStringLiteral("title")).toString()),
          content_(params.value(QStringLiteral("content")).toString()) {}

    const QString& title() const { return title_; }
    const QString& content() const { return content_; }

private:
    QString title_;
    QString content_;
};

}  // namespace app
