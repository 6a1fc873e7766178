/*
 * Serves the agreement page from two sources: the title follows from the route's type, which is
 * fixed at construction, while the text starts empty and arrives from the server after onStart().
 * onStart() does not wait for the request, so the page can be shown before there is any text.
 */
#include "app/pages/agreement/AgreementController.h"

#include <QPointer>

#include "app/core/api/Endpoints.h"
#include "app/core/json/JsonFields.h"
#include "app/pages/agreement/AgreementRules.h"

namespace app {

AgreementController::AgreementController(ApiClient& api, const QVariantMap& params, QObject* parent)
    : Controller(parent), api_(api), type_(params.value(QStringLiteral("type")).toString()) {}

void AgreementController::onStart() {
    loadAgreementText();
}

QString AgreementController::title() const {
    return agreementTitle(type_);
}

QCoro::Task<> AgreementController::loadAgreementText() {
    // The page may be closed during the request; content_ may be written only while self is still
    // set.
    QPointer<AgreementController> self(this);
    auto request = api::getPolicy(api_);
    const std::optional<Json> answer = co_await std::move(request);
    if (!self || !answer) {
        co_return;
    }
    const auto data = answer->find("data");
    if (data == answer->end() || !data->is_object()) {
        co_return;
    }
    if (std::optional<QString> content = textField(*data, "content")) {
        content_ = std::move(*content);
        emit contentChanged();
    }
}

}  // namespace app
