/*
 * Asks the file selection plug-in over its channel for one file and turns the untyped answer into
 * a checked PickedFile; errors, cancellation and malformed answers all end as nothing.
 */
#include "app/core/platform/FilePicker.h"

#include <QVariantMap>

#include "app/core/logging/AppLog.h"
#include "app/core/platform/ChannelCall.h"
#include "plugins/file_selector/file_selector_plugin.h"

namespace app {

QCoro::Task<std::optional<PickedFile>> FilePicker::pickFile(QString title) {
    const QString channel = QStringLiteral(kFileSelectorChannel);
    const QString method = QStringLiteral("pickFile");
    const QVariant arguments = QVariantMap{{QStringLiteral("title"), title}};
    const telmora::MethodResult answer =
        co_await callChannel(messenger_, channel, method, arguments);
    if (!answer.ok()) {
        AppLog::logger().warn("pickFile: {} {}", answer.error().code.toStdString(),
                              answer.error().message.toStdString());
        co_return std::nullopt;
    }
    // Must come before toMap(), which turns a null value into an empty map, so that a cancel would
    // be logged as a bad answer.
    if (answer.value().isNull()) {
        co_return std::nullopt;  // cancelled
    }
    const QVariantMap picked = answer.value().toMap();
    const QVariant path = picked.value(QStringLiteral("path"));
    const QVariant name = picked.value(QStringLiteral("name"));
    // A missing or unreadable size converts to 0, which is also the accepted size of an empty
    // file; only this flag tells them apart.
    bool sizeRead = false;
    const qint64 size = picked.value(QStringLiteral("size")).toLongLong(&sizeRead);
    if (path.typeId() != QMetaType::QString || path.toString().isEmpty() ||
        name.typeId() != QMetaType::QString || !sizeRead || size < 0) {
        AppLog::logger().warn("pickFile: the answer names no file");
        co_return std::nullopt;
    }
    co_return PickedFile{path.toString(), name.toString(), size};
}

}  // namespace app
