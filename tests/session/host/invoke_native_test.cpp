// The platform's native calls: a platform that has no handler leaves the failure to the caller,
// a platform error is logged and answers an empty value, and a value is passed on unchanged.
#include <gtest/gtest.h>

#include "app/core/logging/AppLog.h"
#include "tests/core/crypto/ErrorLogCounter.h"
#include "tests/session/controller/session_fixture.h"

namespace {

// Calls the controller's invokeNative on this channel and checks how each kind of platform answer
// reaches the caller. The tests differ in the handler they put on the messenger: none, one that
// replies with an error, and one that replies with a value. A shared helper makes the call and
// waits for the result, and an error log counter tells a logged failure from a silent one. A
// handler has to be set before the call, and it is removed again in TearDown.
const QString kNativeChannel = QStringLiteral("telmora/native");
const QString kMethod = QStringLiteral("getScreenSize");

class InvokeNativeTest : public tmtest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        session = makeController(*appController);
    }

    void TearDown() override {
        // One handler writes to a local of its test, so it must not stay registered after the test
        // body has ended.
        messenger.setMethodHandler(kNativeChannel, {});
        SessionFixture::TearDown();
    }

    // invokeNative's answer, once the event loop has delivered it.
    telmora::MethodResult invoke() {
        const QVariantMap arguments{{QStringLiteral("display"), 1}};
        // Waiting needs a value that exists before the answer: an empty optional.
        auto answer = [](app::SessionController* controller,
                         QVariantMap args) -> QCoro::Task<std::optional<telmora::MethodResult>> {
            co_return co_await controller->invokeNative(kMethod, std::move(args));
        };
        const std::optional<telmora::MethodResult> result =
            tmtest::await(answer(session.get(), arguments));
        // ASSERT cannot be used in a function that returns a value. A missing answer is reported
        // here and then turned into a failure result, so the caller still has something to check.
        EXPECT_TRUE(result);
        return result.value_or(telmora::MethodResult::failure(QStringLiteral("no answer")));
    }

    std::unique_ptr<app::SessionController> session;
};

TEST_F(InvokeNativeTest, WithoutAHandlerTheCallerSeesNotImplemented) {
    tmtest::ErrorLogCounter errors(app::AppLog::logger());

    const telmora::MethodResult result = invoke();

    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.isNotImplemented());
    // A missing handler is left for the caller to judge, so it must not show up in the error log.
    EXPECT_EQ(errors.errors(), 0u);
}

TEST_F(InvokeNativeTest, APlatformErrorIsLoggedAndAnswersAnEmptyValue) {
    messenger.setMethodHandler(
        kNativeChannel, [](const telmora::MethodCall&, const telmora::Reply& reply) {
            reply.error(QStringLiteral("UNAVAILABLE"), QStringLiteral("no display"));
        });
    tmtest::ErrorLogCounter errors(app::AppLog::logger());

    const telmora::MethodResult result = invoke();

    // The error does not reach the caller as a failure: ok() is true and the invalid QVariant is
    // the one sign that there is no value.
    EXPECT_TRUE(result.ok());
    EXPECT_FALSE(result.value().isValid());
    EXPECT_EQ(errors.errors(), 1u);
}

TEST_F(InvokeNativeTest, TheHandlersValueIsPassedOn) {
    telmora::MethodCall received;
    messenger.setMethodHandler(
        kNativeChannel, [&received](const telmora::MethodCall& call, const telmora::Reply& reply) {
            received = call;
            reply.success(
                QVariantMap{{QStringLiteral("width"), 1920}, {QStringLiteral("height"), 1080}});
        });

    const telmora::MethodResult result = invoke();

    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().toMap(),
              (QVariantMap{{QStringLiteral("width"), 1920}, {QStringLiteral("height"), 1080}}));
    // The request is checked as well as the answer: method name and arguments must arrive at the
    // handler as they were passed in.
    EXPECT_EQ(received.method, kMethod);
    EXPECT_EQ(received.arguments.toMap(), (QVariantMap{{QStringLiteral("display"), 1}}));
}

}  // namespace
