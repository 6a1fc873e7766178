/*
 * Loads the native input library and forwards pointer, key and screen size calls to its C
 * functions. Opening checks only that the library loads; each function is looked up by bind on
 * first use, and a missing one turns its call into a logged no-op or an empty result.
 */
#include "app/session/host/InputLibrary.h"

#include <QCoreApplication>

#include "app/core/logging/AppLog.h"

namespace app {

std::unique_ptr<InputLibrary> InputLibrary::open(const QString& path, QString* error) {
    auto library = std::unique_ptr<InputLibrary>(new InputLibrary);
    library->library_.setFileName(path);
    if (!library->library_.load()) {
        if (error) {
            *error = library->library_.errorString();
        }
        return nullptr;
    }
    return library;
}

QString InputLibrary::defaultPath() {
#if defined(Q_OS_WIN)
    const QString file = QStringLiteral("lib/tminput.dll");
#else
    const QString file = QStringLiteral("lib/tminput.so");
#endif
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + file;
}

template <typename Fn>
Fn InputLibrary::bind(Fn& slot, const char* name) {
    // A failed lookup leaves the slot null, so the next call tries and logs again.
    if (!slot) {
        slot = reinterpret_cast<Fn>(library_.resolve(name));
        if (!slot) {
            AppLog::logger().error("input library: no function {}", name);
        }
    }
    return slot;
}

void InputLibrary::mouseInput(int mask, int x, int y) {
    if (const TmMouseInputFn fn = bind(mouseInput_, "MouseInput")) {
        fn(mask, x, y);
    }
}

void InputLibrary::keyInput(const QByteArray& keyJson) {
    if (const TmKeyInputFn fn = bind(keyInput_, "KeyInput")) {
        // A copy of our own with its terminating NUL; the library does not keep it.
        const QByteArray text(keyJson.constData(), keyJson.size());
        fn(text.constData());
    }
}

std::optional<QString> InputLibrary::screenSize() {
    const TmGetScreenSizeFn fn = bind(getScreenSize_, "GetScreenSize");
    if (!fn) {
        return std::nullopt;
    }
    // The text belongs to the library.
    const char* text = fn();
    if (!text) {
        return std::nullopt;
    }
    // fromUtf8 copies the text, so the result does not depend on how long the library keeps its
    // buffer.
    return QString::fromUtf8(text);
}

}  // namespace app
