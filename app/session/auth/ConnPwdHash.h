// The connection password as it travels between devices: a controlling device sends a bcrypt hash
// of the password it was given ("cryptConnPwd"), and the host checks that hash against its own
// plain connection password. The hash comes from the peer, so the host only hashes values that
// look like bcrypt at an affordable cost.
#pragma once

#include <QString>
#include <optional>

namespace app {

// The highest bcrypt cost the host agrees to compute for a peer. Each step doubles the work;
// cost 12 is a few hundred milliseconds, cost 31 would keep the host busy for days.
inline constexpr int kMaxAcceptedBcryptCost = 12;
// The lowest cost bcrypt itself allows.
inline constexpr int kMinBcryptCost = 4;
// The cost a controlling device uses for the hash it sends.
inline constexpr int kDefaultBcryptCost = 10;

// A "$2a$" bcrypt hash of the password (UTF-8) with the given cost and a fresh random salt from
// the system's secure random source: "$2a$" + two-digit cost + "$" + 53 characters. Nothing when
// the cost lies outside kMinBcryptCost..kMaxAcceptedBcryptCost (a peer would refuse the hash), the
// password holds a NUL character (bcrypt would silently hash only the part before it) or the
// library fails.
std::optional<QString> bcryptHash(const QString& plain, int cost = kDefaultBcryptCost);

// True when the text has the shape of a bcrypt hash the host is willing to compute: prefix
// "$2a$", "$2b$" or "$2y$", a two-digit cost from kMinBcryptCost to kMaxAcceptedBcryptCost, "$",
// then exactly 53 characters of the bcrypt alphabet [./A-Za-z0-9].
bool isAcceptableBcryptHash(const QString& hash);

// True only when the hash (as sent by a peer) is a bcrypt hash of the plain password. An empty
// plain password accepts nothing (the host has no password yet), and a hash that fails
// isAcceptableBcryptHash is a wrong password without being hashed at all. The final comparison
// takes the same time wherever the texts differ.
bool verifyConnPwd(const QString& plainPwd, const QString& hash);

}  // namespace app
