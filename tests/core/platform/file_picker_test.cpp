// The file picker against stand-ins of the file selection plug-in on its channel.
#include "app/core/platform/FilePicker.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include "plugins/file_selector/file_selector_plugin.h"
#include "telmora/messenger.h"
#include "tests/support/qt_wait.h"

namespace {

using app::FilePicker;
using app::PickedFile;
using tmtest::await;

TEST(FilePicker, APickedFileIsReturnedAndTheTitleReachesTheDialog) {
    telmora::Messenger messenger;
    QVariant arguments;
    // Stands in for the plug-in and must be registered before pickFile is called. It keeps the
    // arguments so that they can be checked after the answer has arrived.
    messenger.setMethodHandler(kFileSelectorChannel,
                               [&](const telmora::MethodCall& call, const telmora::Reply& reply) {
                                   EXPECT_EQ(call.method, QStringLiteral("pickFile"));
                                   arguments = call.arguments;
                                   // 5'000'000'000 does not fit in 32 bits, so a size narrowed
                                   // anywhere on the way would fail the check below. The path and
                                   // name hold a space and non-ASCII characters.
                                   reply.success(QVariantMap{{"path", "/home/me/报告 1.txt"},
                                                             {"name", "报告 1.txt"},
                                                             {"size", qint64(5'000'000'000)}});
                               });
    FilePicker picker(&messenger);
    const std::optional<PickedFile> picked =
        await(picker.pickFile(QStringLiteral("选择要发送的文件")));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->path, QStringLiteral("/home/me/报告 1.txt"));
    EXPECT_EQ(picked->name, QStringLiteral("报告 1.txt"));
    EXPECT_EQ(picked->size, 5'000'000'000);
    EXPECT_EQ(arguments.toMap().value("title").toString(), QStringLiteral("选择要发送的文件"));
}

// The caller gets the same empty optional for a cancelled dialog, an error and a malformed answer,
// and so cannot tell them apart.
TEST(FilePicker, CancelErrorsAndAnswersThatNameNoFileGiveNothing) {
    struct Case {
        const char* what;
        telmora::MethodResult answer;
    };
    // An answer counts only with a non-empty text path and a size that is not negative. A QVariant
    // could convert the number 7 to the text "7", but such a path must be refused as well.
    const Case cases[] = {
        {"cancelled", telmora::MethodResult::success(QVariant())},
        {"not implemented", telmora::MethodResult::notImplemented()},
        {"busy", telmora::MethodResult::failure("busy", "a file dialog is open already")},
        {"no path", telmora::MethodResult::success(QVariantMap{{"name", "a"}, {"size", 1}})},
        {"empty path",
         telmora::MethodResult::success(QVariantMap{{"path", ""}, {"name", "a"}, {"size", 1}})},
        {"path not text",
         telmora::MethodResult::success(QVariantMap{{"path", 7}, {"name", "a"}, {"size", 1}})},
        {"no size", telmora::MethodResult::success(QVariantMap{{"path", "/a"}, {"name", "a"}})},
        {"negative size",
         telmora::MethodResult::success(QVariantMap{{"path", "/a"}, {"name", "a"}, {"size", -1}})},
        {"a list", telmora::MethodResult::success(QVariantList{"/a"})},
    };
    // Each case gets its own messenger, so no handler is left over from the case before.
    for (const Case& c : cases) {
        telmora::Messenger messenger;
        // For the not implemented case the channel simply has no handler.
        if (!c.answer.isNotImplemented()) {
            messenger.setMethodHandler(
                kFileSelectorChannel,
                [&](const telmora::MethodCall&, const telmora::Reply& reply) { reply(c.answer); });
        }
        FilePicker picker(&messenger);
        EXPECT_FALSE(await(picker.pickFile(QStringLiteral("t"))).has_value()) << c.what;
    }
}

}  // namespace
