// One yes/no question to the user at a time, awaited by the flow that asks it. The view shows the
// question when it is requested and hands the answer back; a question still open when the prompt
// goes ends unanswered, so that no waiting flow is left hanging.
#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <optional>

namespace app {

class ConfirmationPrompt : public QObject {
    Q_OBJECT
public:
    // Unanswered: the question was closed without a choice (a tap outside the dialog).
    enum class Answer { Yes, No, Unanswered };

    explicit ConfirmationPrompt(QObject* parent = nullptr);
    ~ConfirmationPrompt() override;

    // Prints the title and asks; a second question while one is open is not asked (Unanswered).
    QCoro::Task<Answer> ask(QString title, QString text);
    // Answers the open question; nothing when none is open or it has its answer already.
    void answer(Answer answer);
    bool isAsking() const { return asking_; }

signals:
    void requested(const QString& title, const QString& text);
    void settled();

private:
    bool asking_ = false;
    std::optional<Answer> answer_;
};

}  // namespace app
