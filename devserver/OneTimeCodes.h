// Codes handed out under an ID and accepted once: the image captcha of the login and the SMS
// codes of registration and password retrieval. Each code may be bound to a subject (the phone
// number an SMS went to).
#pragma once

#include <QHash>
#include <QString>
#include <deque>
#include <optional>

namespace devserver {

class OneTimeCodes {
public:
    // How many unused codes are kept; the oldest is forgotten beyond that.
    static constexpr int kMaxKept = 1000;

    struct Issued {
        QString id;
        QString code;
        QString subject;
    };

    // Keeps a new code under a fresh random ID and returns the ID.
    QString issue(const QString& code, const QString& subject = {});

    // A captcha: any attempt uses the ID up, right or wrong; true when the code matched.
    bool consume(const QString& id, const QString& code);

    // An SMS code: used up only by a right attempt (same code and subject); a wrong one keeps it.
    bool consumeIfMatches(const QString& id, const QString& code, const QString& subject);

    std::optional<Issued> find(const QString& id) const;

private:
    QHash<QString, Issued> m_codes;
    std::deque<QString> m_order;  // IDs, oldest first
};

}  // namespace devserver
