/*
 * Answers a channel call by opening a Qt file dialog and replying later, from the dialog's
 * signals. pickFile returns once the dialog is shown, so the result travels through the Reply that
 * the signal handlers copied. The channel handler shares one state across calls; its QPointers
 * become null when the parent window or the dialog is destroyed, which is how a later call learns
 * that a new dialog may open.
 */
#include "plugins/file_selector/file_selector_plugin.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QQuickWindow>
#include <QVariantMap>
#include <QWindow>
#include <memory>

#include "plugins/file_selector/file_selector_channel.h"
#include "telmora/engine_context.h"
#include "telmora/messenger.h"

namespace {

const QString kDialogName = QStringLiteral("fileSelectorDialog");

struct SelectorState {
    QPointer<QWindow> parent;
    QPointer<QFileDialog> open;  // the dialog on screen, if any
};

QVariantMap pickedFile(const QString& path) {
    const QFileInfo file(path);
    return {{QStringLiteral("path"), file.absoluteFilePath()},
            {QStringLiteral("name"), file.fileName()},
            {QStringLiteral("size"), file.size()}};
}

void pickFile(const std::shared_ptr<SelectorState>& state, const telmora::MethodCall& call,
              const telmora::Reply& reply) {
    // The cast also fails for a plain QGuiApplication, under which Qt aborts the process as soon
    // as a widget is created.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        reply.error(QStringLiteral("no_widgets"),
                    QStringLiteral("file dialogs need a QApplication"));
        return;
    }
    if (state->open) {
        reply.error(QStringLiteral("busy"), QStringLiteral("a file dialog is open already"));
        return;
    }
    auto* dialog = new QFileDialog;
    dialog->setObjectName(kDialogName);
    // Closing deletes the dialog, which clears state->open and so ends the "busy" answers; nothing
    // else here frees it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    const QString title = call.argument(QStringLiteral("title")).toString();
    dialog->setWindowTitle(title.isEmpty() ? QStringLiteral("选择要发送的文件") : title);
    state->open = dialog;

    // Each signal answers once; the Reply ignores a second answer.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [reply](const QString& path) { reply.success(pickedFile(path)); });
    // Cancelling is a success that carries null, so the caller can tell it from a failure.
    QObject::connect(dialog, &QDialog::rejected, dialog, [reply] { reply.success(QVariant()); });

    if (state->parent) {
        dialog->winId();  // makes the native window so that it can be tied to the parent
        // windowHandle() stays null until the native window exists, hence the winId() call before
        // it.
        if (QWindow* handle = dialog->windowHandle()) {
            handle->setTransientParent(state->parent);
        }
    }
    // open() shows the dialog and returns at once, unlike exec(), so the handler does not block
    // the event loop.
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
    // Typing a path and Return must work at once, whatever widget the dialog chose to focus.
    if (auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        nameField->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace

namespace fileselector {

void registerChannel(telmora::Messenger& messenger, QWindow* parent) {
    auto state = std::make_shared<SelectorState>();
    state->parent = parent;
    // The lambda's copy of the shared pointer keeps the state alive after registerChannel returns.
    messenger.setMethodHandler(kFileSelectorChannel, [state](const telmora::MethodCall& call,
                                                             const telmora::Reply& reply) {
        if (call.method == QLatin1String("pickFile")) {
            pickFile(state, call, reply);
        } else {
            reply(telmora::MethodResult::notImplemented());
        }
    });
}

}  // namespace fileselector

extern "C" void FileSelectorPluginRegisterWithRegistrar(TmPluginRegistrarRef ref) {
    telmora::PluginRegistrar* registrar = telmora::registrarFromRef(ref);
    fileselector::registerChannel(*registrar->messenger(), registrar->window());
}
