// A file's data channel as its sender and receiver use it. The session adapts its data channel to
// this, so the transfer code needs no media plug-in and its tests can join a sender to a receiver
// in process.
#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>
#include <functional>

namespace app {

struct FileChannelLink {
    // Each answers false when the message could not be sent.
    std::function<QCoro::Task<bool>(QByteArray)> sendBinary;
    std::function<QCoro::Task<bool>(QString)> sendText;
    // Closes the data channel.
    std::function<void()> close;
};

}  // namespace app
