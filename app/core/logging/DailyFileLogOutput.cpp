#include "app/core/logging/DailyFileLogOutput.h"

#include <QDir>
#include <iostream>

namespace app {

DailyFileLogOutput::DailyFileLogOutput(DirectoryProvider directory, Clock now)
    : directory_(std::move(directory)), now_(std::move(now)) {
    openTodayFile();
}

bool DailyFileLogOutput::openTodayFile() {
    const qint64 nowMs = now_();
    if (file_.isOpen() && nowMs >= dayStartMs_ && nowMs < dayEndMs_) {
        return true;
    }
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    const QDate today = now.date();
    file_.close();
    dayStartMs_ = QDateTime(today, QTime(0, 0)).toMSecsSinceEpoch();
    dayEndMs_ = QDateTime(today.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    file_.setFileName(QDir(directory_()).filePath(dailyLogFileName(now)));
    // Append only: a restart on the same day keeps what earlier runs wrote.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        reportError(
            QStringLiteral("cannot open %1: %2").arg(file_.fileName(), file_.errorString()));
        return false;
    }
    return true;
}

void DailyFileLogOutput::sink_it_(const spdlog::details::log_msg& msg) {
    try {
        writeEvent(msg);
    } catch (const std::exception& error) {
        reportError(QString::fromUtf8(error.what()));
    }
}

void DailyFileLogOutput::writeEvent(const spdlog::details::log_msg& msg) {
    if (!openTodayFile()) {
        return;
    }
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    const auto size = static_cast<qint64>(formatted.size());
    // Flushed per event: the file is what is left to read after a crash.
    if (file_.write(formatted.data(), size) != size || !file_.flush()) {
        reportError(
            QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString()));
        // Reopened on the next event, which may then succeed.
        file_.close();
    }
}

void DailyFileLogOutput::flush_() {
    file_.flush();
}

void DailyFileLogOutput::reportError(const QString& what) const {
    std::cerr << "log file: " << what.toStdString() << std::endl;
}

}  // namespace app
