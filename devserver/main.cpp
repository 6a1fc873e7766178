// devserver: the local account server for tests and local runs of the app.
//
//   devserver [--port N] [--bind ADDRESS] [--cert FILE --key FILE] [--account PHONE:PASSWORD]...
//             [--data-dir DIR] [--signal-port N] [--keepalive SECONDS]
//             [--turn-secret S] [--turn-port N] [--turn-ttl SECONDS]
//
// With --data-dir the accounts, devices and reports are kept in DIR/devserver.sqlite and survive a
// restart; without it they live in memory only (nothing of a user's is touched unless asked).
//
// Prints "listening on https://<address>:<port>", "signalling on wss://<address>:<port>/ws" and
// "state in <database file>" once it accepts connections, then one line per request and
// signalling event (secrets hidden). SMS codes are written to the log instead of being sent.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "devserver/DevServer.h"
#include "devserver/StopSignals.h"

// Turns the command line into DevServerOptions, starts the server and runs the event loop. The
// exit code is 2 for an option value refused here, 1 when the server cannot start, and otherwise
// what the event loop returns.
int main(int argc, char** argv) {
    devserver::StopSignals stopSignals;  // before any thread starts
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local HTTPS account server for tests and local runs."));
    parser.addHelpOption();
    // Defaults are given as text, so a default passes through the same parsing and range checks
    // below as a value typed by the user.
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
    const QCommandLineOption dataDirOption(
        QStringLiteral("data-dir"),
        QStringLiteral("Folder that keeps the server's database; without it nothing is kept."),
        QStringLiteral("DIR"));
    const QCommandLineOption signalPortOption(
        QStringLiteral("signal-port"),
        QStringLiteral("Port of the signalling WebSocket; 0 picks a free one."),
        QStringLiteral("N"), QString::number(devserver::DevServerOptions::kDefaultSignalPort));
    const QCommandLineOption keepaliveOption(
        QStringLiteral("keepalive"),
        QStringLiteral("Seconds between keepalive messages to signalling clients; 0 sends none."),
        QStringLiteral("SECONDS"), QStringLiteral("5"));
    // The default is read from a freshly made DevServerOptions, so it is defined only there and
    // the two cannot drift apart.
    const QCommandLineOption turnSecretOption(
        QStringLiteral("turn-secret"), QStringLiteral("Secret shared with the TURN server."),
        QStringLiteral("S"), devserver::DevServerOptions().turnSecret);
    const QCommandLineOption turnPortOption(
        QStringLiteral("turn-port"), QStringLiteral("UDP port of the TURN server named."),
        QStringLiteral("N"), QString::number(devserver::DevServerOptions::kDefaultTurnPort));
    const QCommandLineOption turnTtlOption(
        QStringLiteral("turn-ttl"), QStringLiteral("Lifetime of TURN credentials in seconds."),
        QStringLiteral("SECONDS"),
        QString::number(devserver::DevServerOptions::kDefaultTurnTtlSeconds));
    parser.addOptions({portOption, bindOption, certOption, keyOption, accountOption, dataDirOption,
                       signalPortOption, keepaliveOption, turnSecretOption, turnPortOption,
                       turnTtlOption});
    // process() handles --help and unknown options itself by ending the program, so the code below
    // sees only options declared above.
    parser.process(app);

    devserver::DevServerOptions options;
    // Reads one port option, writing *port only when the value is valid; otherwise it prints the
    // message and returns false.
    const auto readPort = [&parser](const QCommandLineOption& option, quint16* port) {
        bool ok = false;
        const uint value = parser.value(option).toUInt(&ok);
        // toUInt already refuses empty text, letters and negative numbers. The range check must
        // come before the cast to 16 bits, which would turn 70000 into 4464.
        if (!ok || value > 65535) {
            std::fprintf(stderr, "devserver: --%s needs a number from 0 to 65535\n",
                         qPrintable(option.names().first()));
            return false;
        }
        *port = static_cast<quint16>(value);
        return true;
    };
    // The || stops at the first bad port, so only that one is reported.
    if (!readPort(portOption, &options.port) || !readPort(signalPortOption, &options.signalPort) ||
        !readPort(turnPortOption, &options.turnPort)) {
        return 2;
    }
    bool keepaliveOk = false;
    const double keepaliveSeconds = parser.value(keepaliveOption).toDouble(&keepaliveOk);
    if (!keepaliveOk || keepaliveSeconds < 0 || keepaliveSeconds > 86400) {
        std::fprintf(stderr, "devserver: --keepalive needs seconds from 0 to 86400\n");
        return 2;
    }
    // Fractions of a second are allowed. Adding 0.5 before the cast rounds to the nearest
    // millisecond: 0.0126 s is 12.6 ms, plus 0.5 is 13.1, cut to 13. Less than half a millisecond
    // becomes 0.
    options.keepaliveInterval =
        std::chrono::milliseconds(static_cast<qint64>(keepaliveSeconds * 1000 + 0.5));
    bool ttlOk = false;
    // Unlike --keepalive this takes whole seconds only, and 0 is refused because such credentials
    // would expire the moment they are issued.
    options.turnTtlSeconds = parser.value(turnTtlOption).toLongLong(&ttlOk);
    if (!ttlOk || options.turnTtlSeconds <= 0) {
        std::fprintf(stderr, "devserver: --turn-ttl needs a positive number of seconds\n");
        return 2;
    }
    options.turnSecret = parser.value(turnSecretOption);
    const QString bind = parser.value(bindOption);
    // setAddress() parses numeric addresses and does no name lookup, so "localhost" is mapped to
    // the IPv4 loopback address here; other host names end in the error below.
    if (bind == QLatin1String("localhost")) {
        options.bindAddress = QHostAddress(QHostAddress::LocalHost);
    } else if (!options.bindAddress.setAddress(bind)) {
        std::fprintf(stderr, "devserver: --bind needs an IP address\n");
        return 2;
    }
    options.dataDir = parser.value(dataDirOption);
    options.certFile = parser.value(certOption);
    options.keyFile = parser.value(keyOption);
    for (const QString& account : parser.values(accountOption)) {
        // Splits at the first colon, so a password may contain colons itself: "555:a:b" gives the
        // phone "555" and the password "a:b".
        const qsizetype colon = account.indexOf(QLatin1Char(':'));
        // Covers both a missing colon (-1) and an empty phone (0). "555:" passes, with an empty
        // password.
        if (colon <= 0) {
            std::fprintf(stderr, "devserver: --account needs PHONE:PASSWORD\n");
            return 2;
        }
        options.startAccounts.append({account.left(colon), account.mid(colon + 1)});
    }

    devserver::DevServer server(options);
    QString error;
    // Has to succeed before the lines below are printed, as they tell whoever started the program
    // that it accepts connections.
    if (!server.start(&error)) {
        std::fprintf(stderr, "devserver: %s\n", qPrintable(error));
        return 1;
    }
    // The port is asked of the server, not taken from the options: with --port 0 the number is
    // known only after the start.
    std::printf("listening on https://%s:%u\n", qPrintable(options.bindAddress.toString()),
                unsigned(server.port()));
    std::printf("signalling on %s\n", qPrintable(server.signalUrl().toString()));
    std::printf("state in %s\n", server.dataFile().isEmpty() ? "memory only (no --data-dir)"
                                                             : qPrintable(server.dataFile()));
    // Output to a pipe or file is normally buffered in blocks, so without the flush a script
    // waiting for these lines might not see them while the event loop runs.
    std::fflush(stdout);
    stopSignals.quitEventLoopOnThem();
    // Blocks until the loop is told to quit. The locals are then destroyed in reverse order, so
    // the server goes before the application object it runs under.
    return app.exec();
}
