// The faults set for endpoints: each endpoint path has at most one, for a number of requests or
// until cleared.
#pragma once

#include <QHash>
#include <QString>
#include <optional>

#include "devserver/Fault.h"

namespace devserver {

class FaultTable {
public:
    // Sets the fault for an endpoint path ("/user/getUserInfo", "user/getUserInfo" and
    // "/api/user/getUserInfo" name the same endpoint); count = how many requests it applies to,
    // std::nullopt for all until cleared. Replaces an earlier fault of the same path.
    void set(const QString& path, Fault fault, std::optional<int> count);

    // The fault for a request to this endpoint path, counting it as used.
    std::optional<Fault> take(const QString& endpointPath);

    void clear(const QString& path) { m_faults.remove(endpointKey(path)); }
    void clearAll() { m_faults.clear(); }

    // The endpoint path a fault path names.
    static QString endpointKey(const QString& path);

private:
    struct Entry {
        Fault fault;
        std::optional<int> remaining;
    };
    QHash<QString, Entry> m_faults;
};

}  // namespace devserver
