// The account's records: the signed-in user kept under "login_data", the login page's captcha and
// the account record (with its roles) that "/user/getUserInfo" answers with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/models/Envelope.h"
#include "app/core/models/RecordFields.h"

namespace app {

// The signed-in user. A signed-out app holds the placeholder: "unregistered" true and nothing
// else; every stored login has "unregistered" false.
struct LoginUser {
    bool unregistered = true;  // required key
    std::optional<std::string> appToken;
    std::optional<std::string> nickName;
    std::optional<std::string> userPhoto;
    std::optional<std::string> uid;
    std::optional<std::int64_t> status;
    std::optional<std::string> userName;
    std::optional<std::int64_t> isAdmin;
    std::optional<std::int64_t> authorityId;

    static constexpr auto fields() {
        return std::make_tuple(
            field("unregistered", &LoginUser::unregistered),
            field("appToken", &LoginUser::appToken), field("nickName", &LoginUser::nickName),
            field("uid", &LoginUser::uid), field("userPhoto", &LoginUser::userPhoto),
            field("status", &LoginUser::status), field("userName", &LoginUser::userName),
            field("isAdmin", &LoginUser::isAdmin), field("authorityId", &LoginUser::authorityId));
    }

    // The keys of the map stored right after a sign-in, registration or password retrieval: the
    // login answer carries no administrator mark, so "isAdmin" is not among them.
    static constexpr auto signInFields() {
        return std::make_tuple(
            field("unregistered", &LoginUser::unregistered),
            field("appToken", &LoginUser::appToken), field("nickName", &LoginUser::nickName),
            field("userName", &LoginUser::userName), field("userPhoto", &LoginUser::userPhoto),
            field("uid", &LoginUser::uid), field("authorityId", &LoginUser::authorityId),
            field("status", &LoginUser::status));
    }
    bool operator==(const LoginUser&) const = default;
};

// The captcha of the login page; "picPath" is a data address (prefix, comma, base64 image).
struct CaptchaInfo {
    std::optional<std::string> captchaId;
    std::optional<std::string> picPath;

    static constexpr auto fields() {
        return std::make_tuple(field("captchaId", &CaptchaInfo::captchaId),
                               field("picPath", &CaptchaInfo::picPath));
    }
    bool operator==(const CaptchaInfo&) const = default;
};

// One role of the account. The server's free-form parts are kept as they came.
struct Authority {
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;
    std::optional<Json> deletedAt;
    std::optional<std::int64_t> authorityId;
    std::optional<std::string> authorityName;
    std::optional<std::int64_t> parentId;
    std::optional<Json> dataAuthorityId;
    std::optional<Json> children;
    std::optional<Json> menus;
    std::optional<std::string> defaultRouter;

    static constexpr auto fields() {
        return std::make_tuple(
            field("CreatedAt", &Authority::createdAt), field("UpdatedAt", &Authority::updatedAt),
            field("DeletedAt", &Authority::deletedAt),
            field("authorityId", &Authority::authorityId),
            field("authorityName", &Authority::authorityName),
            field("parentId", &Authority::parentId),
            field("dataAuthorityId", &Authority::dataAuthorityId),
            field("children", &Authority::children), field("menus", &Authority::menus),
            field("defaultRouter", &Authority::defaultRouter));
    }
    bool operator==(const Authority&) const = default;
};

// The account record of "/user/getUserInfo".
struct UserInfo {
    std::optional<std::int64_t> id;
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;
    std::optional<std::string> uuid;
    std::optional<std::string> userName;
    std::optional<std::string> nickName;
    std::optional<std::string> sideMode;
    std::optional<std::string> headerImg;
    std::optional<std::string> baseColor;
    std::optional<std::string> activeColor;
    std::optional<std::int64_t> authorityId;
    std::optional<Authority> authority;
    std::optional<std::vector<Authority>> authorities;
    std::optional<std::string> phone;
    std::optional<std::string> email;
    std::optional<std::int64_t> enable;

    static constexpr auto fields() {
        return std::make_tuple(
            field("ID", &UserInfo::id), field("CreatedAt", &UserInfo::createdAt),
            field("UpdatedAt", &UserInfo::updatedAt), field("uuid", &UserInfo::uuid),
            field("userName", &UserInfo::userName), field("nickName", &UserInfo::nickName),
            field("sideMode", &UserInfo::sideMode), field("headerImg", &UserInfo::headerImg),
            field("baseColor", &UserInfo::baseColor), field("activeColor", &UserInfo::activeColor),
            field("authorityId", &UserInfo::authorityId),
            field("authority", &UserInfo::authority, kOnlyWhenPresent),
            field("authorities", &UserInfo::authorities, kOnlyWhenPresent),
            field("phone", &UserInfo::phone), field("email", &UserInfo::email),
            field("enable", &UserInfo::enable));
    }
    bool operator==(const UserInfo&) const = default;
};

// The "data" of "/user/getUserInfo".
struct UserInfoData {
    std::optional<UserInfo> userInfo;

    static constexpr auto fields() {
        return std::make_tuple(field("userInfo", &UserInfoData::userInfo, kOnlyWhenPresent));
    }
    bool operator==(const UserInfoData&) const = default;
};

using UserInfoResponse = Envelope<UserInfoData>;

// The user that a sign-in, registration or password-retrieval answer describes, given that
// answer's "data" ({"token", "user": {"nickName", "userName", "headerImg", "uuid", "authorityId",
// "enable", ...}}). Nothing when "token" is not a non-empty text, "user" is not an object, or one
// of the user's keys holds a value of the wrong type.
std::optional<LoginUser> loginUserFromLoginData(const Json& data);

// The map stored under "login_data" after a sign-in: the sign-in keys in their order, absent
// values as null, no "isAdmin".
Json writeSignInLogin(const LoginUser& user);

}  // namespace app
