// The hostile frames of the fuzz tests (the app's readers and the server's): built from the
// seeded generator, grouped by what a reader must do with them.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/hostile_json.h"

namespace tmtest::hostile {

using Json = HostileJson::Json;
using Kind = Json::value_t;

inline constexpr std::uint32_t kSeed = 0x15eed;
// Each round makes a handful of cases of every kind.
inline constexpr int kRounds = 25;

// The start of a text, for failure messages (a case can be megabytes long).
inline std::string describeText(const std::string& text, int round) {
    return "seed " + std::to_string(kSeed) + ", round " + std::to_string(round) + ", " +
           std::to_string(text.size()) + " bytes: " + text.substr(0, 100);
}

struct HostileText {
    std::string what;
    std::string text;
    std::string describe(int round) const { return what + " (" + describeText(text, round) + ")"; }
};

inline QByteArray bytesOf(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}
// As a data channel hands text over: decoded from UTF-8.
inline QString textOf(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Spoilings that survive the decoding of a channel's text (bytes that are not UTF-8 do not).
inline HostileJson::Breakage textBreakage(HostileJson& gen) {
    std::vector<HostileJson::Breakage> kinds;
    for (const HostileJson::Breakage how : HostileJson::kBreakages) {
        if (how != HostileJson::Breakage::InvalidUtf8) {
            kinds.push_back(how);
        }
    }
    return gen.pick(kinds);
}

inline std::string validAuthFrame() {
    return Json{{"type", "auth"},
                {"data",
                 {{"to", "111222333"},
                  {"from", "444555666"},
                  {"cryptConnPwd", "$2a$12$x"},
                  {"session_id", "111222333-444555666"}}},
                {"ts", "1"},
                {"sign", "x"}}
        .dump();
}

// Signalling frames no reader may take: too deep anywhere, not JSON, or without a text "type".
inline std::vector<HostileText> unreadableSignalFrames(HostileJson& gen) {
    const char* hole = HostileJson::kHole;
    return {
        {"deep frame", gen.deepText()},
        {"deep data",
         HostileJson::frame(Json{{"type", "auth"}, {"data", hole}, {"ts", "1"}, {"sign", "x"}},
                            gen.deepText())},
        {"deep field",
         HostileJson::frame(
             Json{{"type", "auth"}, {"data", {{"to", "111222333"}, {"from", hole}}}, {"ts", "1"}},
             gen.deepText())},
        {"broken", gen.brokenText(validAuthFrame())},
        {"type not text", HostileJson::frame(Json{{"type", hole}, {"data", Json::object()}},
                                             gen.wrongValueText(Kind::string))},
        {"not an object", gen.pick(std::vector<std::string>{"[]", "\"auth\"", "42", "null"})},
    };
}

inline std::string validControlFrame() {
    return Json{
        {"type", "screen"}, {"cmd", "startScreen"}, {"data", "_requestScreen"}, {"version", "2"}}
        .dump();
}

// Control frames no reader may take: too deep anywhere, not JSON, or a name that is not text.
inline std::vector<HostileText> unreadableControlFrames(HostileJson& gen) {
    const char* hole = HostileJson::kHole;
    const char* key = gen.pick(std::vector<const char*>{"type", "cmd", "version"});
    Json wrongName{{"type", "screen"}, {"cmd", "startScreen"}, {"version", "2"}};
    wrongName[key] = hole;
    return {
        {"deep frame", gen.deepText()},
        {"deep data",
         HostileJson::frame(
             Json{{"type", "base"},
                  {"cmd", gen.pick(std::vector<const char*>{"mouseInput", "newMessage",
                                                            "remoteDeviceInfo", "startScreen"})},
                  {"data", hole},
                  {"version", "2"}},
             gen.deepText())},
        {"broken", gen.brokenText(validControlFrame(), textBreakage(gen))},
        {std::string("\"") + key + "\" not text",
         HostileJson::frame(wrongName, gen.wrongValueText(Kind::string))},
        {"not an object", gen.pick(std::vector<std::string>{"[]", "\"cmd\"", "1", "true"})},
    };
}

// Older frames (data as text) whose text should hold JSON and does not, or nests too deep.
inline std::vector<HostileText> olderFramesWithUnreadableDataText(HostileJson& gen) {
    std::vector<HostileText> frames;
    for (const char* type :
         {"chat", "inputControl", "keyInput", "screenSize", "requestRemoteDir"}) {
        const bool deep = gen.between(0, 1) == 0;
        const std::string inner =
            deep ? gen.deepText() : gen.brokenText(R"({"mask":8,"x":1,"y":2})", textBreakage(gen));
        frames.push_back({std::string(type) + (deep ? " with deep text" : " with broken text"),
                          Json{{"type", type}, {"data", inner}}.dump()});
    }
    return frames;
}

// The typed keys of a device record and what each must hold.
inline const std::vector<std::pair<const char*, Kind>> kDeviceRecordFields = {
    {"ID", Kind::number_integer},
    {"uuid", Kind::string},
    {"CreatedAt", Kind::string},
    {"UpdatedAt", Kind::string},
    {"connId", Kind::string},
    {"connPwd", Kind::string},
    {"connPwdOnce", Kind::string},
    {"cryptConnPwd", Kind::string},
    {"uid", Kind::number_integer},
    {"name", Kind::string},
    {"home", Kind::string},
    {"hostName", Kind::string},
    {"platform", Kind::string},
    {"systemVersion", Kind::string},
    {"brand", Kind::string},
    {"fingerprint", Kind::string},
    {"isPhysicalDevice", Kind::boolean},
    {"lastConnectAt", Kind::string},
    {"status", Kind::number_integer},
};

inline const std::vector<std::pair<const char*, Kind>> kChatFields = {
    {"idFrom", Kind::string},  {"idTo", Kind::string},         {"timestamp", Kind::string},
    {"content", Kind::string}, {"type", Kind::number_integer},
};

// A version 2 "remoteDeviceInfo" whose record holds rawValue at key.
inline std::string remoteDeviceInfoWithField(const char* key, const std::string& rawValue) {
    Json record{{"connId", "444555666"}, {"name", "peer"}, {"platform", "linux"}};
    record[key] = HostileJson::kHole;
    return HostileJson::frame(
        Json{{"type", "device"}, {"cmd", "remoteDeviceInfo"}, {"data", record}, {"version", "2"}},
        rawValue);
}

}  // namespace tmtest::hostile
