// e2e_clipboard: the X clipboard of the display named by DISPLAY, for tests that reach the
// app's copy and paste the way a user's other programs do.
//   e2e_clipboard get          prints the clipboard's text (UTF-8, nothing added) and ends.
//   e2e_clipboard set <text>   owns the clipboard with the text, prints "ready" and serves it
//                              until SIGTERM, which ends it with exit status 0. X keeps no
//                              clipboard of its own: the text is there only while its owner runs.
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    std::signal(SIGTERM, [](int) { _exit(0); });
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (arguments.size() == 2 && arguments[1] == QLatin1String("get")) {
        const QByteArray text = clipboard->text().toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (arguments.size() == 3 && arguments[1] == QLatin1String("set")) {
        clipboard->setText(arguments[2]);
        // Told once the event loop runs: by then the X server knows the owner.
        QTimer::singleShot(0, [] {
            std::puts("ready");
            std::fflush(stdout);
        });
        return app.exec();
    }
    std::fputs("usage: e2e_clipboard get | set <text>\n", stderr);
    return 2;
}
