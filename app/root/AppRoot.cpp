#include "app/root/AppRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <cstdio>

#include "app/core/api/ApiClient.h"
#include "app/core/crypto/AppCrypto.h"
#include "app/core/device/config/DeviceConfigStore.h"
#include "app/core/logging/AppLog.h"
#include "app/core/platform/AppPaths.h"
#include "app/core/platform/BackgroundWork.h"
#include "app/core/platform/ChannelCall.h"
#include "app/core/prefs/PrefsHelper.h"
#include "app/core/routing/Router.h"
#include "app/core/state/AppController.h"
#include "app/root/AppRoutes.h"
#include "app/root/ControlsStyle.h"
#include "app/session/controller/SessionController.h"
#include "plugins/window_manager/window_manager_plugin.h"
#include "telmora/engine_context.h"

namespace app {

namespace {
// The aqua-blue of the app's colour scheme.
constexpr const char* kAccentColor = "#00A5B5";
// The host-service warning's picture on the account server.
QUrl serviceWarningImageUrl(const QString& restHost) {
    return QUrl(QStringLiteral("https://%1/appdata/serviceStartWarning.png").arg(restHost));
}

// The certificates of the settings' extra CA file; none when there is no such file. The first
// certificate read loads the TLS back-end, which is why this runs on a worker.
QList<QSslCertificate> readExtraCa(const QString& caFile) {
    return caFile.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromPath(caFile);
}

// Adds the settings' extra CA (if any) to the TLS configuration every connection starts from.
void trustExtraCa(const QString& caFile, const QList<QSslCertificate>& extra) {
    if (caFile.isEmpty()) {
        return;
    }
    if (extra.isEmpty()) {
        AppLog::logger().warn("no certificate in the trusted CA file {}", caFile.toStdString());
        return;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(extra);
    QSslConfiguration::setDefaultConfiguration(tls);
}

}  // namespace

bool isDesktop() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS) || defined(Q_OS_LINUX)
    return true;
#else
    return false;
#endif
}

AppRoot::AppRoot(telmora::EngineContext& engine) : engine_(engine) {}

AppRoot::~AppRoot() {
    // The pages go first: they are bound to the router and controllers below.
    delete rootView_.data();
}

void AppRoot::start() {
    if (isDesktop()) {
        prepareWindow();  // not awaited: it interleaves with initApp
    }
    prepareQml();
    [](AppRoot* self) -> QCoro::Task<> {
        QPointer<AppRoot> guard(self);
        co_await self->initApp();
        if (guard && self->prefs_) {
            self->buildApp();
        }
    }(this);
}

void AppRoot::prepareToQuit() {
    // Long enough to close the peer connection and send "bye" on a loaded machine; a quit must
    // not hang on a peer or server that does not answer.
    constexpr std::chrono::milliseconds kSessionEndBound(5000);
    if (services_.session) {
        services_.session->endBeforeQuit(kSessionEndBound);
    }
}

QCoro::Task<> AppRoot::prepareWindow() {
    const QString channel = QStringLiteral(kWindowManagerChannel);
    telmora::Messenger* messenger = engine_.messenger();
    co_await callChannel(messenger, channel, QStringLiteral("ensureInitialized"));
    const WindowOptions options;
    const QVariantMap optionMap{
        {QStringLiteral("width"), options.width},
        {QStringLiteral("height"), options.height},
        {QStringLiteral("center"), options.center},
        {QStringLiteral("backgroundColor"), options.backgroundArgb},
        {QStringLiteral("skipTaskbar"), options.skipTaskbar},
    };
    const telmora::MethodResult ready =
        co_await callChannel(messenger, channel, QStringLiteral("waitUntilReadyToShow"), optionMap);
    if (!ready.ok()) {
        AppLog::logger().error("window options not applied: {}", ready.error().code.toStdString());
        co_return;
    }
    co_await callChannel(messenger, channel, QStringLiteral("show"));
    co_await callChannel(messenger, channel, QStringLiteral("focus"));
}

QCoro::Task<> AppRoot::initApp() {
    QString error;
    const QString settingsPath =
        engine_.assetsDir().absoluteFilePath(QStringLiteral("../settings.json"));
    settings_ = AppSettings::load(QDir::cleanPath(settingsPath), &error);
    if (!settings_) {
        fail(error);
        co_return;
    }

    // Read on a worker while the key pair loads; in place before any connection is made.
    QFuture<QList<QSslCertificate>> extraCa = startInBackground(
        startupWork_, [caFile = settings_->trustedCaFile] { return readExtraCa(caFile); });

    // The app key pair, from the key container named by the settings.
    const QString containerPath =
        QDir(QFileInfo(settingsPath).absolutePath()).absoluteFilePath(settings_->keyContainerFile);
    QFile container(containerPath);
    if (!container.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read the key container %1: %2")
                 .arg(containerPath, container.errorString()));
        co_return;
    }
    crypto_ = std::make_unique<AppCrypto>(engine_.messenger());
    QPointer<AppRoot> guard(this);
    const bool keysLoaded = co_await crypto_->loadAppKeyPair(
        QString::fromLatin1(container.readAll()), settings_->keyContainerPassword, &error);
    if (!guard) {
        co_return;
    }
    if (!keysLoaded) {
        fail(QStringLiteral("cannot load the app key pair: %1").arg(error));
        co_return;
    }

    // Pictures that pages load from the local servers are checked against the same extra CA
    // as the REST client. Waited for here, not in the event loop: the window must not draw
    // before the root view is in it.
    trustExtraCa(settings_->trustedCaFile, extraCa.result());

    auto prefs =
        PrefsHelper::open(appDataDir() + QLatin1Char('/') + PrefsHelper::kFileName, &error);
    if (!prefs) {
        fail(error);
        co_return;
    }
    prefs_ = std::move(prefs);
    deviceConfig_ = std::make_unique<DeviceConfigStore>(*crypto_, *prefs_);
    api_ = std::make_unique<ApiClient>(ApiConfig{settings_->restHost, settings_->trustedCaFile},
                                       *prefs_, notifier_);

    services_.messenger = engine_.messenger();
    services_.prefs = prefs_.get();
    services_.api = api_.get();
    services_.registry = &registry_;
    services_.notifier = &notifier_;
    services_.quitApp = [] { QCoreApplication::quit(); };
    putGlobalControllers();
}

void AppRoot::putGlobalControllers() {
    services_.appController =
        registry_.put(std::make_unique<AppController>(*prefs_, deviceConfig_.get()));
    services_.deviceConfig = deviceConfig_.get();
    services_.settings = &*settings_;
    SessionController::Dependencies session{*services_.appController,
                                            *crypto_,
                                            *api_,
                                            engine_.messenger(),
                                            &notifier_,
                                            SignallingEndpoints::fromSettings(*settings_),
                                            {},
                                            serviceWarningImageUrl(settings_->restHost)};
    session.mediaTestSources = settings_->mediaTestSources;
    services_.session = registry_.put(std::make_unique<SessionController>(std::move(session)));
}

void AppRoot::prepareQml() {
    QQmlEngine* qml = engine_.qmlEngine();
    // The theme reaches popups and dialogs too, which live in the window's overlay, not under
    // the root view: set it as the style's defaults before any control is made, and before the
    // controls' module is imported by the loading below. The window's renderer says what draws
    // it (QQuickWindow::graphicsApi() names only the hardware APIs).
    chooseControlsStyle(engine_.window()->rendererInterface()->graphicsApi());
    qputenv("QT_QUICK_CONTROLS_MATERIAL_THEME", "Light");
    qputenv("QT_QUICK_CONTROLS_MATERIAL_ACCENT", kAccentColor);
    qputenv("QT_QUICK_CONTROLS_MATERIAL_PRIMARY", kAccentColor);
    qml->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Resolving the imports (Qt Quick, the controls and their style) takes most of the first
    // screen's QML time: the type loader does it on its own thread while initApp runs. The
    // UI thread does not wait for it in the event loop, where it would let the window draw
    // an empty first frame: buildApp's synchronous load of the same file finishes it there.
    for (const QString& page :
         {QStringLiteral("root/RootView.qml"), QStringLiteral("core/preload/SplashPage.qml")}) {
        preloads_.push_back(
            std::make_unique<QQmlComponent>(qml, modulePage(page), QQmlComponent::Asynchronous));
    }
}

void AppRoot::buildApp() {
    QQmlEngine* qml = engine_.qmlEngine();
    router_ = std::make_unique<Router>(registry_, appRoutes(services_));
    services_.router = router_.get();
    services_.appController->attachRouter(router_.get());
    services_.session->attachRouter(router_.get());
    api_->attachRouter(router_.get());
    qml->rootContext()->setContextProperty(QStringLiteral("router"), router_.get());
    qml->rootContext()->setContextProperty(QStringLiteral("notifier"), &notifier_);
    qml->rootContext()->setContextProperty(QStringLiteral("session"), services_.session);

    QQmlComponent component(qml, modulePage(QStringLiteral("root/RootView.qml")));
    QObject* object = component.beginCreate(qml->rootContext());
    auto* rootView = qobject_cast<QQuickItem*>(object);
    if (!rootView) {
        delete object;
        fail(QStringLiteral("cannot build the root view: %1").arg(component.errorString()));
        return;
    }
    rootView->setParentItem(engine_.window()->contentItem());
    component.completeCreate();
    rootView_ = rootView;
    router_->offAllNamed(QStringLiteral("/preload"));
    // The engine's type cache keeps what they loaded.
    preloads_.clear();
}

void AppRoot::fail(const QString& reason) {
    AppLog::logger().error("start-up failed: {}", reason.toStdString());
    std::fprintf(stderr, "telmora_remote: start-up failed: %s\n", qPrintable(reason));
    QCoreApplication::exit(1);
}

}  // namespace app
