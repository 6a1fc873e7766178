/*
 * Pins down when and in what order a Messenger runs handlers, answers calls and passes on events.
 * Calls and events are normally queued for a later turn of the event loop, so many tests check
 * first that nothing has happened yet and then wait with waitUntil. Immediate methods and
 * deliverEvent are the two ways to act at once, and the later tests show that neither may overtake
 * what is already queued.
 */
#include <gtest/gtest.h>

#include <optional>

#include "telmora/messenger.h"
#include "tests/support/qt_wait.h"

namespace {

using telmora::Messenger;
using telmora::MethodResult;

// Turns the callback into a return value by waiting for it. An empty result means no answer came
// before the wait gave up.
std::optional<MethodResult> call(Messenger& messenger, const QString& channel,
                                 const QString& method, const QVariant& args = {}) {
    std::optional<MethodResult> answer;
    messenger.invokeMethod(channel, method, args, [&](const MethodResult& r) { answer = r; });
    tmtest::waitUntil([&] { return answer.has_value(); });
    return answer;
}

TEST(Messenger, UnhandledChannelAnswersNotImplemented) {
    Messenger messenger;
    const auto answer = call(messenger, "nobody/here", "anything");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->isNotImplemented());
}

TEST(Messenger, AnswersAreNeverDeliveredInsideTheCall) {
    Messenger messenger;
    messenger.setMethodHandler("echo", [](const telmora::MethodCall& c, const telmora::Reply& r) {
        r.success(c.arguments);
    });
    bool answered = false;
    messenger.invokeMethod("echo", "x", 1, [&](const MethodResult&) { answered = true; });
    // The handler replies as soon as it runs, so this holds only if the answer is put off until
    // after invokeMethod returns.
    EXPECT_FALSE(answered);
    EXPECT_TRUE(tmtest::waitUntil([&] { return answered; }));
}

TEST(Messenger, HandlerRegisteredAfterTheCallStillAnswersIt) {
    Messenger messenger;
    std::optional<MethodResult> answer;
    // No handler exists yet, but the call is not refused on the spot: the handler is looked up
    // when the queued call is delivered, so one set in the same turn still gets it.
    messenger.invokeMethod("late", "ping", {}, [&](const MethodResult& r) { answer = r; });
    messenger.setMethodHandler("late", [](const telmora::MethodCall& c, const telmora::Reply& r) {
        r.success(c.method + QStringLiteral("-pong"));
    });
    ASSERT_TRUE(tmtest::waitUntil([&] { return answer.has_value(); }));
    ASSERT_TRUE(answer->ok());
    EXPECT_EQ(answer->value().toString(), "ping-pong");
}

TEST(Messenger, MethodArgumentsAndErrorsTravel) {
    Messenger messenger;
    messenger.setMethodHandler("calc", [](const telmora::MethodCall& c, const telmora::Reply& r) {
        if (c.method == "add") {
            r.success(c.argument("a").toInt() + c.argument("b").toInt());
        } else {
            // "div" takes this branch, and code, message ("unknown div") and details (42) must
            // each reach the caller in their own field.
            r.error("bad_method", "unknown " + c.method, 42);
        }
    });
    const auto sum = call(messenger, "calc", "add", QVariantMap{{"a", 2}, {"b", 3}});
    ASSERT_TRUE(sum && sum->ok());
    EXPECT_EQ(sum->value().toInt(), 5);

    const auto failure = call(messenger, "calc", "div");
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->ok());
    EXPECT_EQ(failure->error().code, "bad_method");
    EXPECT_EQ(failure->error().message, "unknown div");
    EXPECT_EQ(failure->error().details.toInt(), 42);
}

TEST(Messenger, OnlyTheFirstAnswerCounts) {
    Messenger messenger;
    messenger.setMethodHandler("twice", [](const telmora::MethodCall&, const telmora::Reply& r) {
        r.success(1);
        r.success(2);
        r.error("late");
    });
    int answers = 0;
    QVariant value;
    messenger.invokeMethod("twice", "x", {}, [&](const MethodResult& r) {
        ++answers;
        value = r.value();
    });
    // The condition is never met, so this waits out the full 100 ms and gives a wrongly sent
    // second or third answer time to arrive before the count is checked.
    tmtest::waitUntil([] { return false; }, 100);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(value.toInt(), 1);
}

TEST(Messenger, AReplyDroppedWithoutAnswerAnswersNoReply) {
    Messenger messenger;
    // The handler returns without answering or keeping a copy of the Reply, so nothing is left
    // that could answer; the caller then gets an error instead of waiting forever.
    messenger.setMethodHandler("drop", [](const telmora::MethodCall&, const telmora::Reply&) {});
    const auto answer = call(messenger, "drop", "x");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->error().code, "no reply");
}

TEST(Messenger, AnswerCanComeLater) {
    Messenger messenger;
    std::optional<telmora::Reply> pending;
    // Copying the Reply out of the handler keeps the call open, so the "no reply" error does not
    // come and the answer can be given after the handler has returned.
    messenger.setMethodHandler(
        "slow", [&](const telmora::MethodCall&, const telmora::Reply& r) { pending = r; });
    std::optional<MethodResult> answer;
    messenger.invokeMethod("slow", "x", {}, [&](const MethodResult& r) { answer = r; });
    ASSERT_TRUE(tmtest::waitUntil([&] { return pending.has_value(); }));
    EXPECT_FALSE(answer);
    pending->success("done");
    ASSERT_TRUE(tmtest::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->value().toString(), "done");
}

TEST(Messenger, RemovedHandlerNoLongerAnswers) {
    Messenger messenger;
    messenger.setMethodHandler(
        "gone", [](const telmora::MethodCall&, const telmora::Reply& r) { r.success(); });
    // An empty handler removes the registration, and the channel then answers like one that had no
    // handler at all.
    messenger.setMethodHandler("gone", {});
    EXPECT_FALSE(messenger.hasHandler("gone"));
    EXPECT_TRUE(call(messenger, "gone", "x")->isNotImplemented());
}

TEST(Messenger, EventsReachTheAppInOrder) {
    Messenger messenger;
    QStringList seen;
    QObject::connect(&messenger, &Messenger::eventReceived,
                     [&](const QString& channel, const QString& event, const QVariant& payload) {
                         seen << channel + ":" + event + ":" + payload.toString();
                     });
    messenger.sendEvent("media", "first", "a");
    messenger.sendEvent("media", "second", "b");
    // sendEvent queues even with a receiver connected, so nothing may be seen before the event
    // loop turns.
    EXPECT_TRUE(seen.isEmpty());
    ASSERT_TRUE(tmtest::waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (QStringList{"media:first:a", "media:second:b"}));
}

TEST(Messenger, AnImmediateMethodRunsInsideTheCallButAnswersLater) {
    Messenger messenger;
    QStringList ran;
    messenger.setMethodHandler("media", [&](const telmora::MethodCall& c, const telmora::Reply& r) {
        ran << c.method;
        r.success(c.method);
    });
    messenger.setImmediateMethod("media", "send");
    QStringList answers;
    messenger.invokeMethod("media", "send", {},
                           [&](const MethodResult& r) { answers << r.value().toString(); });
    // The handler has run inside invokeMethod, yet its answer is still on the way: immediate
    // applies to the handler, not to the callback.
    EXPECT_EQ(ran, QStringList{"send"});
    EXPECT_TRUE(answers.isEmpty());
    // Any other method of the channel still waits for the next turn.
    messenger.invokeMethod("media", "close", {},
                           [&](const MethodResult& r) { answers << r.value().toString(); });
    EXPECT_EQ(ran, QStringList{"send"});
    ASSERT_TRUE(tmtest::waitUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(ran, (QStringList{"send", "close"}));
    EXPECT_EQ(answers, (QStringList{"send", "close"}));
}

TEST(Messenger, CallsKeepTheirOrderAroundImmediateOnes) {
    // Each sequence of calls must reach the handler in the order it was made, whichever of them
    // may run at once.
    const QList<QStringList> sequences = {
        {"close", "send", "send"},
        {"send", "close", "send"},
        {"send", "send", "close", "close", "send"},
    };
    for (const QStringList& methods : sequences) {
        SCOPED_TRACE(methods.join(",").toStdString());
        Messenger messenger;
        QStringList ran;
        messenger.setMethodHandler("media",
                                   [&](const telmora::MethodCall& c, const telmora::Reply& r) {
                                       ran << c.method + c.arguments.toString();
                                       r.success();
                                   });
        messenger.setImmediateMethod("media", "send");
        QStringList made;
        int answers = 0;
        // The index is both argument and suffix, which tells equal methods apart: {"send",
        // "close", "send"} makes "send0", "close1", "send2". If the last send ran at once, it
        // would overtake the queued close and ran would hold "send0", "send2", "close1".
        for (int i = 0; i < methods.size(); ++i) {
            made << methods.at(i) + QString::number(i);
            messenger.invokeMethod("media", methods.at(i), i,
                                   [&](const MethodResult&) { ++answers; });
        }
        ASSERT_TRUE(tmtest::waitUntil([&] { return answers == methods.size(); }));
        EXPECT_EQ(ran, made);
    }
}

TEST(Messenger, AnImmediateMethodWithoutAHandlerYetIsQueued) {
    Messenger messenger;
    messenger.setImmediateMethod("late", "send");
    std::optional<MethodResult> answer;
    // With no handler to run, the immediate call falls back to the queue rather than answering
    // "not implemented", so the handler set next still receives it.
    messenger.invokeMethod("late", "send", {}, [&](const MethodResult& r) { answer = r; });
    messenger.setMethodHandler("late", [](const telmora::MethodCall&, const telmora::Reply& r) {
        r.success(QStringLiteral("handled"));
    });
    ASSERT_TRUE(tmtest::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->value().toString(), "handled");
}

TEST(Messenger, DeliveredEventsKeepTheirOrderWithQueuedOnes) {
    Messenger messenger;
    QStringList seen;
    QObject::connect(&messenger, &Messenger::eventReceived,
                     [&](const QString&, const QString& event, const QVariant&) { seen << event; });
    // Nothing waiting: at once.
    messenger.deliverEvent("media", "first");
    EXPECT_EQ(seen, QStringList{"first"});
    // Behind a queued event: after it.
    messenger.sendEvent("media", "second");
    // deliverEvent would normally call receivers at once, but "second" is still queued, so "third"
    // lines up behind it and seen stays unchanged until the loop turns.
    messenger.deliverEvent("media", "third");
    EXPECT_EQ(seen, QStringList{"first"});
    ASSERT_TRUE(tmtest::waitUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (QStringList{"first", "second", "third"}));
}

TEST(Messenger, AnEventDeliveredFromInsideAReceiverReachesEveryReceiverAfterTheFirst) {
    Messenger messenger;
    QStringList seen;
    QObject::connect(&messenger, &Messenger::eventReceived,
                     [&](const QString&, const QString& event, const QVariant&) {
                         seen << "a:" + event;
                         // Receivers run in the order they were connected, so this one sends
                         // "inner" before the second has seen "outer". Delivered on the spot, it
                         // would give a:outer, a:inner, b:inner, b:outer; it has to wait until
                         // both have had "outer". The check on the name also stops "inner" from
                         // setting off another event.
                         if (event == "outer") {
                             messenger.deliverEvent("media", "inner");
                         }
                     });
    QObject::connect(
        &messenger, &Messenger::eventReceived,
        [&](const QString&, const QString& event, const QVariant&) { seen << "b:" + event; });
    messenger.deliverEvent("media", "outer");
    ASSERT_TRUE(tmtest::waitUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen, (QStringList{"a:outer", "b:outer", "a:inner", "b:inner"}));
}

}  // namespace
