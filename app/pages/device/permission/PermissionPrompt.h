// The C++ side of the permission request dialog: a feature asks the user to grant something and
// awaits the answer. The dialog (PermissionRequestDialog.qml) listens to permissionRequested and
// reports the answer through answer().
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QObject>
#include <QVariantList>
#include <coroutine>
#include <memory>

namespace app {

class PermissionPrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++ and handed to the dialog")
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)
public:
    using QObject::QObject;
    // A request still open is answered "no": its caller must not wait for ever.
    ~PermissionPrompt() override;

    // Shows the dialog with the rows ({icon, title, subtitle} each) and completes with the
    // user's answer: true only for "确定". A request made while another is open answers the
    // earlier one "no" and takes its place.
    QCoro::Task<bool> showPermissionRequestDialog(QVariantList rows);

    // The dialog's answer to the open request; ignored when none is open.
    Q_INVOKABLE void answer(bool granted);

    bool pending() const { return static_cast<bool>(open_); }

signals:
    void permissionRequested(const QVariantList& rows);
    void pendingChanged();

private:
    // One request's answer, shared between the waiting coroutine and the prompt.
    struct Answer {
        bool given = false;
        bool granted = false;
        std::coroutine_handle<> waiting;
    };
    // Suspends the requesting coroutine until its answer is given.
    struct AnswerAwaiter {
        std::shared_ptr<Answer> answer;
        bool await_ready() const noexcept { return answer->given; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { answer->waiting = handle; }
        void await_resume() const noexcept {}
    };

    // Gives the open request its answer; the caller resumes on a later turn of the event loop, so
    // that nothing runs inside the dialog's click handler.
    void settle(bool granted);

    std::shared_ptr<Answer> open_;
};

}  // namespace app
