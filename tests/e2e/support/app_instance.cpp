#include "tests/e2e/support/app_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include "tests/e2e/support/virtual_display.h"

namespace e2e {

AppInstance::AppInstance(QString display) : display_(std::move(display)) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
}

AppInstance::~AppInstance() {
    stop();
}

bool AppInstance::start(const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = home_.path();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("TELMORA_LOG_LEVEL"), QStringLiteral("debug"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    for (auto it = extraEnv_.cbegin(); it != extraEnv_.cend(); ++it) {
        env.insert(it.key(), it.value());
    }
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(workDir_.path());
    output_.clear();
    process_.start(QStringLiteral(TM_BUNDLE_DIR "/telmora_remote"), arguments);
    return process_.waitForStarted(10000);
}

void AppInstance::collect() {
    output_ += process_.readAll();
}

QString AppInstance::output() const {
    return QString::fromUtf8(output_);
}

bool AppInstance::waitForOutput(const QString& text, int timeoutMs, int occurrences) {
    QDeadlineTimer deadline(timeoutMs);
    const QByteArray needle = text.toUtf8();
    while (true) {
        collect();
        if (output_.count(needle) >= occurrences) {
            return true;
        }
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) {
            collect();
            return output_.count(needle) >= occurrences;
        }
        process_.waitForReadyRead(100);
    }
}

std::optional<int> AppInstance::waitForExit(int timeoutMs) {
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(timeoutMs)) {
        return std::nullopt;
    }
    collect();
    return process_.exitCode();
}

void AppInstance::stop() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
    collect();
}

void AppInstance::kill() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    process_.kill();
    process_.waitForFinished(5000);
    collect();
}

QString AppInstance::preferencesPath() const {
    return home_.path() +
           QStringLiteral(
               "/.local/share/com.telmora.dorvel/telmora_remote/shared_preferences.json");
}

std::optional<QString> AppInstance::waitForWindow(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // Two installations may share a display: the process ID tells their windows apart.
    while (!deadline.hasExpired()) {
        if (auto id =
                xdotool(display_, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--pid"), QString::number(process_.processId()),
                                   QStringLiteral("--name"), QStringLiteral("^telmora_remote$")})) {
            if (!id->isEmpty()) {
                return id->split(QLatin1Char('\n')).first();
            }
        }
        QThread::msleep(200);
    }
    return std::nullopt;
}

bool AppInstance::pressKey(const QString& key) {
    const auto window = waitForWindow();
    if (!window) {
        return false;
    }
    xdotool(display_, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window});
    return xdotool(display_, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key})
        .has_value();
}

}  // namespace e2e

namespace e2e {

bool AppInstance::pressKeyUntil(const QString& key, const QString& text, int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (process_.state() == QProcess::NotRunning) {
            return output().contains(text);
        }
        pressKey(key);
        if (waitForOutput(text, 1000)) {
            return true;
        }
    }
    return false;
}

}  // namespace e2e

namespace e2e {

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
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("{}");
}

bool AppInstance::click(int x, int y) {
    const auto window = waitForWindow();
    if (!window) {
        return false;
    }
    // With two installations on one display, the other window may lie on top of this one.
    xdotool(display_, {QStringLiteral("windowraise"), *window});
    xdotool(display_, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window});
    return xdotool(display_, {QStringLiteral("mousemove"), QStringLiteral("--window"), *window,
                              QString::number(x), QString::number(y), QStringLiteral("click"),
                              QStringLiteral("1")})
        .has_value();
}

bool AppInstance::clickUntil(int x, int y, const QString& text, int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (process_.state() == QProcess::NotRunning) {
            return output().contains(text);
        }
        click(x, y);
        if (waitForOutput(text, 1000)) {
            return true;
        }
    }
    return false;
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
