// devserver: the local account server for tests and local runs of the app.
//
//   devserver [--port N] [--bind ADDRESS] [--cert FILE --key FILE] [--account PHONE:PASSWORD]...
//
// Prints "listening on https://<address>:<port>" once it accepts connections, then one line per
// request (secrets hidden). SMS codes are written to the log instead of being sent.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "devserver/DevServer.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local HTTPS account server for tests and local runs."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one."),
        QStringLiteral("N"), QString::number(devserver::DevServerOptions::kDefaultPort));
    const QCommandLineOption bindOption(QStringLiteral("bind"), QStringLiteral("Address to bind."),
                                        QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption certOption(
        QStringLiteral("cert"), QStringLiteral("PEM certificate (chain)."), QStringLiteral("FILE"),
        devserver::DevServerOptions::defaultCertFile());
    const QCommandLineOption keyOption(QStringLiteral("key"), QStringLiteral("PEM private key."),
                                       QStringLiteral("FILE"),
                                       devserver::DevServerOptions::defaultKeyFile());
    const QCommandLineOption accountOption(
        QStringLiteral("account"), QStringLiteral("An account that exists at start (repeatable)."),
        QStringLiteral("PHONE:PASSWORD"));
    parser.addOptions({portOption, bindOption, certOption, keyOption, accountOption});
    parser.process(app);

    devserver::DevServerOptions options;
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "devserver: --port needs a number from 0 to 65535\n");
        return 2;
    }
    options.port = static_cast<quint16>(port);
    const QString bind = parser.value(bindOption);
    if (bind == QLatin1String("localhost")) {
        options.bindAddress = QHostAddress(QHostAddress::LocalHost);
    } else if (!options.bindAddress.setAddress(bind)) {
        std::fprintf(stderr, "devserver: --bind needs an IP address\n");
        return 2;
    }
    options.certFile = parser.value(certOption);
    options.keyFile = parser.value(keyOption);
    for (const QString& account : parser.values(accountOption)) {
        const qsizetype colon = account.indexOf(QLatin1Char(':'));
        if (colon <= 0) {
            std::fprintf(stderr, "devserver: --account needs PHONE:PASSWORD\n");
            return 2;
        }
        options.startAccounts.append({account.left(colon), account.mid(colon + 1)});
    }

    devserver::DevServer server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "devserver: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("listening on https://%s:%u\n", qPrintable(options.bindAddress.toString()),
                unsigned(server.port()));
    std::fflush(stdout);
    return app.exec();
}
