// The built library exports the three C functions and nothing else: the app finds them by name,
// and no C++ symbol of the library (nor of the JSON parser it contains) may clash with the app's.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace {

TEST(TminputExports, OnlyTheCFunctions) {
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("--dynamic"), QStringLiteral("--defined-only"),
              QStringLiteral("--format=posix"), QStringLiteral(TM_TMINPUT_PATH)});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList names;
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput())
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        names << line.section(QLatin1Char(' '), 0, 0);
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("GetScreenSize"), QStringLiteral("KeyInput"),
                                  QStringLiteral("MouseInput")}));
}

}  // namespace
