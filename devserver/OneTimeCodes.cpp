/*
 * Keeps issued codes in a hash by ID, next to a queue of the same IDs in order of issue. Both must
 * change together, because trimming counts the queue but removes from the hash. consumeIfMatches
 * does its own checks and leaves the removal to consume.
 */
#include "devserver/OneTimeCodes.h"

#include <algorithm>

#include "devserver/RandomValues.h"

namespace devserver {

QString OneTimeCodes::issue(const QString& code, const QString& subject) {
    const QString id = randomUuid();
    m_codes.insert(id, Issued{id, code, subject});
    m_order.push_back(id);
    // The 1001st code pushes out the first, whose ID is then unknown to all lookups.
    while (m_order.size() > static_cast<size_t>(kMaxKept)) {
        m_codes.remove(m_order.front());
        m_order.pop_front();
    }
    return id;
}

bool OneTimeCodes::consume(const QString& id, const QString& code) {
    const auto it = m_codes.constFind(id);
    if (it == m_codes.constEnd()) {
        return false;
    }
    // Must be worked out before erase invalidates the iterator. An empty code never matches, yet
    // still uses the ID up.
    const bool matched = !code.isEmpty() && it->code == code;
    m_codes.erase(it);
    m_order.erase(std::remove(m_order.begin(), m_order.end(), id), m_order.end());
    return matched;
}

bool OneTimeCodes::consumeIfMatches(const QString& id, const QString& code,
                                    const QString& subject) {
    const auto it = m_codes.constFind(id);
    if (it == m_codes.constEnd() || code.isEmpty() || it->code != code || it->subject != subject) {
        return false;
    }
    return consume(id, code);
}

std::optional<OneTimeCodes::Issued> OneTimeCodes::find(const QString& id) const {
    const auto it = m_codes.constFind(id);
    if (it == m_codes.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

}  // namespace devserver
