// Stand-ins for the host's native input library and its process runner.
#pragma once

#include <QStringList>
#include <tuple>
#include <vector>

#include "app/session/host/HostInput.h"
#include "app/session/host/SystemCommands.h"

namespace tmtest {

// Every call is appended in arrival order and nothing is acted on, so tests can compare whole
// sequences.
class FakeHostInput : public app::HostInput {
public:
    void mouseInput(int mask, int x, int y) override { mouse.emplace_back(mask, x, y); }
    void keyInput(const QByteArray& keyJson) override { keys.push_back(keyJson); }
    std::optional<QString> screenSize() override { return size; }

    std::vector<std::tuple<int, int, int>> mouse;
    std::vector<QByteArray> keys;
    // Setting this to nullopt makes screenSize() report no size at all.
    std::optional<QString> size = QStringLiteral("1920x1080");
};

class FakeProcessRunner : public app::ProcessRunner {
public:
    QCoro::Task<app::ProcessResult> run(QString commandLine) override {
        lines << commandLine;
        // Nothing is awaited and next is copied, not consumed, so the same result answers each run
        // until a test replaces it.
        co_return next;
    }

    QStringList lines;
    app::ProcessResult next{true, 0, {}};
};

}  // namespace tmtest
