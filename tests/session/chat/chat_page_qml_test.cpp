// The chat page offscreen over a real session chat: the empty text, the rows and their
// decorations, and sending from the field.
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QTest>

#include "app/session/chat/SessionChat.h"
#include "tests/core/ui/QmlComponentFixture.h"

namespace {

using app::Json;

// Shows a ChatPage in an 800 by 600 window, bound to a real SessionChat whose links are stubs.
// Tests feed it through fromPeer or the input field and read the result back from the item tree by
// object name.
class ChatPageQml : public tmtest::QmlComponentFixture {
protected:
    // The order matters: the base SetUp comes first, and the context property is set before load
    // because the page's binding to sessionChat is evaluated while the window is created. A failed
    // load is fatal here, so the test body doesn't run without a page.
    void SetUp() override {
        QmlComponentFixture::SetUp();
        engine.rootContext()->setContextProperty("sessionChat", &chat);
        ASSERT_TRUE(
            load("import QtQuick\nimport Telmora\n"
                 "Window {\n"
                 "    width: 800; height: 600\n"
                 "    ChatPage { anchors.fill: parent; chat: sessionChat }\n"
                 "}\n"));
    }

    // The IDs mirror the stubbed links below, 222 for the peer and 111 for this device. The type
    // defaults to 0, plain text; the tests pass 1 for a picture and 2 for a sticker.
    void fromPeer(const char* content, int type = 0) {
        chat.receiveChatMessage(Json{{"idFrom", "222"},
                                     {"idTo", "111"},
                                     {"timestamp", "1700000000000"},
                                     {"content", content},
                                     {"type", type}});
    }
    QQuickItem* row(int i) {
        const QByteArray name = "chatRow" + QByteArray::number(i);
        // Rows may appear only after events have been processed, so the lookup is repeated for up
        // to two seconds. The wait's own result can be dropped because found stays null on a
        // timeout.
        QQuickItem* found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = item(name.constData())) != nullptr; }, 2000);
        return found;
    }
    // False stands for a missing row, a missing part and a hidden part alike. Where the difference
    // matters, check the row's text as well.
    bool shows(int i, const char* part) {
        QQuickItem* r = row(i);
        QQuickItem* p = r ? childNamed(r, QString::fromUtf8(part)) : nullptr;
        return p && p->isVisible();
    }
    // The text is read from the first child of the chatText box, not from the box itself, so a
    // change to that nesting in the page must be followed here. Anything missing gives an empty
    // string, which makes a comparison fail instead of crashing.
    QString rowText(int i) {
        QQuickItem* r = row(i);
        QQuickItem* box = r ? childNamed(r, QStringLiteral("chatText")) : nullptr;
        if (!box || box->childItems().isEmpty()) {
            return {};
        }
        return box->childItems().front()->property("text").toString();
    }

    // Declared before chat, whose send link writes into it, so it is built earlier and destroyed
    // later.
    std::vector<Json> sent;
    app::SessionChat chat{app::SessionChatLinks{
        .send = [this](const Json& message) { sent.push_back(message); },
        .notify = [](const QString&, const QString&) {},
        .selfId = [] { return QStringLiteral("111"); },
        .peerId = [] { return QStringLiteral("222"); },
        .nowMs = [] { return qint64(1700000000123); },
    }};
};

// The empty text and the list take turns: exactly one of them is visible before the first message
// and after it.
TEST_F(ChatPageQml, EmptyUntilTheFirstMessage) {
    ASSERT_TRUE(item("chatEmpty"));
    EXPECT_TRUE(item("chatEmpty")->isVisible());
    EXPECT_EQ(item("chatEmpty")->property("text").toString(), "No message here yet...");
    EXPECT_FALSE(item("chatList")->isVisible());
    EXPECT_EQ(item("chatInput")->property("placeholderText").toString(), "请输入...");

    fromPeer("hello");
    EXPECT_FALSE(item("chatEmpty")->isVisible());
    EXPECT_TRUE(item("chatList")->isVisible());
    EXPECT_EQ(rowText(0), "hello");
    EXPECT_TRUE(warningText().isEmpty()) << warningText().toStdString();
}

TEST_F(ChatPageQml, ThreePeerMessagesShowOneAvatarAndOneTimeOnTheNewest) {
    fromPeer("one");
    fromPeer("two");
    fromPeer("three");
    // Row 0 is the newest message, so after one, two, three only "three" carries the avatar and
    // the time, and rows 1 and 2 carry neither.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shows(i, "chatAvatar"), i == 0) << i;
        EXPECT_EQ(shows(i, "chatTime"), i == 0) << i;
    }
    EXPECT_EQ(rowText(0), "three");
    EXPECT_EQ(rowText(2), "one");
    // The newest sits at the bottom, the oldest above it.
    EXPECT_GT(row(0)->mapToScene({0, 0}).y(), row(2)->mapToScene({0, 0}).y());
    EXPECT_TRUE(warningText().isEmpty()) << warningText().toStdString();
}

TEST_F(ChatPageQml, StickersOutsideTheBundledSetAndUnsafePicturesShowTheirText) {
    fromPeer("smile", 2);
    // Arriving second, the picture message takes row 0 and moves the sticker to row 1. Both fall
    // back to plain text, and no picture or sticker item may exist in their rows.
    fromPeer("file:///etc/hosts", 1);
    EXPECT_EQ(rowText(0), "file:///etc/hosts");
    EXPECT_FALSE(childNamed(row(0), QStringLiteral("chatImage")));
    EXPECT_EQ(rowText(1), "smile");
    EXPECT_FALSE(childNamed(row(1), QStringLiteral("chatSticker")));
}

TEST_F(ChatPageQml, SendingFromTheField) {
    QQuickItem* input = item("chatInput");
    ASSERT_TRUE(input);

    // Blank text is not sent and stays in the field.
    input->setProperty("text", "   ");
    click(item("chatSend"));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(input->property("text").toString(), "   ");

    // The surrounding spaces must survive into the sent message and the row; blankness decides
    // whether to send, but nothing is trimmed. A successful send also clears the field, unlike the
    // blank try above.
    input->setProperty("text", " hi ");
    click(item("chatSend"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.back()["content"], " hi ");
    EXPECT_EQ(input->property("text").toString(), "");
    EXPECT_EQ(rowText(0), " hi ");
    EXPECT_FALSE(shows(0, "chatAvatar"));

    // The field's submit key sends as well.
    input->forceActiveFocus();
    // The keys go to the window, which passes them to the focused item, so the field needs the
    // focus before the first letter.
    for (const char c : std::string("again")) {
        QTest::keyClick(window.get(), c);
    }
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back()["content"], "again");
    EXPECT_EQ(rowText(0), "again");
    EXPECT_TRUE(warningText().isEmpty()) << warningText().toStdString();
}

}  // namespace
