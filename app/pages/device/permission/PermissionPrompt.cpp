#include "app/pages/device/permission/PermissionPrompt.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>

namespace app {

PermissionPrompt::~PermissionPrompt() {
    settle(false);
}

QCoro::Task<bool> PermissionPrompt::showPermissionRequestDialog(QVariantList rows) {
    settle(false);
    auto request = std::make_shared<Answer>();
    open_ = request;
    emit pendingChanged();
    emit permissionRequested(rows);
    // A named awaiter: GCC 12 destroys a temporary awaiter that holds a shared pointer one time
    // too many across the suspension, which frees the answer before it is read.
    AnswerAwaiter awaiter{request};
    co_await awaiter;
    // Only the shared answer is read here: the prompt may be gone by now.
    co_return request->granted;
}

void PermissionPrompt::answer(bool granted) {
    settle(granted);
}

void PermissionPrompt::settle(bool granted) {
    const std::shared_ptr<Answer> request = std::exchange(open_, nullptr);
    if (!request) {
        return;
    }
    request->given = true;
    request->granted = granted;
    if (const std::coroutine_handle<> waiting = std::exchange(request->waiting, {})) {
        // The application object outlives every prompt; it carries the resumption.
        QTimer::singleShot(0, QCoreApplication::instance(), [waiting] { waiting.resume(); });
    }
    emit pendingChanged();
}

}  // namespace app
