// The URL launching channel: which URLs reach the desktop's opener, in what form, and a run
// against a stand-in opener first on PATH.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <optional>

#include "plugins/url_launcher/url_launch_command.h"
#include "plugins/url_launcher/url_launcher_channel.h"
#include "plugins/url_launcher/url_launcher_plugin.h"
#include "telmora/messenger.h"

namespace {

using urllauncher::launchCommandFor;

const QString kOpener = QStringLiteral("/usr/bin/xdg-open");

TEST(UrlLaunchCommand, TheOpenerGetsTheEncodedUrlAsItsOneArgument) {
    struct Case {
        QString url;
        QString argument;
    };
    const QString localFile = QUrl::fromLocalFile(QStringLiteral("/tmp/报告 1;rm -rf ~.txt"))
                                  .toString(QUrl::FullyEncoded);
    const Case cases[] = {
        {localFile, QStringLiteral("file:///tmp/%E6%8A%A5%E5%91%8A%201;rm%20-rf%20~.txt")},
        {QStringLiteral("file:///home/me/a.txt"), QStringLiteral("file:///home/me/a.txt")},
        {QStringLiteral("FILE:///home/me/a.txt"), QStringLiteral("file:///home/me/a.txt")},
        {QStringLiteral("http://example.com/a?b=1&c=2"),
         QStringLiteral("http://example.com/a?b=1&c=2")},
        {QStringLiteral("https://example.com/x%20y"), QStringLiteral("https://example.com/x%20y")},
        {QStringLiteral("mailto:someone@example.com"),
         QStringLiteral("mailto:someone@example.com")},
    };
    for (const Case& c : cases) {
        const auto command = launchCommandFor(c.url, kOpener);
        ASSERT_TRUE(command.has_value()) << c.url.toStdString();
        EXPECT_EQ(command->program, kOpener);
        EXPECT_EQ(command->arguments, QStringList{c.argument}) << c.url.toStdString();
    }
}

TEST(UrlLaunchCommand, OtherSchemesAndUrlsThatDoNotParseAreRefused) {
    const char* refused[] = {
        "",
        "-h",
        "--help",
        "/tmp/a.txt",
        "a.txt",
        "javascript:alert(1)",
        "ftp://example.com/a",
        "smb://server/share/a",
        "data:text/html,<b>x</b>",
        "vnd.telmora://anything",
        "file://otherhost/etc/passwd",
        "http:///no-host",
        "http://exa mple.com/",
    };
    for (const char* url : refused) {
        EXPECT_FALSE(launchCommandFor(QString::fromUtf8(url), kOpener).has_value()) << url;
    }
    // Without an opener nothing is started, whatever the URL.
    EXPECT_FALSE(launchCommandFor(QStringLiteral("https://example.com/"), QString()).has_value());
}

class UrlLauncherChannel : public ::testing::Test {
protected:
    UrlLauncherChannel() : savedPath(qgetenv("PATH")) {
        urllauncher::registerChannel(messenger);
        // The stand-in writes the number of its arguments, then each on a line of its own.
        const QString script = bin.filePath(QStringLiteral("xdg-open"));
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" +
                   out.toUtf8() + ".part\"\nmv \"" + out.toUtf8() + ".part\" \"" + out.toUtf8() +
                   "\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~UrlLauncherChannel() override { qputenv("PATH", savedPath); }

    void putStandInFirstOnPath() { qputenv("PATH", bin.path().toUtf8() + ":" + savedPath); }
    std::optional<telmora::MethodResult> launch(const QVariant& url) {
        std::optional<telmora::MethodResult> answer;
        messenger.invokeMethod(kUrlLauncherChannel, QStringLiteral("launch"),
                               QVariantMap{{QStringLiteral("url"), url}},
                               [&](const telmora::MethodResult& r) { answer = r; });
        QTest::qWaitFor([&] { return answer.has_value(); });
        return answer;
    }

    const QByteArray savedPath;
    telmora::Messenger messenger;
    QTemporaryDir bin;
    QTemporaryDir outDir;
    const QString out = outDir.filePath(QStringLiteral("arguments"));
};

TEST_F(UrlLauncherChannel, TheOpenerOnPathIsStartedWithTheUrlAsOneArgument) {
    putStandInFirstOnPath();
    const QString url =
        QUrl::fromLocalFile(QStringLiteral("/tmp/a b;touch x.txt")).toString(QUrl::FullyEncoded);
    const auto answer = launch(url);
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_TRUE(answer->value().toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 10000));
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()),
              QStringLiteral("1\nfile:///tmp/a%20b;touch%20x.txt\n"));
}

TEST_F(UrlLauncherChannel, ARefusedUrlOrAMissingOpenerAnswersFalse) {
    putStandInFirstOnPath();
    for (const QVariant& url : {QVariant(QStringLiteral("javascript:alert(1)")),
                                QVariant(QStringLiteral("-h")), QVariant(42), QVariant()}) {
        const auto answer = launch(url);
        ASSERT_TRUE(answer && answer->ok());
        EXPECT_FALSE(answer->value().toBool()) << url.toString().toStdString();
    }
    // A PATH of folders without the opener.
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toUtf8());
    const auto answer = launch(QStringLiteral("https://example.com/"));
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_FALSE(answer->value().toBool());
    // Nothing reached the stand-in all along.
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(UrlLauncherChannel, AnUnknownMethodIsNotImplemented) {
    std::optional<telmora::MethodResult> answer;
    messenger.invokeMethod(kUrlLauncherChannel, QStringLiteral("canLaunch"), QVariant(),
                           [&](const telmora::MethodResult& r) { answer = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->isNotImplemented());
}

}  // namespace
