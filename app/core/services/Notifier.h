// Messages to the user above every page: toasts, notices (snack bars, 3 s at the top) and the
// loading overlay. The root view shows what this object asks for. Toasts are written to the log
// too: they are gone after a moment, and the log is where a report shows what the user was told.
#pragma once

#include <QObject>
#include <QString>

namespace app {

class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void showToast(const QString& text);
    // A toast with the information icon above the text: input errors and server messages.
    void showInfoToast(const QString& text);
    // The outcome of an action (a save, a removal, a sent form): a check mark above the text,
    // for failures as well as successes.
    void showResultToast(const QString& text);
    void showSnack(const QString& title, const QString& text) { emit snackRequested(title, text); }
    void showLoading() { emit loadingChanged(true); }
    void dismissLoading() { emit loadingChanged(false); }

signals:
    void toastRequested(const QString& text, bool withInfoIcon);
    void resultToastRequested(const QString& text);
    void snackRequested(const QString& title, const QString& text);
    void loadingChanged(bool visible);
};

}  // namespace app
