/*
 * Copies each request into a JSON object appended to m_entries, which keeps growing until clear is
 * called.
 */
#include "devserver/RequestLog.h"

namespace devserver {

void RequestLog::record(const HttpRequest& request) {
    Json query = Json::object();
    for (const auto& [key, value] : request.query) {
        // The first value of a repeated key wins: "a=1&a=2" is logged as "1".
        if (!query.contains(toStd(key))) {
            query[toStd(key)] = toStd(value);
        }
    }
    Json headers = Json::object();
    for (const auto& [name, value] : request.headers) {
        const std::string key = name.toStdString();
        // Asks request.header instead of using the loop's value, so a repeated name is logged with
        // the value that a lookup by name returns.
        headers[key] = QByteArray(request.header(name)).toStdString();
    }
    Json entry = Json::object();
    entry["method"] = request.method.toStdString();
    entry["path"] = toStd(request.path);
    entry["target"] = request.target.toStdString();
    entry["query"] = std::move(query);
    entry["headers"] = std::move(headers);
    entry["body"] = request.body.toStdString();
    m_entries.push_back(std::move(entry));
}

}  // namespace devserver
