// The accounts and their sign-in tokens in the server's database. A deleted account takes its
// tokens with it.
#pragma once

#include <QString>
#include <optional>

#include "devserver/Account.h"
#include "devserver/Database.h"

namespace devserver {

class AccountStore {
public:
    explicit AccountStore(Database& database) : m_database(database) {}

    std::optional<Account> byId(qint64 id) const;
    std::optional<Account> byUserName(const QString& userName) const;
    // Stores a new account (its id is ignored); the account with the ID it was given.
    std::optional<Account> insert(Account account);
    // Writes every field of a stored account.
    bool save(const Account& account);
    // False when there was no such account (or the database failed).
    bool remove(qint64 id);

    bool addToken(const QString& token, qint64 accountId);
    std::optional<qint64> accountForToken(const QString& token) const;

private:
    std::optional<Account> selectOne(const QString& where, const QVariant& value) const;

    Database& m_database;
};

}  // namespace devserver
