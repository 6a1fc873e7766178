/*
 * Runs the application under test as a child process on one X display and plays its user there
 * through xdotool. start() builds the child's environment around a home folder of its own, and the
 * preferences methods work on a file below that same folder. The input methods look the window up
 * again on each call through waitForWindow(), so the program has to be started first, and their x
 * and y count from the window's corner. Whether the program reacted shows only in its output:
 * pressKeyUntil() and clickUntil() join an input to a wait for text through repeatUntil().
 */
#include "tests/e2e/support/app_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <cstdlib>

#include "tests/e2e/support/virtual_display.h"

namespace e2e {

namespace {

constexpr int kEndTimeoutMs = 30000;

}  // namespace

// Nothing runs yet: the program is launched by start(), which leaves room to write preferences and
// set variables first.
AppInstance::AppInstance(QString display, QString name)
    : display_(std::move(display)),
      process_(std::move(name), WatchedProcess::Ending{SIGTERM, false, kEndTimeoutMs}) {}

// The environment is built anew on every call, so changes between two runs take effect, while
// home_ stays and keeps the program's data across a restart.
bool AppInstance::start(const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = home_.path();
    env.insert(QStringLiteral("HOME"), home);
    // An inherited XDG variable would win over HOME and lead the program to the folders of the
    // person running the tests. preferencesPath() relies on this value too.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Tests wait for lines such as "[debug] hangup", which need this level.
    env.insert(QStringLiteral("TELMORA_LOG_LEVEL"), QStringLiteral("debug"));
    // With this variable inherited, a toolkit could turn to the desktop's Wayland session, which
    // xdotool does not drive.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    for (const QString& name : removedEnv_) {
        env.remove(name);
    }
    // Added last, so a test's own value beats the ones above and also a removal: a name in both
    // removedEnv_ and extraEnv_ ends up set.
    for (auto it = extraEnv_.cbegin(); it != extraEnv_.cend(); ++it) {
        env.insert(it.key(), it.value());
    }
    process_.process().setProcessEnvironment(env);
    process_.process().setWorkingDirectory(workDir_.path());
    return process_.start(QStringLiteral(TM_BUNDLE_DIR "/telmora_remote"), arguments);
}

QString AppInstance::output() const {
    return QString::fromUtf8(process_.output());
}

// occurrences is a total, not a number of new matches: to wait for a fresh line, pass the count so
// far plus one.
bool AppInstance::waitForOutput(const QString& text, int timeoutMs, int occurrences) {
    return process_.waitForOutput(text.toUtf8(), timeoutMs, occurrences);
}

std::optional<int> AppInstance::waitForExit(int timeoutMs) {
    return process_.waitForExit(timeoutMs);
}

bool AppInstance::stop(std::optional<int> signal) {
    return process_.stop(signal);
}

void AppInstance::kill() {
    process_.kill();
}

// Has to agree with the XDG_DATA_HOME that start() sets.
QString AppInstance::preferencesPath() const {
    return home_.path() +
           QStringLiteral(
               "/.local/share/com.telmora.dorvel/telmora_remote/shared_preferences.json");
}

// Polls until the deadline and gives the first ID found. A timeout of 0 has expired at once and
// returns nothing without a search; a negative one never expires.
std::optional<QString> AppInstance::waitForWindow(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // Two installations may share a display: the process ID tells their windows apart.
    while (!deadline.hasExpired()) {
        if (auto id =
                xdotool(display_, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--pid"), QString::number(process_.processId()),
                                   QStringLiteral("--name"), QStringLiteral("^telmora_remote$")})) {
            // A search may succeed with empty text, which is no window ID, so polling goes on.
            if (!id->isEmpty()) {
                return id->split(QLatin1Char('\n')).first();
            }
        }
        QThread::msleep(200);
    }
    return std::nullopt;
}

// True means that xdotool sent the key, not that the program acted on it.
bool AppInstance::pressKey(const QString& key) {
    const auto window = waitForWindow();
    if (!window) {
        return false;
    }
    xdotool(display_, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window});
    // Without a window argument the key goes to whatever has the focus, hence the step before.
    // Modifiers still held down would otherwise change its meaning.
    return xdotool(display_, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key})
        .has_value();
}

}  // namespace e2e

namespace e2e {

// The result of pressKey() is dropped: a failed press merely uses up one attempt.
bool AppInstance::pressKeyUntil(const QString& key, const QString& text, int attempts) {
    return repeatUntil([&] { pressKey(key); }, text, attempts, 1000);
}

// The action can run several times, even when the first one worked but its text came late, so it
// must bear repeating.
bool AppInstance::repeatUntil(const std::function<void()>& action, const QString& text,
                              int attempts, int waitMs) {
    // Counted before the first action so that old output cannot pass for an answer: with two
    // matches already printed, the third is awaited.
    const int wanted = int(output().count(text)) + 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!process_.running()) {
            // The action may itself have ended the program, whose last output still counts.
            return output().count(text) >= wanted;
        }
        action();
        if (waitForOutput(text, waitMs, wanted)) {
            return true;
        }
    }
    return false;
}

}  // namespace e2e

namespace e2e {

// Replaces the whole file, so keys missing from the map are gone. Values are stored as JSON
// strings, quotes included: "\"false\"" keeps its inner quotes.
bool AppInstance::writePreferences(const QMap<QString, QString>& values) {
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        object.insert(it.key(), it.value());
    }
    QDir().mkpath(QFileInfo(preferencesPath()).absolutePath());
    QFile file(preferencesPath());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(QJsonDocument(object).toJson()) > 0;
}

QByteArray AppInstance::preferences() const {
    QFile file(preferencesPath());
    // Before the file exists the caller gets an empty JSON object, which still parses.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("{}");
}

bool AppInstance::click(int x, int y, int button) {
    const auto window = waitForWindow();
    if (!window) {
        return false;
    }
    // With two installations on one display, the other window may lie on top of this one.
    xdotool(display_, {QStringLiteral("windowraise"), *window});
    xdotool(display_, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window});
    // Move and click share one xdotool call, so the click follows at the point just reached.
    return xdotool(display_, {QStringLiteral("mousemove"), QStringLiteral("--window"), *window,
                              QString::number(x), QString::number(y), QStringLiteral("click"),
                              QString::number(button)})
        .has_value();
}

bool AppInstance::drag(int fromX, int fromY, int toX, int toY) {
    const auto window = waitForWindow();
    if (!window) {
        return false;
    }
    xdotool(display_, {QStringLiteral("windowraise"), *window});
    xdotool(display_, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window});
    QStringList arguments = {
        QStringLiteral("mousemove"), QStringLiteral("--window"), *window,
        QString::number(fromX),      QString::number(fromY),     QStringLiteral("mousedown"),
        QStringLiteral("1")};
    // Steps between the ends: a press followed by one far jump can read as a click.
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step) {
        // Multiplying before dividing keeps short drags exact: from 100 to 103, step 4 gives 100 +
        // 12 / 8 = 101 and step 8 gives 103, whereas 3 / 8 first would never move.
        arguments << QStringLiteral("mousemove") << QStringLiteral("--window") << *window
                  << QString::number(fromX + (toX - fromX) * step / kSteps)
                  << QString::number(fromY + (toY - fromY) * step / kSteps);
    }
    arguments << QStringLiteral("mouseup") << QStringLiteral("1");
    return xdotool(display_, arguments).has_value();
}

// Positive notches scroll down, negative ones up: -3 clicks button 4 three times, 50 ms apart.
bool AppInstance::scroll(int x, int y, int notches) {
    const auto window = waitForWindow();
    if (!window) {
        return false;
    }
    // X buttons 4 and 5 are the wheel's two directions.
    return xdotool(display_, {QStringLiteral("mousemove"), QStringLiteral("--window"), *window,
                              QString::number(x), QString::number(y), QStringLiteral("click"),
                              QStringLiteral("--repeat"), QString::number(std::abs(notches)),
                              QStringLiteral("--delay"), QStringLiteral("50"),
                              notches > 0 ? QStringLiteral("5") : QStringLiteral("4")})
        .has_value();
}

std::optional<QRect> AppInstance::windowGeometry() {
    const auto window = waitForWindow();
    if (!window) {
        return std::nullopt;
    }
    const auto shell = xdotool(
        display_, {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), *window});
    if (!shell) {
        return std::nullopt;
    }
    // Lines of NAME=value.
    QMap<QString, int> values;
    for (const QString& line : shell->split(QLatin1Char('\n'))) {
        const QString name = line.section(QLatin1Char('='), 0, 0).trimmed();
        bool ok = false;
        const int value = line.section(QLatin1Char('='), 1).trimmed().toInt(&ok);
        // Lines without a number, such as the empty one at the end, are skipped.
        if (ok) {
            values[name] = value;
        }
    }
    // Only the size is required; a missing X or Y reads as 0.
    if (!values.contains(QStringLiteral("WIDTH")) || !values.contains(QStringLiteral("HEIGHT"))) {
        return std::nullopt;
    }
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

bool AppInstance::longPress(int x, int y, int holdMs) {
    const auto window = waitForWindow();
    if (!window) {
        return false;
    }
    xdotool(display_, {QStringLiteral("windowraise"), *window});
    xdotool(display_, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window});
    if (!xdotool(display_, {QStringLiteral("mousemove"), QStringLiteral("--window"), *window,
                            QString::number(x), QString::number(y), QStringLiteral("mousedown"),
                            QStringLiteral("1")})) {
        return false;
    }
    // The button stays down on the X server after the first xdotool call has exited, until the
    // mouseup below. The calling thread sleeps meanwhile.
    QThread::msleep(holdMs);
    return xdotool(display_, {QStringLiteral("mouseup"), QStringLiteral("1")}).has_value();
}

// Finds the window by title alone, so it can belong to another process than the application.
// xdotool reads the title as a regular expression. The search gives up after 100 tries, at least
// 10 seconds.
bool AppInstance::typeInWindow(const QString& title, const QString& text, const QString& thenKey) {
    std::optional<QString> found;
    for (int attempt = 0; attempt < 100 && !found; ++attempt) {
        const auto ids =
            xdotool(display_, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), title});
        if (ids && !ids->isEmpty()) {
            found = ids->split(QLatin1Char('\n')).last();
        } else {
            QThread::msleep(100);
        }
    }
    if (!found) {
        return false;
    }
    // Activation needs a window manager that supports it; the plain focus after it also works
    // without one, so neither result is checked.
    xdotool(display_, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), *found});
    xdotool(display_, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), *found});
    // Text and key are each optional: an empty text sends only the key, and an empty key ends
    // after the text.
    if (!text.isEmpty() && !xdotool(display_, {QStringLiteral("type"), QStringLiteral("--delay"),
                                               QStringLiteral("20"), text})) {
        return false;
    }
    return thenKey.isEmpty() || xdotool(display_, {QStringLiteral("key"), thenKey}).has_value();
}

bool AppInstance::clickUntil(int x, int y, const QString& text, int attempts, int waitMs) {
    return repeatUntil([&] { click(x, y); }, text, attempts, waitMs);
}

bool AppInstance::type(const QString& text) {
    // Keys go to the window with the input focus: with two installations on one display that
    // need not be this one.
    if (const auto window = waitForWindow()) {
        xdotool(display_, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window});
    }
    return xdotool(display_,
                   {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text})
        .has_value();
}

}  // namespace e2e
