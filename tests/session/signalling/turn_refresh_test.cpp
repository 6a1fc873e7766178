// When TURN credentials are fetched again.
#include <gtest/gtest.h>

#include "app/session/signalling/TurnRefresh.h"

namespace {

using app::Json;

// The refresh time is the fetch time plus half the remaining lifetime. A usable "ttl" decides
// first, then the expiry in seconds that leads the user name; with neither there is no refresh
// time.
TEST(TurnRefresh, HalfwayThroughTheLifetimeTheAnswerGives) {
    constexpr qint64 kFetched = 1'700'000'000'000;  // ms since the epoch
    constexpr qint64 kYearMs = 365LL * 24 * 3600 * 1000;
    struct Case {
        const char* what;
        Json answer;
        std::optional<qint64> refreshAt;
    };
    // A ttl of 1.5 s gives 750 ms. A user name expiring 600 s after the fetch gives 300,000 ms,
    // and one already expired gives the fetch time itself, never an earlier one. Lifetimes are
    // capped at a year, which also keeps 1e300 seconds from overflowing the 64-bit milliseconds.
    const Case cases[] = {
        {"ttl in seconds", Json{{"ttl", 86400}, {"username", "1:x"}}, kFetched + 43'200'000},
        {"fractional ttl", Json{{"ttl", 1.5}}, kFetched + 750},
        {"expiry in the user name without a ttl",
         Json{{"username", std::to_string(kFetched / 1000 + 600) + ":telmora-remote"}},
         kFetched + 300'000},
        {"a ttl of 0 falls back to the user name",
         Json{{"ttl", 0}, {"username", std::to_string(kFetched / 1000 + 60) + ":x"}},
         kFetched + 30'000},
        {"an expired user name is due at once",
         Json{{"username", std::to_string(kFetched / 1000 - 60) + ":x"}}, kFetched},
        {"a ttl that is not a number", Json{{"ttl", "86400"}}, std::nullopt},
        {"a plain user name", Json{{"username", "telmora-remote"}}, std::nullopt},
        {"a user name that starts with text", Json{{"username", "abc:def"}}, std::nullopt},
        {"nothing about the lifetime", Json{{"uris", Json::array({"turn:h:3478"})}}, std::nullopt},
        {"not an object", Json::array({1, 2}), std::nullopt},
        {"an endless ttl is read as a year", Json{{"ttl", 1e300}}, kFetched + kYearMs / 2},
        {"a far expiry is read as a year", Json{{"username", "99999999999999:x"}},
         kFetched + kYearMs / 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::turnRefreshAt(c.answer, kFetched), c.refreshAt) << c.what;
    }
}

}  // namespace
