// A one-shot wait for a reply map, given up after a time-out.
#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

#include "app/core/json/Json.h"
#include "app/core/json/JsonReads.h"

namespace app {

class ReplyWaiter : public QObject {
    Q_OBJECT
public:
    explicit ReplyWaiter(std::chrono::milliseconds timeout = std::chrono::seconds(5),
                         QObject* parent = nullptr);

    // The reply, or "Already start listen" at once while another wait is pending, or "Time out"
    // when no reply came in time.
    QCoro::Task<JsonRead<Json>> wait();
    // Ends the pending wait with reply; false when no wait is pending.
    bool complete(const Json& reply);
    bool isPending() const { return pending_; }

signals:
    void replied();

private:
    std::chrono::milliseconds timeout_;
    bool pending_ = false;
    std::optional<Json> reply_;
};

}  // namespace app
