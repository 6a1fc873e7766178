// Reads the answer of a sign-in, a registration or a password retrieval: all three sign the user
// in and answer alike.
#pragma once

#include <optional>

#include "app/core/models/AccountModels.h"

namespace app {

// The user to store when the answer is a success: "code" is the integer 0 and "data" describes a
// login (a non-empty token and a well-typed user, see loginUserFromLoginData). Anything else,
// including a success envelope that lacks the token, is no sign-in.
std::optional<LoginUser> signedInUserFromAnswer(const Json& answer);

// Whether the answer's "code" is this integer (a fraction, a text or no "code" is not).
bool answerCodeIs(const Json& answer, int code);

}  // namespace app
