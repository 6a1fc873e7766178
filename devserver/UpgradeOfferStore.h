// The version offered for upgrade, kept in the server's database so that a restart still offers
// it: at most one offer, its record as JSON text.
#pragma once

#include <optional>

#include "devserver/Database.h"
#include "devserver/Json.h"

namespace devserver {

struct UpgradeOffer {
    Json record;              // the upgrade record answered to the app
    bool offerToAll = false;  // offered whatever version asks
};

class UpgradeOfferStore {
public:
    explicit UpgradeOfferStore(Database& database) : m_database(database) {}

    std::optional<UpgradeOffer> load() const;
    // Replaces the offer.
    bool save(const UpgradeOffer& offer);
    bool clear();

private:
    Database& m_database;
};

}  // namespace devserver
