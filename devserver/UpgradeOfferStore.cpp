/*
 * Keeps the upgrade offer in one table row with the fixed ID 1, which save replaces, load reads
 * and clear deletes.
 */
#include "devserver/UpgradeOfferStore.h"

namespace devserver {

std::optional<UpgradeOffer> UpgradeOfferStore::load() const {
    auto query =
        m_database.run(QStringLiteral("SELECT record, offerToAll FROM upgradeOffer WHERE ID = 1"));
    // A failed query and an empty table look the same to the caller: no offer.
    if (!query || !query->next()) {
        return std::nullopt;
    }
    Json record = parseJson(query->value(0).toByteArray());
    // contains() comes before the lookup because operator[] on a non-const object would add a
    // missing key as null.
    if (!record.is_object() || !record.contains("versionCode") ||
        !record["versionCode"].is_string()) {
        return std::nullopt;  // not a record this server wrote: no offer
    }
    return UpgradeOffer{std::move(record), query->value(1).toBool()};
}

bool UpgradeOfferStore::save(const UpgradeOffer& offer) {
    return m_database.exec(
        QStringLiteral("INSERT OR REPLACE INTO upgradeOffer (ID, record, offerToAll) "
                       "VALUES (1, ?, ?)"),
        {QString::fromUtf8(dumpJson(offer.record)), offer.offerToAll});
}

bool UpgradeOfferStore::clear() {
    return m_database.exec(QStringLiteral("DELETE FROM upgradeOffer"));
}

}  // namespace devserver
