/*
 * Lets tests look into and steer the development server over HTTP: they read what it has recorded
 * or issued, and set faults, upgrade offers or a full reset. handle matches the rest of the path
 * together with the method, acts on the ServerState passed in with the call and answers in JSON.
 * The reset alone goes through the callback given to the constructor. Refused input gets 400, and
 * a hook or method that matches nothing gets 404.
 */
#include "devserver/TestHooks.h"

#include "devserver/Fault.h"

namespace devserver {

namespace {

HttpReply answer(int status, const Json& body) {
    return HttpReply::respond(HttpResponse::json(status, body));
}

HttpReply badRequest(const QString& error) {
    return answer(400, Json{{"error", toStd(error)}});
}

// An upload of the bytes "abc" gives size 3, content "abc" and contentBase64 "YWJj"; the Base64
// form lets a test compare the upload byte for byte. With no uploads the result is an empty array,
// not null.
Json uploadsJson(const RecordService& records) {
    Json list = Json::array();
    for (const RecordService::UploadedLog& upload : records.uploads()) {
        Json item = Json::object();
        item["accountId"] = upload.accountId;
        item["connId"] = toStd(upload.connId);
        item["fileName"] = toStd(upload.fileName);
        item["size"] = upload.content.size();
        item["content"] = upload.content.toStdString();
        item["contentBase64"] = upload.content.toBase64().toStdString();
        item["receivedAt"] = toStd(upload.receivedAt);
        list.push_back(std::move(item));
    }
    return list;
}

Json feedbackJson(const RecordService& records) {
    Json list = Json::array();
    for (const RecordService::Feedback& feedback : records.feedback()) {
        Json item = Json::object();
        item["accountId"] = feedback.accountId;
        item["content"] = toStd(feedback.content);
        item["email"] = toStd(feedback.email);
        item["phone"] = toStd(feedback.phone);
        item["receivedAt"] = toStd(feedback.receivedAt);
        list.push_back(std::move(item));
    }
    return list;
}

}  // namespace

// resetState must hold a function, as handle calls it without a check; its result decides between
// the 200 and the 500 reply.
TestHooks::TestHooks(std::function<bool()> resetState) : m_resetState(std::move(resetState)) {}

HttpReply TestHooks::handle(ServerState& state, const HttpRequest& request,
                            const QString& path) const {
    const QByteArray& method = request.method;
    // Keeps the slash after the prefix: "/__test/sms" becomes "/sms". The path must begin with
    // "/__test", since mid cuts 7 characters without looking at them.
    const QString hook = path.mid(QStringLiteral("/__test").size());

    if (hook == QLatin1String("/requests") && method == "GET") {
        return answer(200, state.requests.entries());
    }
    if (hook == QLatin1String("/requests") && method == "DELETE") {
        state.requests.clear();
        return answer(200, Json{{"cleared", true}});
    }
    if (hook == QLatin1String("/sms") && method == "GET") {
        const QString phone = request.queryValue(QStringLiteral("phone"));
        const auto sms = state.accounts.lastSms(phone);
        // The 404 carries the same keys as the success reply, set to null, so a test can read both
        // alike.
        if (!sms) {
            return answer(404, Json{{"code", nullptr}, {"smsCodeId", nullptr}});
        }
        return answer(200, Json{{"code", toStd(sms->code)}, {"smsCodeId", toStd(sms->smsCodeId)}});
    }
    if (hook == QLatin1String("/captcha") && method == "GET") {
        // Without a captchaId: the captcha issued last.
        QString id = request.queryValue(QStringLiteral("captchaId"));
        // An empty value, as in "?captchaId=", counts as no captchaId.
        if (id.isEmpty()) {
            id = state.accounts.lastCaptchaId();
        }
        const auto captchaAnswer = state.accounts.captchaAnswer(id);
        if (!captchaAnswer) {
            return answer(404, Json{{"captchaId", toStd(id)}, {"answer", nullptr}});
        }
        return answer(200, Json{{"captchaId", toStd(id)}, {"answer", toStd(*captchaAnswer)}});
    }
    if (hook == QLatin1String("/fault") && method == "POST") {
        return setFault(state, request);
    }
    if (hook == QLatin1String("/fault") && method == "DELETE") {
        // Presence decides, not the value: "?path=" with nothing after it still calls clear with
        // an empty path, not clearAll.
        if (request.hasQuery(QStringLiteral("path"))) {
            state.faults.clear(request.queryValue(QStringLiteral("path")));
        } else {
            state.faults.clearAll();
        }
        return answer(200, Json{{"cleared", true}});
    }
    if (hook == QLatin1String("/uploads") && method == "GET") {
        return answer(200, uploadsJson(state.records));
    }
    if (hook == QLatin1String("/feedback") && method == "GET") {
        return answer(200, feedbackJson(state.records));
    }
    if (hook == QLatin1String("/upgradeVersion") && method == "POST") {
        QString error;
        if (!state.info.setUpgradeOffer(parseJson(request.body), &error)) {
            return badRequest(error);
        }
        return answer(200, Json{{"offered", true}});
    }
    if (hook == QLatin1String("/upgradeVersion") && method == "DELETE") {
        state.info.clearUpgradeOffer();
        return answer(200, Json{{"offered", false}});
    }
    if (hook == QLatin1String("/reset") && method == "POST") {
        if (!m_resetState()) {
            return answer(500,
                          Json{{"reset", false}, {"error", "the database could not be emptied"}});
        }
        return answer(200, Json{{"reset", true}});
    }
    return answer(404, Json{{"error", "unknown test hook"}});
}

// The whole body is checked before state.faults.set is called, so a refused request changes no
// fault.
HttpReply TestHooks::setFault(ServerState& state, const HttpRequest& request) const {
    const Json body = parseJson(request.body);
    if (!body.is_object() || !body.contains("path") || !body["path"].is_string() ||
        !body.contains("fault") || !body["fault"].is_string()) {
        return badRequest(QStringLiteral("expected {\"path\": text, \"fault\": text}"));
    }
    const QString path = toQString(body["path"].get<std::string>());
    const auto fault = parseFault(toQString(body["fault"].get<std::string>()));
    if (!fault) {
        return badRequest(QStringLiteral("unknown fault"));
    }
    // Stays empty when "count" is missing or null, and the reply then shows null.
    std::optional<int> count;
    if (body.contains("count") && !body["count"].is_null()) {
        // The type is tested before the value: "3" as text and 1.5 fail the first test, 0 and -2
        // the second, and 1 is the smallest count accepted.
        if (!body["count"].is_number_integer() || body["count"].get<int>() < 1) {
            return badRequest(QStringLiteral("count must be a whole number of at least 1"));
        }
        count = body["count"].get<int>();
    }
    state.faults.set(path, *fault, count);
    Json out = Json::object();
    // Reports the path as endpointKey returns it, not as the request spelt it.
    out["path"] = toStd(FaultTable::endpointKey(path));
    out["fault"] = toStd(faultName(*fault));
    out["count"] = count ? Json(*count) : Json(nullptr);
    return answer(200, out);
}

}  // namespace devserver
