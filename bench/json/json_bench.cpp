// Reads large flat messages with and without the nesting bound and prints what the bound costs:
// the time of each per message and the share of the scan.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/json/BoundedJson.h"

namespace {

using app::Json;
using Clock = std::chrono::steady_clock;

struct Message {
    const char* name;
    std::string text;
};

std::vector<Message> messages() {
    // A device list answer: an envelope around many flat records.
    Json list = Json::array();
    for (int i = 0; i < 4000; ++i) {
        list.push_back(Json{{"ID", i},
                            {"uuid", "5f0c6a8e-" + std::to_string(i)},
                            {"connId", std::to_string(100000000 + i)},
                            {"name", "Debian GNU/Linux"},
                            {"platform", "linux"},
                            {"status", i % 2}});
    }
    // A control command with a long chat line, and an offer with a long SDP.
    const std::string line(60000, 'x');
    const std::string sdp = [] {
        std::string text;
        while (text.size() < 20000) {
            text += "a=candidate:1 1 UDP 2122252543 192.168.1.20 50000 typ host\r\n";
        }
        return text;
    }();
    return {
        {"device list (REST)",
         Json{{"code", 0}, {"data", {{"list", list}, {"total", 4000}}}, {"msg", ""}}.dump()},
        {"chat command (60 KB)", Json{{"type", "chat"},
                                      {"cmd", "newMessage"},
                                      {"data", {{"content", line}}},
                                      {"version", "2"}}
                                     .dump()},
        {"offer (20 KB SDP)",
         Json{{"type", "offer"}, {"data", {{"description", {{"sdp", sdp}, {"type", "offer"}}}}}}
             .dump()},
    };
}

template <typename Read>
double microsecondsPerRead(const std::string& text, int rounds, Read read) {
    const auto start = Clock::now();
    std::size_t sink = 0;
    for (int i = 0; i < rounds; ++i) {
        sink += read(text);
    }
    const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
    if (sink == 42) {
        std::puts("");  // keeps the reads from being optimised away
    }
    return spent.count() / rounds;
}

}  // namespace

int main() {
    std::printf("%-22s %10s %12s %12s %10s %8s\n", "message", "bytes", "plain µs", "bounded µs",
                "scan µs", "scan %");
    for (const Message& message : messages()) {
        const int rounds = message.text.size() > 100000 ? 50 : 500;
        const double plain = microsecondsPerRead(message.text, rounds, [](const std::string& t) {
            return Json::parse(t, nullptr, false).size();
        });
        const double bounded = microsecondsPerRead(message.text, rounds, [](const std::string& t) {
            return app::parseBoundedJson(t).value.size();
        });
        const double scan = microsecondsPerRead(message.text, rounds, [](const std::string& t) {
            return static_cast<std::size_t>(app::jsonNesting(t));
        });
        std::printf("%-22s %10zu %12.1f %12.1f %10.1f %7.1f%%\n", message.name, message.text.size(),
                    plain, bounded, scan, 100.0 * scan / plain);
    }
    return 0;
}
