// The chat of a session: lines from the peer and the system's own lines to it.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/session/chat/ChatMessageModel.h"
#include "app/session/chat/SessionChat.h"

namespace {

using app::Json;

// Drives a SessionChat through recording links: sent collects what would go to the peer, notices
// what the user would be told. The chat's full history is read from messages(), and what the page
// shows from conversation().
class SessionChatTest : public ::testing::Test {
protected:
    std::vector<Json> sent;
    std::vector<std::pair<QString, QString>> notices;
    // Read through the peerId link at each call, so a test can switch to another peer halfway just
    // by assigning it. Like the two lists, it is declared before chat and so outlives it.
    QString peer = QStringLiteral("222222222");
    app::SessionChat chat{app::SessionChatLinks{
        .send = [this](const Json& message) { sent.push_back(message); },
        .notify = [this](const QString& title,
                         const QString& text) { notices.emplace_back(title, text); },
        .selfId = [] { return QStringLiteral("111111111"); },
        .peerId = [this] { return peer; },
        .nowMs = [] { return qint64(1700000000123); },
    }};

    // The conversation on the page, newest first, by content.
    QStringList shown() const {
        // Goes through the model and not messages(), because the model holds only the current
        // peer's lines while messages() keeps those of earlier peers too.
        QStringList contents;
        const app::ChatMessageModel* model = chat.conversation();
        for (int i = 0; i < model->rowCount(); ++i) {
            contents << model->index(i).data(app::ChatMessageModel::ContentRole).toString();
        }
        return contents;
    }
    QVariant role(int row, int role) const { return chat.conversation()->index(row).data(role); }
};

// The sender is the fixture's first peer. The IDs given here don't decide who a kept line belongs
// to; the session's own IDs replace them.
Json line(const char* content) {
    return Json{{"idFrom", "222222222"},
                {"idTo", "111111111"},
                {"timestamp", "1"},
                {"content", content},
                {"type", 0}};
}

TEST_F(SessionChatTest, LinesFromThePeerAreKeptNewestFirstWithANotice) {
    // Four messages come in, but two signals are expected: the one lacking most keys and the one
    // that isn't an object are dropped without a signal or a notice.
    QSignalSpy changes(&chat, &app::SessionChat::messagesChanged);
    chat.receiveChatMessage(line("first"));
    chat.receiveChatMessage(line("second"));
    chat.receiveChatMessage(Json{{"content", "no sender"}});
    chat.receiveChatMessage(Json("text"));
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
    // The whole text is compared, so the order of the keys, the timestamp as a string and the type
    // as a number are all pinned. The time is the one from the nowMs link.
    EXPECT_EQ(sent.front().dump(), R"({"idFrom":"111111111","idTo":"222222222",)"
                                   R"("timestamp":"1700000000123","content":"连接成功","type":0})");
    // A system line leaves no trace on this side, unlike a line typed by the user, which is added
    // to the messages.
    EXPECT_TRUE(chat.messages().isEmpty());
    EXPECT_TRUE(notices.empty());
}

TEST_F(SessionChatTest, WhatAReceivedMessageMayBe) {
    struct Case {
        const char* data;
        bool kept;
        const char* shownAs;
    };
    // To be kept, a message must be an object with all five keys, where type is a whole number and
    // the others are strings. Empty strings are fine, but a missing or null content, a numeric
    // timestamp or sender, and a type of "0" or 1.5 are each enough to drop it.
    const Case cases[] = {
        {R"({"idFrom":"222222222","idTo":"111111111","timestamp":"5","content":"c","type":0})",
         true, "text"},
        // Whatever IDs it claims, it is the peer's, to this device.
        {R"({"idFrom":"111111111","idTo":"222222222","timestamp":"5","content":"c","type":0})",
         true, "text"},
        {R"({"idFrom":"999","idTo":"888","timestamp":"5","content":"c","type":0})", true, "text"},
        {R"({"idFrom":"","idTo":"","timestamp":"","content":"","type":0})", true, "text"},
        {R"({"idFrom":"9","idTo":"8","timestamp":"5","content":"https://a.example/p.png","type":1})",
         true, "image"},
        {R"({"idFrom":"9","idTo":"8","timestamp":"5","content":"file:///etc/hosts","type":1})",
         true, "text"},
        {R"({"idFrom":"9","idTo":"8","timestamp":"5","content":"smile","type":2})", true, "text"},
        {R"({"idFrom":"9","idTo":"8","timestamp":"5","content":"c","type":"0"})", false, ""},
        {R"({"idFrom":"9","idTo":"8","timestamp":5,"content":"c","type":0})", false, ""},
        {R"({"idFrom":9,"idTo":"8","timestamp":"5","content":"c","type":0})", false, ""},
        {R"({"idFrom":"9","idTo":"8","timestamp":"5","type":0})", false, ""},
        {R"({"idFrom":"9","idTo":"8","timestamp":"5","content":null,"type":0})", false, ""},
        {R"({"idFrom":"9","idTo":"8","timestamp":"5","content":"c","type":1.5})", false, ""},
        {R"(["9","8","5","c",0])", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // Messages pile up over the cases, so each one is judged by the growth since its own start
        // and not by a total.
        const qsizetype before = chat.messages().size();
        const size_t noticesBefore = notices.size();
        chat.receiveChatMessage(Json::parse(c.data));
        if (!c.kept) {
            EXPECT_EQ(chat.messages().size(), before);
            EXPECT_EQ(notices.size(), noticesBefore);
            continue;
        }
        ASSERT_EQ(chat.messages().size(), before + 1);
        const app::ChatMessage& kept = chat.messages().front();
        // The stored IDs come from the session, not from the message: one claiming 999 to 888 is
        // kept as 222222222 to 111111111. Without this, a peer claiming this device's ID would
        // have its line shown as mine, which the MineRole check below rules out.
        EXPECT_EQ(kept.idFrom, "222222222");
        EXPECT_EQ(kept.idTo, "111111111");
        EXPECT_EQ(notices.size(), noticesBefore + 1);
        EXPECT_EQ(role(0, app::ChatMessageModel::MineRole), false);
        EXPECT_EQ(role(0, app::ChatMessageModel::ShownAsRole), QString::fromUtf8(c.shownAs));
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(SessionChatTest, TypedTextIsSentAsTypedAndBlankTextNotAtAll) {
    // Tabs and line breaks count as blank too. The false result tells the caller that nothing was
    // sent, and so the page can leave the field as it is.
    for (const char* blank : {"", " ", "  \t\n "}) {
        EXPECT_FALSE(chat.sendChatInput(QString::fromUtf8(blank))) << blank;
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(chat.messages().isEmpty());

    EXPECT_TRUE(chat.sendChatInput(QStringLiteral("  hi  ")));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().dump(), R"({"idFrom":"111111111","idTo":"222222222",)"
                                   R"("timestamp":"1700000000123","content":"  hi  ","type":0})");
    // The typed line is both sent and kept, with its spaces in both places, and it raises no
    // notice because it is the user's own.
    ASSERT_EQ(chat.messages().size(), 1);
    EXPECT_EQ(chat.messages().front().content, "  hi  ");
    EXPECT_EQ(shown(), QStringList{"  hi  "});
    EXPECT_EQ(role(0, app::ChatMessageModel::MineRole), true);
    EXPECT_TRUE(notices.empty());
}

TEST_F(SessionChatTest, TheNewestOfThePeersRunCarriesTheAvatar) {
    chat.receiveChatMessage(line("one"));
    chat.receiveChatMessage(line("two"));
    // When "two" arrives, "one" moves to row 1 and must give up its avatar, so a new message
    // changes the decoration of a row that already exists.
    EXPECT_EQ(role(0, app::ChatMessageModel::AvatarAndTimeRole), true);
    EXPECT_EQ(role(1, app::ChatMessageModel::AvatarAndTimeRole), false);
    chat.sendChatInput(QStringLiteral("mine"));
    EXPECT_EQ(shown(), (QStringList{"mine", "two", "one"}));
    EXPECT_EQ(role(0, app::ChatMessageModel::EndsMyRunRole), true);
    // My line takes row 0 and pushes "two" to row 1. It keeps the avatar there, being still the
    // newest of the peer's run.
    EXPECT_EQ(role(1, app::ChatMessageModel::AvatarAndTimeRole), true);
}

TEST_F(SessionChatTest, AnEarlierPeersChatIsKeptButNotShownAsTheNewPeers) {
    chat.receiveChatMessage(line("from the first peer"));
    chat.sendChatInput(QStringLiteral("to the first peer"));

    peer = QStringLiteral("333333333");
    // The chat isn't told about the changed ID, so this call makes the page drop the first peer's
    // lines. They stay in messages().
    chat.refreshConversation();
    EXPECT_TRUE(shown().isEmpty());
    // Though line() names 222222222 as the sender, the message is stored under 333333333, the peer
    // at the time of arrival, and therefore shows on the new page.
    chat.receiveChatMessage(line("from the second peer"));
    EXPECT_EQ(shown(), QStringList{"from the second peer"});
    // Two lines from the first peer's chat plus this one: switching peers deletes nothing.
    EXPECT_EQ(chat.messages().size(), 3);
    EXPECT_EQ(chat.messages().front().idFrom, "333333333");

    // Without a refresh in between, a new message brings the page up to date by itself.
    peer = QStringLiteral("222222222");
    chat.sendChatInput(QStringLiteral("back again"));
    // Back with the first peer, its two old lines return under the new one, and the second peer's
    // line is left out.
    EXPECT_EQ(shown(), (QStringList{"back again", "to the first peer", "from the first peer"}));
}

}  // namespace
