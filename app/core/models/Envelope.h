// The wrapper of every server answer, {"code", "data", "msg"}, and the paged list that list
// answers carry as their "data".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/models/RecordFields.h"

namespace app {

// One server answer whose "data" is read through the record Data. "code" and "msg" are always
// written (null when absent); "data" only when present.
template <JsonRecord Data>
struct Envelope {
    std::optional<std::int64_t> code;
    std::optional<Data> data;
    std::optional<std::string> msg;

    static constexpr auto fields() {
        return std::make_tuple(field("code", &Envelope::code),
                               field("data", &Envelope::data, kOnlyWhenPresent),
                               field("msg", &Envelope::msg));
    }
    bool operator==(const Envelope&) const = default;
};

// One page of a server-side list. A missing "items" stays absent (and is not written back), which
// is not the same as an empty page.
template <JsonRecord Item>
struct PagedList {
    std::optional<std::vector<Item>> items;
    std::optional<std::int64_t> total;
    std::optional<std::int64_t> page;
    std::optional<std::int64_t> pageSize;

    static constexpr auto fields() {
        return std::make_tuple(field("items", &PagedList::items, kOnlyWhenPresent),
                               field("total", &PagedList::total), field("page", &PagedList::page),
                               field("pageSize", &PagedList::pageSize));
    }
    bool operator==(const PagedList&) const = default;
};

}  // namespace app
