/*
 * Turns a login answer into the user record the app stores, and that record into JSON.
 * readRecord() fills the two local structs through their fields() tables, and
 * loginUserFromLoginData() then copies the values over to the stored names.
 */
#include "app/core/models/AccountModels.h"

namespace app {

namespace {

// The user part of a login answer, as far as the stored login uses it.
struct LoginAnswerUser {
    std::optional<std::string> nickName;
    std::optional<std::string> userName;
    std::optional<std::string> headerImg;
    std::optional<std::string> uuid;
    std::optional<std::int64_t> authorityId;
    std::optional<std::int64_t> enable;

    static constexpr auto fields() {
        return std::make_tuple(field("nickName", &LoginAnswerUser::nickName),
                               field("userName", &LoginAnswerUser::userName),
                               field("headerImg", &LoginAnswerUser::headerImg),
                               field("uuid", &LoginAnswerUser::uuid),
                               field("authorityId", &LoginAnswerUser::authorityId),
                               field("enable", &LoginAnswerUser::enable));
    }
};

struct LoginAnswerData {
    std::optional<std::string> token;
    std::optional<LoginAnswerUser> user;

    static constexpr auto fields() {
        return std::make_tuple(field("token", &LoginAnswerData::token),
                               field("user", &LoginAnswerData::user));
    }
};

}  // namespace

std::optional<LoginUser> loginUserFromLoginData(const Json& data) {
    const auto answer = readRecord<LoginAnswerData>(data);
    // The order matters: each test makes the next dereference valid, ending with the user read
    // below.
    if (!answer || !answer.value->token || answer.value->token->empty() || !answer.value->user) {
        return std::nullopt;
    }
    const LoginAnswerUser& user = *answer.value->user;
    LoginUser login;
    // A new LoginUser starts as the signed-out placeholder, so this flag must be cleared.
    login.unregistered = false;
    login.appToken = answer.value->token;
    login.nickName = user.nickName;
    login.userName = user.userName;
    // Names change here: headerImg becomes userPhoto, uuid becomes uid and enable becomes status.
    // isAdmin stays unset.
    login.userPhoto = user.headerImg;
    login.uid = user.uuid;
    login.authorityId = user.authorityId;
    login.status = user.enable;
    return login;
}

Json writeSignInLogin(const LoginUser& user) {
    // A member added to LoginUser reaches this map only once signInFields() lists it too.
    return writeFields(user, LoginUser::signInFields());
}

}  // namespace app
