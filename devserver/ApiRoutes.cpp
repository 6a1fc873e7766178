/*
 * Fills the router with the API's endpoints, each given by method, path, access level and a small
 * handler. A handler picks what it needs from the ApiCall (body, query value or account id) and
 * passes it to one of the services in ServerState, whose envelope it returns. The handlers keep no
 * state of their own. Most of the logic is in the services; what is done here is paging, reading
 * an ID from the query and tying the parts of an account deletion together.
 */
#include "devserver/ApiRoutes.h"

#include "devserver/ApiEnvelope.h"
#include "devserver/PagedList.h"

namespace devserver {

namespace {

// A paged list endpoint: reads "page"/"pageSize" and hands them on.
template <typename List>
Json withPaging(const ApiCall& call, Paging defaults, List list) {
    // Filled by readPaging() from the request and the defaults; the list function runs only if
    // that succeeds, so it does not have to deal with unreadable paging.
    Paging paging;
    QString error;
    if (!readPaging(call.request, defaults, &paging, &error)) {
        return failure(error);
    }
    return list(paging);
}

}  // namespace

void addApiRoutes(Router& router) {
    using S = ServerState;
    using C = ApiCall;
    // Short names for the access levels, so that each route below shows who may call it.
    constexpr Access open = Access::Everyone;
    constexpr Access signedIn = Access::SignedIn;
    constexpr Access signedInIfAny = Access::SignedInIfAny;

    // Accounts
    router.add("POST", "/base/captcha", open, [](S& s, const C&) { return s.accounts.captcha(); });
    router.add("POST", "/base/login", open,
               [](S& s, const C& c) { return s.accounts.login(c.body); });
    router.add("POST", "/register", open,
               [](S& s, const C& c) { return s.accounts.registerAccount(c.body); });
    router.add("POST", "/register/forgetPassword", open,
               [](S& s, const C& c) { return s.accounts.resetForgottenPassword(c.body); });
    router.add("POST", "/register/getSmsCodeId", open,
               [](S& s, const C& c) { return s.accounts.sendSmsCode(c.body); });
    router.add("POST", "app/login/appRegister", open,
               [](S& s, const C& c) { return s.accounts.appSignIn(c.body); });
    // Handlers of signed-in routes take the account from c.accountId and not from anything the
    // client names in the body.
    router.add("GET", "/user/getUserInfo", signedIn,
               [](S& s, const C& c) { return s.accounts.userInfo(c.accountId); });
    router.add("POST", "/user/changePassword", signedIn,
               [](S& s, const C& c) { return s.accounts.changePassword(c.accountId, c.body); });
    router.add("GET", "account/changeUserInfo", signedIn, [](S& s, const C& c) {
        // The nickname comes from the query string, as this is a GET request without a body to
        // read.
        return s.accounts.changeNickname(c.accountId,
                                         c.request.queryValue(QStringLiteral("newNikeName")));
    });
    router.add("DELETE", "/user/deleteUserByApp", signedIn, [](S& s, const C& c) {
        // The account goes with everything it owns, or nothing goes.
        Json answer;
        // The result of the lambda decides whether the changes are kept. The answer is declared
        // outside it because it is needed after the transaction ends.
        const bool stored = s.database.transaction([&] {
            answer = s.accounts.deleteAccount(c.accountId);
            // When deleteAccount() did not succeed, || stops here with true: devices and records
            // are left alone, and its own answer goes out. After a successful delete, both
            // removals must succeed too; the first that fails makes the result false.
            return answer["code"] != ApiCode::kOk ||
                   (s.devices.removeAccount(c.accountId) && s.records.removeAccount(c.accountId));
        });
        // A false result discards the success answer already prepared, since the deletion was not
        // kept.
        return stored ? answer : storageFailed();
    });

    // Information
    router.add("GET", "/base/checkAppVersion", open,
               [](S& s, const C& c) { return s.info.checkAppVersion(c.request); });
    router.add("GET", "/base/GetPolicy", open, [](S& s, const C&) { return s.info.policy(); });
    router.add("GET", "/base/GetCommonQuestions", open,
               [](S& s, const C&) { return s.info.commonQuestions(); });

    // Reports
    router.add("POST", "/base/createFeedbackByApp", signedIn,
               [](S& s, const C& c) { return s.records.createFeedback(c.accountId, c.body); });
    router.add("POST", "/base/uploadLogs", signedInIfAny,
               [](S& s, const C& c) { return s.records.uploadLog(c.accountId, c.request); });
    router.add("POST", "/useRecord/createMyUseRecord", signedIn,
               [](S& s, const C& c) { return s.records.createUseRecord(c.accountId, c.body); });
    router.add("GET", "/useRecord/getMyUseRecordList", signedIn, [](S& s, const C& c) {
        // Page 1 with 10 records is the default. Capturing by reference works because withPaging()
        // calls the lambda before it returns.
        return withPaging(c, Paging{1, 10}, [&](Paging p) {
            return s.records.listUseRecords(c.accountId, p.page, p.pageSize);
        });
    });

    // Devices
    router.add("POST", "/base/createDeviceByApp", signedInIfAny,
               [](S& s, const C& c) { return s.devices.registerDevice(c.accountId, c.body); });
    router.add("PUT", "/base/updateDeviceByApp", signedInIfAny,
               [](S& s, const C& c) { return s.devices.updateDevice(c.accountId, c.body); });
    router.add("GET", "/myDevice/getMyDeviceListByApp", signedIn, [](S& s, const C& c) {
        // The default page size is the maximum here, so an app that sends no paging gets as many
        // devices as one page may hold.
        return withPaging(c, Paging{1, Paging::kMaxPageSize}, [&](Paging p) {
            return s.devices.listEntries(c.accountId, p.page, p.pageSize);
        });
    });
    router.add("POST", "/myDevice/createMyDeviceByApp", signedIn,
               [](S& s, const C& c) { return s.devices.createEntry(c.accountId, c.body); });
    router.add("PUT", "/myDevice/updateMyDeviceByApp", signedIn,
               [](S& s, const C& c) { return s.devices.updateEntry(c.accountId, c.body); });
    router.add("DELETE", "/myDevice/deleteMyDeviceByApp", signedIn,
               [](S& s, const C& c) { return s.devices.deleteEntry(c.accountId, c.body); });
    router.add("GET", "/myDevice/findMyDeviceByApp", signedIn, [](S& s, const C& c) {
        bool ok = false;
        // toLongLong() returns 0 for text that is not a number, so ok is needed to tell "12a" or
        // an empty value from a real 0. Zero and negative numbers pass and are left to
        // findEntry().
        const qint64 id = c.request.queryValue(QStringLiteral("ID")).toLongLong(&ok);
        if (!ok) {
            return failure(QStringLiteral("参数错误: ID 应为整数"));
        }
        return s.devices.findEntry(c.accountId, id);
    });
}

}  // namespace devserver
