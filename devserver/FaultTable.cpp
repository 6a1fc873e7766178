/*
 * Keeps faults under a normalised endpoint path and hands them out per request, dropping a counted
 * one when it is used up.
 */
#include "devserver/FaultTable.h"

#include "devserver/ApiPath.h"

namespace devserver {

QString FaultTable::endpointKey(const QString& path) {
    return apiEndpointPath(path).value_or(collapseSlashes(path));
}

void FaultTable::set(const QString& path, Fault fault, std::optional<int> count) {
    m_faults.insert(endpointKey(path), Entry{fault, count});
}

// Looks the path up as given, so callers pass it in endpointKey's form.
std::optional<Fault> FaultTable::take(const QString& endpointPath) {
    const auto it = m_faults.find(endpointPath);
    if (it == m_faults.end()) {
        return std::nullopt;
    }
    const Fault fault = it->fault;
    // With a count of 2, the first call leaves 1 and the second removes the entry; without a count
    // it stays.
    if (it->remaining && --*it->remaining <= 0) {
        m_faults.erase(it);
    }
    return fault;
}

}  // namespace devserver
