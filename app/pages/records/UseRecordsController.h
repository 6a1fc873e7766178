// The use-record page ("/use-records"): the signed-in user's latest remote actions as the
// account server recorded them, loaded once when the page opens (the first page of ten).
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QPointer>
#include <QVariantList>

#include "app/core/models/RecordModels.h"
#include "app/core/routing/Controller.h"
#include "app/pages/device/list/RelativeTime.h"

namespace app {

class ApiClient;

class UseRecordsController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /use-records route")
    // One map per record (see UseRecordItem), in the server's order; empty: the empty state.
    Q_PROPERTY(QVariantList items READ items NOTIFY refreshed)
public:
    UseRecordsController(ApiClient& api, NowClock now = systemClock(), QObject* parent = nullptr);

    // Starts loadUseRecords.
    void onStart() override;
    // GET the first page; an answer replaces the list. The page is rebuilt in any case.
    QCoro::Task<> loadUseRecords();

    const UseRecordListResponse& records() const { return records_; }
    QVariantList items() const;

private:
    QPointer<ApiClient> api_;
    NowClock now_;
    UseRecordListResponse records_;
};

}  // namespace app
