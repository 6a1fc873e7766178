/*
 * Reads the paging parameters of a query and cuts the requested page out of a complete JSON array.
 */
#include "devserver/PagedList.h"

#include <algorithm>

namespace devserver {

// On failure *paging may be half updated: "page=3&pageSize=x" has already set page to 3.
bool readPaging(const HttpRequest& request, Paging defaults, Paging* paging, QString* error) {
    *paging = defaults;
    for (const auto& [key, target] : {std::pair{QStringLiteral("page"), &paging->page},
                                      std::pair{QStringLiteral("pageSize"), &paging->pageSize}}) {
        if (!request.hasQuery(key) || request.queryValue(key).isEmpty()) {
            continue;
        }
        bool ok = false;
        const int value = request.queryValue(key).toInt(&ok);
        if (!ok) {
            *error = QStringLiteral("参数错误: %1 应为整数").arg(key);
            return false;
        }
        if (value >= 1) {
            *target = value;
        }
    }
    // Applied last, so it also limits a default above the maximum.
    paging->pageSize = std::min(paging->pageSize, Paging::kMaxPageSize);
    return true;
}

Json pagedList(const Json& all, int page, int pageSize) {
    Json items = Json::array();
    // Widened before multiplying, as a huge page number would overflow int. Page 3 of size 10
    // starts at index 20; a page past the end gives no items but the true total.
    const qint64 first = qint64(page - 1) * pageSize;
    for (qint64 i = first; i < qint64(all.size()) && i < first + pageSize; ++i) {
        items.push_back(all[static_cast<size_t>(i)]);
    }
    Json out = Json::object();
    out["items"] = std::move(items);
    out["total"] = all.size();
    out["page"] = page;
    out["pageSize"] = pageSize;
    return out;
}

}  // namespace devserver
