/*
 * Checks the envelope of a sign-in answer before its "data" is read as a login.
 */
#include "app/pages/account/login/SignInAnswer.h"

namespace app {

bool answerCodeIs(const Json& answer, int code) {
    if (!answer.is_object()) {
        return false;
    }
    const auto it = answer.find("code");
    // The type test comes first because get() would turn 0.5 into 0. Reading 64 bits keeps
    // 4294967296 from being narrowed to 0 and taken for success.
    return it != answer.end() && it->is_number_integer() && it->get<std::int64_t>() == code;
}

std::optional<LoginUser> signedInUserFromAnswer(const Json& answer) {
    if (!answerCodeIs(answer, 0)) {
        return std::nullopt;
    }
    const auto data = answer.find("data");
    if (data == answer.end()) {
        return std::nullopt;
    }
    return loginUserFromLoginData(*data);
}

}  // namespace app
