// An spdlog output that appends every event to the day's file "yyyyMMdd.log" and moves to a new
// file when the local date changes. Write failures never reach the logger: each one is reported
// as a single line on stderr so the other outputs keep working.
#pragma once

#include <spdlog/sinks/base_sink.h>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <functional>
#include <mutex>

#include "app/core/logging/LogDirectory.h"

namespace app {

class DailyFileLogOutput : public spdlog::sinks::base_sink<std::mutex> {
public:
    using DirectoryProvider = std::function<QString()>;
    // Milliseconds since the epoch: cheap to read per event, unlike the local date and time.
    using Clock = std::function<qint64()>;

    // Opens (or creates) today's file at once, so the file exists even when no event is ever
    // written. The folder is asked for again on each day change.
    explicit DailyFileLogOutput(DirectoryProvider directory = &logDirectory,
                                Clock now = &QDateTime::currentMSecsSinceEpoch);

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

private:
    // Opens the file of the clock's current day unless it is the one already open.
    bool openTodayFile();
    void writeEvent(const spdlog::details::log_msg& msg);
    void reportError(const QString& what) const;

    DirectoryProvider directory_;
    Clock now_;
    // The open file's local day as [start, end) in milliseconds since the epoch: an event inside it
    // goes to the open file without working out the local date again.
    qint64 dayStartMs_ = 0;
    qint64 dayEndMs_ = 0;
    QFile file_;
};

}  // namespace app
