/*
 * Serves the about page: it opens the web site and sends recent log files. uploadLogs() is a
 * coroutine that lists the folder on a pool thread, filters the listing by date and then sends the
 * files one after another. The controller may be destroyed at any of its waits, so a guarded
 * pointer is tested after each one before a member is used.
 */
#include "app/pages/about/AboutController.h"

#include <QPointer>
#include <QThreadPool>
#include <iostream>

#include "app/core/api/Endpoints.h"
#include "app/core/json/JsonFields.h"
#include "app/core/platform/BackgroundWork.h"
#include "app/core/platform/OpenWebAddress.h"
#include "app/core/services/Notifier.h"
#include "app/core/state/AppController.h"
#include "app/pages/about/LogUploadRules.h"

namespace app {

AboutController::AboutController(AppController& appController, ApiClient& api, Notifier& notifier,
                                 telmora::Messenger* messenger, AboutInfo info, QString logFolder,
                                 Clock now, QObject* parent)
    : Controller(parent),
      appController_(appController),
      api_(api),
      notifier_(notifier),
      messenger_(messenger),
      info_(std::move(info)),
      logFolder_(std::move(logFolder)),
      now_(std::move(now)) {}

void AboutController::startLogUpload() {
    uploadLogs();
}

void AboutController::openWebSite() {
    openWebAddress(messenger_, info_.webSite);
}

QCoro::Task<> AboutController::uploadLogs() {
    std::cout << "uploadLogs" << std::endl;
    QPointer<AboutController> self(this);
    // The worker gets its own copy of the path, so it never reads the controller from another
    // thread.
    const QString folder = logFolder_;
    auto listing =
        runInBackground(*QThreadPool::globalInstance(), [folder] { return listLogFolder(folder); });
    const auto listed = co_await std::move(listing);
    // Two layers are unwrapped here: the result of the background call, and inside it the nullopt
    // listLogFolder() returns for an unreadable folder.
    if (!self || !listed || !*listed) {
        co_return;
    }
    const std::vector<ListedLogFile> files = recentLogFiles(**listed, now_());
    if (files.empty()) {
        notifier_.showSnack(QStringLiteral("提示"), QStringLiteral("缺少可上传的日志"));
        co_return;
    }
    for (const ListedLogFile& file : files) {
        // Read again for each file, as the value may change while an earlier one is being sent; a
        // missing ID goes out as an empty string.
        const QString connId =
            QString::fromStdString(appController_.thisDevice().connId.value_or(std::string()));
        auto request = api::uploadLog(api_, connId, file.name, file.path, file.size);
        const std::optional<Json> answer = co_await std::move(request);
        if (!self) {
            co_return;
        }
        // A file that gets no answer, or one without a "code", is passed over silently and the
        // loop goes on to the next.
        if (answer && answer->contains("code")) {
            notifier_.showSnack(QStringLiteral("提示"),
                                textField(*answer, "msg").value_or(QString()));
        }
    }
}

}  // namespace app
