// Paged list answers {"items", "total", "page", "pageSize"} and the paging query parameters.
#pragma once

#include <QString>

#include "devserver/HttpRequest.h"
#include "devserver/Json.h"

namespace devserver {

struct Paging {
    static constexpr int kMaxPageSize = 100;

    int page = 1;
    int pageSize = 10;
};

// Reads "page" and "pageSize" from the query; absent ones keep the defaults given, values below
// 1 count as absent, page sizes above kMaxPageSize are cut to it. False (with *error) when a
// value is not a whole number.
bool readPaging(const HttpRequest& request, Paging defaults, Paging* paging, QString* error);

// The given page of all (a JSON array), 1-based.
Json pagedList(const Json& all, int page, int pageSize);

}  // namespace devserver
