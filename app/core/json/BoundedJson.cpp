#include "app/core/json/BoundedJson.h"

namespace app {

int jsonNesting(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > deepest) {
                    deepest = depth;
                    if (deepest > limit) {
                        return deepest;
                    }
                }
                break;
            case ']':
            case '}':
                // An unbalanced close is the parser's to refuse; the depth never goes below 0.
                if (depth > 0) {
                    --depth;
                }
                break;
            default:
                break;
        }
    }
    return deepest;
}

std::string BoundedJson::faultText() const {
    switch (fault) {
        case JsonTextFault::None:
            return {};
        case JsonTextFault::NotJson:
            return "not JSON";
        case JsonTextFault::TooDeep:
            return "nested deeper than " + std::to_string(maxNesting) + " levels";
    }
    return {};
}

BoundedJson parseBoundedJson(std::string_view text, int maxNesting) {
    BoundedJson result;
    result.maxNesting = maxNesting;
    if (jsonNesting(text, maxNesting) > maxNesting) {
        result.fault = JsonTextFault::TooDeep;
        return result;
    }
    // JSON text never holds a raw NUL (in a string it must be escaped), but nlohmann's parser
    // takes one after a complete value as the end of the input and ignores what follows.
    if (text.find('\0') != std::string_view::npos) {
        result.fault = JsonTextFault::NotJson;
        return result;
    }
    result.value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (result.value.is_discarded()) {
        result.fault = JsonTextFault::NotJson;
    }
    return result;
}

}  // namespace app
