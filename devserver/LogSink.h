// Where the server writes its log lines (standard output in the program; a test may collect them).
#pragma once

#include <QString>
#include <cstdio>
#include <functional>

namespace devserver {

using LogSink = std::function<void(const QString& line)>;

// Writes each line to standard output at once, so a supervising script sees it immediately.
inline LogSink standardOutputLog() {
    return [](const QString& line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        std::fflush(stdout);
    };
}

}  // namespace devserver
