// The service's fixed content: the user agreement and privacy policy, the common questions of the
// help centre, and the app version it offers for upgrade (none unless one is configured; the offer
// is kept in the database).
#pragma once

#include <QString>

#include "devserver/HttpRequest.h"
#include "devserver/Json.h"
#include "devserver/UpgradeOfferStore.h"

namespace devserver {

class InfoContent {
public:
    explicit InfoContent(Database& database) : m_upgradeOffer(database) {}

    // "/base/GetPolicy": data {"content"}.
    Json policy() const;
    // "/base/GetCommonQuestions": data {"commonQuestions": [{title, content}...], "url"}.
    Json commonQuestions() const;
    // "/base/checkAppVersion": data {"upgradeVersion"} when the configured offer is newer than the
    // query's "versionCode" (or offered to every version), else data {}.
    Json checkAppVersion(const HttpRequest& request) const;

    // Configures the offered version: the fields of an upgrade record ("versionName",
    // "versionCode" as text, "title", "content", "downloadUrl", "isForce", ...) and optionally
    // "offerToAll": true to offer it whatever version asks. False (with *error) when
    // "versionCode" is missing or not a text, or the offer could not be stored.
    bool setUpgradeOffer(const Json& offer, QString* error);
    void clearUpgradeOffer() { m_upgradeOffer.clear(); }

    // Whether an offer of versionCode is an upgrade for a running version: both are compared as
    // whole numbers when they are, as texts otherwise (a different text counts as newer).
    static bool isNewer(const QString& offered, const QString& running);

private:
    UpgradeOfferStore m_upgradeOffer;
};

}  // namespace devserver
