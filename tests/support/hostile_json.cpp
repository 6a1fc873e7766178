/*
 * Makes JSON texts meant to trip readers: deep nesting, spoiled objects and values of the wrong
 * type. They are put together as strings and never parsed here, and frame() splices one into a
 * dumped frame. The random choices draw from the one generator the object holds, so the sequence
 * of calls decides each case: a draw added or removed changes the cases after it.
 */
#include "tests/support/hostile_json.h"

#include <algorithm>
#include <utility>

namespace tmtest {

namespace {

// validObject with one more member, given as its text ("\"key\":value").
std::string withMember(const std::string& validObject, const std::string& member) {
    // The object must begin at the first character, as the search from index 1 skips its brace.
    // {"a":1} with "n":1e400 becomes {"a":1,"n":1e400}; { } gets no comma, which would be a second
    // fault in the text.
    const std::size_t close = validObject.rfind('}');
    const bool empty = validObject.find_first_not_of(" \t\r\n", 1) == close;
    return validObject.substr(0, close) + (empty ? "" : ",") + member + "}";
}

struct Candidate {
    nlohmann::ordered_json::value_t kind;
    std::string text;
};

}  // namespace

std::string HostileJson::frame(const Json& frame, const std::string& raw) {
    std::string text = frame.dump();
    // Dumping the marker adds its quotes, so raw replaces a whole string value. It goes in
    // unescaped, at the first match; without a marker the frame stays as it was.
    const std::string hole = Json(kHole).dump();
    const std::size_t at = text.find(hole);
    if (at != std::string::npos) {
        text.replace(at, hole.size(), raw);
    }
    return text;
}

std::string HostileJson::deepText(int levels) {
    enum class Shape { Arrays, Objects, Mixed };
    const Shape shape = pick(std::vector{Shape::Arrays, Shape::Objects, Shape::Mixed});
    std::string open;
    std::string close;
    for (int level = 0; level < levels; ++level) {
        const bool array = shape == Shape::Arrays || (shape == Shape::Mixed && level % 2 == 0);
        open += array ? "[" : "{\"k\":";
        // Closers are one character each and collected in opening order, so reversing the string
        // pairs them up. Mixed with 3 levels gives [{"k":[1]}].
        close += array ? "]" : "}";
    }
    std::reverse(close.begin(), close.end());
    return open + "1" + close;
}

std::string HostileJson::deepText() {
    // The shallowest text, 33 levels, is refused only by a reader whose limit is 32 or lower.
    return deepText(pick(std::vector{33, 100, 1000, 30000}));
}

std::string HostileJson::brokenText(const std::string& validObject, Breakage how) {
    switch (how) {
        case Breakage::Truncated:
            // Keeps 0 to size - 1 bytes, so the closing brace is always lost. An empty validObject
            // would make the range invalid.
            return validObject.substr(
                0, static_cast<std::size_t>(between(0, static_cast<int>(validObject.size()) - 1)));
        case Breakage::InvalidUtf8:
            return withMember(validObject, "\"bad\":\"x" +
                                               pick(std::vector<std::string>{
                                                   "\xff", "\xc3\x28", "\xc0\xaf", "\xed\xa0\x80",
                                                   "\xf4\x90\x80\x80", "\xe2\x82"}) +
                                               "y\"");
        case Breakage::NulByte: {
            std::string text = validObject;
            // The position may equal the size, so the NUL can come before, inside or after the
            // object.
            text.insert(static_cast<std::size_t>(between(0, static_cast<int>(text.size()))), 1,
                        '\0');
            return text;
        }
        case Breakage::HugeNumber:
            // The grammar allows these numbers; a reader has to notice that they exceed a double's
            // limit of about 1.8e308.
            return withMember(validObject, "\"n\":" + pick(std::vector<std::string>{
                                                          "1e400", "-1e400", "1e999999999"}));
        case Breakage::LoneSurrogate:
            // The doubled backslash leaves the escape itself in the text, so the stray half
            // appears only when a reader decodes the string.
            return withMember(
                validObject,
                "\"s\":\"" +
                    pick(std::vector<std::string>{"\\ud800", "\\udc00x", "\\ud800\\u0041"}) + "\"");
        case Breakage::TrailingJunk:
            return validObject + pick(std::vector<std::string>{"x", "}", ",", "]", "{}", "\"\""});
    }
    return validObject;
}

std::string HostileJson::brokenText(const std::string& validObject) {
    return brokenText(validObject,
                      kBreakages[between(0, static_cast<int>(std::size(kBreakages)) - 1)]);
}

std::string HostileJson::wrongValueText(Json::value_t expected) {
    using K = Json::value_t;
    // 18446744073709551615 is the largest unsigned 64-bit value; one more fits no integer type and
    // is therefore listed as a float.
    std::vector<Candidate> all = {
        {K::boolean, "true"},
        {K::boolean, "false"},
        {K::number_integer, "0"},
        {K::number_integer, "-0"},
        {K::number_integer, "-1"},
        {K::number_integer, "-9223372036854775808"},
        {K::number_integer, "9223372036854775807"},
        {K::number_unsigned, "18446744073709551615"},
        {K::number_float, "1.5"},
        {K::number_float, "-0.0"},
        {K::number_float, "1e308"},
        {K::number_float, "-1e308"},
        {K::number_float, "4.9e-324"},
        {K::number_float, "18446744073709551616"},
        {K::number_float, "-123456789012345678901234567890"},
        {K::string, "\"\""},
        {K::string, R"("\u0000 nul")"},
        {K::string, "\"中文 😀\""},
        {K::array, "[]"},
        {K::array, R"([1,"a",null,{}])"},
        {K::array, "[[[]]]"},
        {K::object, "{}"},
        {K::object, R"({"a":{"b":[1]}})"},
    };
    // Now and then a text of a few megabytes.
    if (between(0, 39) == 0) {
        all.push_back(
            {K::string, Json(hugeString(static_cast<std::size_t>(between(1, 3)) << 20)).dump()});
    }
    // An expected integer still gets 1.5 or 18446744073709551615 as wrong values, but an expected
    // float gets no number at all.
    const auto fits = [expected](K kind) {
        switch (expected) {
            case K::number_integer:  // a whole number within the signed 64-bit range
                return kind == K::number_integer;
            case K::number_float:  // any number
            case K::number_unsigned:
                return kind == K::number_integer || kind == K::number_unsigned ||
                       kind == K::number_float;
            default:
                return kind == expected;
        }
    };
    std::vector<std::string> wrong;
    // The table holds several kinds, so something is left for pick(), which needs a non-empty
    // list.
    for (Candidate& candidate : all) {
        if (!fits(candidate.kind)) {
            wrong.push_back(std::move(candidate.text));
        }
    }
    return pick(wrong);
}

std::string HostileJson::hugeString(std::size_t bytes) {
    static const std::vector<std::string> pieces = {
        "abcdefgh", "中文文本", "😀", "\n\t", "\"\\", std::string(1, '\0'), "\x7f", "/<>&"};
    // A few kilobytes of pieces by chance, repeated: megabytes are made quickly.
    std::string chunk;
    // Whole pieces are added and nothing is cut, which would split a UTF-8 character; the result
    // can thus exceed the requested size by less than one chunk.
    while (chunk.size() < 4096) {
        chunk += pick(pieces);
    }
    std::string text;
    text.reserve(bytes + chunk.size());
    while (text.size() < bytes) {
        text += chunk;
    }
    return text;
}

}  // namespace tmtest
