/*
 * Turns each toast call into a debug log line and a signal; plain and information toasts share
 * toastRequested and differ only in its flag.
 */
#include "app/core/services/Notifier.h"

#include "app/core/logging/AppLog.h"

namespace app {

void Notifier::showToast(const QString& text) {
    AppLog::logger().debug("toast: {}", text.toStdString());
    emit toastRequested(text, false);
}

void Notifier::showInfoToast(const QString& text) {
    AppLog::logger().debug("info toast: {}", text.toStdString());
    emit toastRequested(text, true);
}

void Notifier::showResultToast(const QString& text) {
    AppLog::logger().debug("result toast: {}", text.toStdString());
    emit resultToastRequested(text);
}

}  // namespace app
