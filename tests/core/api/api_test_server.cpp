/*
 * Runs an account server inside the test process and points a real REST client at it, so a test
 * can sign in, provoke faults and read back exactly what was sent. SetUp builds the server,
 * preferences, router and client in that order, as each later one needs an earlier one. signIn and
 * startApp both work on what SetUp made, and startApp puts a new router in place of the first.
 * What a test checks comes from the server's own request record, which signIn empties at its end.
 */
#include "tests/core/api/api_test_server.h"

#include "app/core/api/Endpoints.h"
#include "devserver/Fault.h"
#include "tests/support/qt_wait.h"

namespace tmtest {

void ApiTestServer::SetUp() {
    devserver::DevServerOptions options;
    // Port 0 lets the system pick a free port, so the real number is known only after start() and
    // host is put together below it.
    options.port = 0;
    options.startAccounts = {{QString::fromLatin1(kPhone), QString::fromLatin1(kPassword)}};
    options.log = [](const QString&) {};
    server = std::make_unique<devserver::DevServer>(options);
    QString error;
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    host = QStringLiteral("127.0.0.1:%1").arg(server->port());
    prefs = app::PrefsHelper::open(dir.filePath("prefs.json"), &error);
    ASSERT_TRUE(prefs);
    router = std::make_unique<app::Router>(
        registry, std::vector<app::RouteDefinition>{{"/home", {}, {}, {}, {}, {}},
                                                    {"/login", {}, "downToUp", {}, {}, {}}});
    router->offAllNamed("/home");
    client = makeClient(caFile);
}

std::unique_ptr<app::ApiClient> ApiTestServer::makeClient(const QString& ca, int timeoutMs) {
    auto made = std::make_unique<app::ApiClient>(app::ApiConfig{host, ca, timeoutMs, timeoutMs},
                                                 *prefs, notifier);
    made->attachRouter(router.get());
    return made;
}

std::string ApiTestServer::signIn() {
    const auto captcha = await(app::api::captcha(*client));
    EXPECT_TRUE(captcha);
    if (!captcha) {
        return {};
    }
    const QString captchaId =
        QString::fromStdString((*captcha)["data"]["captchaId"].get<std::string>());
    // The answer is read out of the server's state by captcha id, which stands in for a person
    // reading the picture.
    const auto answer = server->state().accounts.captchaAnswer(captchaId);
    const auto login =
        await(app::api::login(*client, kPhone, kPassword, answer.value_or(""), captchaId));
    EXPECT_TRUE(login && (*login)["code"] == 0) << (login ? login->dump() : "no answer");
    if (!login || (*login)["code"] != 0) {
        return {};
    }
    const std::string token = (*login)["data"]["token"].get<std::string>();
    prefs->setJson(app::prefs_keys::kLoginData,
                   app::Json{{"unregistered", false}, {"appToken", token}});
    // Drops the captcha and login requests, so a test that makes one call afterwards finds exactly
    // one entry.
    server->state().requests.clear();
    return token;
}

const app::Json& ApiTestServer::requests() {
    return server->state().requests.entries();
}

std::optional<std::string> ApiTestServer::header(const app::Json& request,
                                                 const std::string& name) {
    for (const auto& [key, value] : request["headers"].items()) {
        if (QString::fromStdString(key).compare(QString::fromStdString(name),
                                                Qt::CaseInsensitive) == 0) {
            return value.get<std::string>();
        }
    }
    return std::nullopt;
}

void ApiTestServer::startApp(
    const std::function<std::vector<app::RouteDefinition>(app::AppServices&)>& routeTable) {
    appController = std::make_unique<app::AppController>(*prefs, nullptr);
    services.prefs = prefs.get();
    services.api = client.get();
    services.registry = &registry;
    services.notifier = &notifier;
    services.appController = appController.get();
    // routeTable runs before services.router is set: it may keep the reference to services, but
    // must not use the new router while it builds the table.
    router = std::make_unique<app::Router>(registry, routeTable(services));
    services.router = router.get();
    // The assignment above destroyed the router the client was attached to, so the client must get
    // the new one before its next use.
    client->attachRouter(router.get());
    appController->attachRouter(router.get());
    router->offAllNamed("/home");
    // The spies start after the move to "/home", so they count nothing that was raised while the
    // app was being put together.
    toasts = std::make_unique<QSignalSpy>(&notifier, &app::Notifier::toastRequested);
    resultToasts = std::make_unique<QSignalSpy>(&notifier, &app::Notifier::resultToastRequested);
    snacks = std::make_unique<QSignalSpy>(&notifier, &app::Notifier::snackRequested);
}

void ApiTestServer::setFault(const QString& path, const QString& fault) {
    // The text has to be one parseFault accepts, such as "code500", because its result is
    // dereferenced at once.
    server->state().faults.set(path, *devserver::parseFault(fault), std::nullopt);
}

}  // namespace tmtest
