// The controller of "/customer-service": the common questions from the server, the set that shows
// and the address of the online help.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QRandomGenerator>
#include <QVariantList>
#include <vector>

#include "app/core/routing/Controller.h"
#include "app/pages/help/HelpCenterRules.h"

namespace telmora {
class Messenger;
}

namespace app {

class ApiClient;

class HelpCenterController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /customer-service route")
    // The questions that show, each {title, content, route}.
    Q_PROPERTY(QVariantList shownQuestions READ shownQuestions NOTIFY refreshed)
    Q_PROPERTY(QString helpAddress READ helpAddress NOTIFY refreshed)
public:
    HelpCenterController(ApiClient& api, telmora::Messenger* messenger, QString defaultAddress,
                         QRandomGenerator random, QObject* parent = nullptr);

    // Loads the questions once.
    void onStart() override;

    const std::vector<FaqQuestion>& questions() const { return questions_; }
    const QString& helpAddress() const { return helpAddress_; }
    QVariantList shownQuestions() const;

    QCoro::Task<> loadCommonQuestions();
    // "换一批": all questions in a new random order; with none nothing changes.
    Q_INVOKABLE void reshuffle();
    // "在线帮助中心": the online help in the system's browser.
    Q_INVOKABLE void openOnlineHelp();

private:
    ApiClient& api_;
    telmora::Messenger* messenger_;
    QString helpAddress_;
    QRandomGenerator random_;
    std::vector<FaqQuestion> questions_;
};

}  // namespace app
