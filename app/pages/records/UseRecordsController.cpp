/*
 * Loads the use records once at start and keeps the raw response. Rows are built from it at each
 * read of items(), so their relative times follow the clock at that moment.
 */
#include "app/pages/records/UseRecordsController.h"

#include "app/core/api/ApiClient.h"
#include "app/core/api/Endpoints.h"
#include "app/core/logging/AppLog.h"
#include "app/pages/records/UseRecordRules.h"

namespace app {

// An empty clock is replaced by the system clock, since items() calls now_ without a test.
UseRecordsController::UseRecordsController(ApiClient& api, NowClock now, QObject* parent)
    : Controller(parent), api_(&api), now_(now ? std::move(now) : systemClock()) {}

void UseRecordsController::onStart() {
    loadUseRecords();
}

QCoro::Task<> UseRecordsController::loadUseRecords() {
    if (!api_) {
        co_return;
    }
    QPointer<UseRecordsController> self(this);
    const std::optional<Json> answer = co_await api::getUseRecordList(*api_);
    if (!self) {
        co_return;
    }
    // No answer, or an unreadable one, leaves the earlier records in place.
    if (answer) {
        ReadResult<UseRecordListResponse> list = readRecord<UseRecordListResponse>(*answer);
        if (list) {
            records_ = std::move(*list.value);
            AppLog::logger().debug("use records: {} shown", items().size());
        } else {
            AppLog::logger().warn("use records: {}", list.error);
        }
    }
    refresh();
}

QVariantList UseRecordsController::items() const {
    QVariantList rows;
    // Both the data and its list may be absent; either gives no rows.
    if (!records_.data || !records_.data->items) {
        return rows;
    }
    for (const UseRecordItem& item : useRecordItems(*records_.data->items, now_())) {
        rows.append(item.toVariantMap());
    }
    return rows;
}

}  // namespace app
