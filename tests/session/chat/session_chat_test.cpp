// The chat of a session: lines from the peer and the system's own lines to it.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/session/chat/SessionChat.h"

namespace {

using app::Json;

class SessionChatTest : public ::testing::Test {
protected:
    std::vector<Json> sent;
    std::vector<std::pair<QString, QString>> notices;
    app::SessionChat chat{app::SessionChatLinks{
        .send = [this](const Json& message) { sent.push_back(message); },
        .notify = [this](const QString& title,
                         const QString& text) { notices.emplace_back(title, text); },
        .selfId = [] { return QStringLiteral("111111111"); },
        .peerId = [] { return QStringLiteral("222222222"); },
        .nowMs = [] { return qint64(1700000000123); },
    }};
};

Json line(const char* content) {
    return Json{{"idFrom", "222222222"},
                {"idTo", "111111111"},
                {"timestamp", "1"},
                {"content", content},
                {"type", 0}};
}

TEST_F(SessionChatTest, LinesFromThePeerAreKeptNewestFirstWithANotice) {
    QSignalSpy changes(&chat, &app::SessionChat::messagesChanged);
    chat.receive(line("first"));
    chat.receive(line("second"));
    chat.receive(Json{{"content", "no sender"}});
    chat.receive(Json("text"));
    ASSERT_EQ(chat.messages().size(), 2);
    EXPECT_EQ(chat.messages()[0].content, "second");
    EXPECT_EQ(chat.messages()[1].content, "first");
    EXPECT_EQ(changes.size(), 2);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices.back(), std::make_pair(QStringLiteral("收到消息"), QStringLiteral("second")));
    EXPECT_TRUE(sent.empty());
}

TEST_F(SessionChatTest, SystemLinesGoToThePeerOnlyStampedByThisDevice) {
    chat.sendSystemLine(QStringLiteral("连接成功"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().dump(), R"({"idFrom":"111111111","idTo":"222222222",)"
                                   R"("timestamp":"1700000000123","content":"连接成功","type":0})");
    EXPECT_TRUE(chat.messages().isEmpty());
    EXPECT_TRUE(notices.empty());
}

}  // namespace
