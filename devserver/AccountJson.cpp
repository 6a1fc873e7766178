/*
 * Builds the JSON objects that describe an account, copying its fields under the key names the
 * answers use. The builders nest: signInJson() wraps userInfoJson(), which embeds authorityJson(),
 * so a change to an inner record shows in each answer that contains it. storedLoginJson() stands
 * apart, with a flat map and keys of its own.
 */
#include "devserver/AccountJson.h"

namespace devserver {

Json authorityJson(const Account& account) {
    Json out = Json::object();
    out["CreatedAt"] = toStd(account.createdAt);
    out["UpdatedAt"] = toStd(account.createdAt);
    out["DeletedAt"] = nullptr;
    out["authorityId"] = account.authorityId;
    out["authorityName"] = "普通用户";
    out["parentId"] = 0;
    out["dataAuthorityId"] = nullptr;
    out["children"] = nullptr;
    out["menus"] = nullptr;
    out["defaultRouter"] = "dashboard";
    return out;
}

// The phone number goes out twice, as "userName" and "phone", because an account is keyed by it
// and has no separate phone field.
Json userInfoJson(const Account& account) {
    Json out = Json::object();
    out["ID"] = account.id;
    out["CreatedAt"] = toStd(account.createdAt);
    out["UpdatedAt"] = toStd(account.updatedAt);
    out["uuid"] = toStd(account.uuid);
    out["userName"] = toStd(account.userName);
    out["nickName"] = toStd(account.nickName);
    out["sideMode"] = "dark";
    out["headerImg"] = toStd(account.headerImg);
    out["baseColor"] = "#fff";
    out["activeColor"] = "#1890ff";
    out["authorityId"] = account.authorityId;
    out["authority"] = authorityJson(account);
    // An account has a single role, so the list holds one element, the same record as "authority".
    out["authorities"] = Json::array({authorityJson(account)});
    out["phone"] = toStd(account.userName);
    out["email"] = toStd(account.email);
    out["enable"] = account.enable;
    return out;
}

// expiresAtMs is passed through unchanged; AccountService::signedIn() gives it in milliseconds
// since the epoch.
Json signInJson(const Account& account, const QString& token, qint64 expiresAtMs) {
    Json out = Json::object();
    out["user"] = userInfoJson(account);
    out["token"] = toStd(token);
    out["expiresAt"] = expiresAtMs;
    return out;
}

// Several fields change name here: headerImg becomes "userPhoto", uuid becomes "uid" and enable
// becomes "status".
Json storedLoginJson(const Account& account, const QString& token) {
    Json out = Json::object();
    out["unregistered"] = false;
    out["appToken"] = toStd(token);
    out["nickName"] = toStd(account.nickName);
    out["userName"] = toStd(account.userName);
    out["userPhoto"] = toStd(account.headerImg);
    out["uid"] = toStd(account.uuid);
    out["authorityId"] = account.authorityId;
    out["status"] = account.enable;
    return out;
}

}  // namespace devserver
