/*
 * Maps accounts and sign-in tokens to rows of two tables and back. Reads of an account go through
 * selectOne() and accountFromRow(), while writes take their values from fieldValues(). These
 * helpers and the SQL texts share one column order, so a new column has to be added to all of them
 * at the same position. Values are bound to placeholders and not written into the SQL.
 */
#include "devserver/AccountStore.h"

namespace devserver {

namespace {

// The order matters: accountFromRow() reads by position, from 0 for ID to 11 for passwordDigest.
const QString kColumns = QStringLiteral(
    "ID, uuid, createdAt, updatedAt, userName, nickName, headerImg, email, authorityId, enable, "
    "passwordSalt, passwordDigest");

Account accountFromRow(const QSqlQuery& query) {
    Account account;
    account.id = query.value(0).toLongLong();
    account.uuid = query.value(1).toString();
    account.createdAt = query.value(2).toString();
    account.updatedAt = query.value(3).toString();
    account.userName = query.value(4).toString();
    account.nickName = query.value(5).toString();
    account.headerImg = query.value(6).toString();
    account.email = query.value(7).toString();
    account.authorityId = query.value(8).toInt();
    account.enable = query.value(9).toInt();
    // Salt and digest are restored together as stored; the password itself is not in the table.
    account.password = PasswordHash{query.value(10).toByteArray(), query.value(11).toByteArray()};
    return account;
}

// Every column but ID, in kColumns order.
QVariantList fieldValues(const Account& account) {
    // Eleven values for the eleven placeholders of the INSERT; save() adds the ID as the twelfth.
    return {account.uuid,     account.createdAt,     account.updatedAt,      account.userName,
            account.nickName, account.headerImg,     account.email,          account.authorityId,
            account.enable,   account.password.salt, account.password.digest};
}

}  // namespace

// "where" becomes part of the SQL text, so it must be a fixed condition with one placeholder, such
// as "ID = ?"; the data belongs in "value". A failed query and an absent row both give
// std::nullopt.
std::optional<Account> AccountStore::selectOne(const QString& where, const QVariant& value) const {
    auto query = m_database.run(
        QStringLiteral("SELECT %1 FROM accounts WHERE %2").arg(kColumns, where), {value});
    if (!query || !query->next()) {
        return std::nullopt;
    }
    return accountFromRow(*query);
}

std::optional<Account> AccountStore::byId(qint64 id) const {
    return selectOne(QStringLiteral("ID = ?"), id);
}

std::optional<Account> AccountStore::byUserName(const QString& userName) const {
    return selectOne(QStringLiteral("userName = ?"), userName);
}

// The account is taken by value so that the copy can be given its new ID and returned. ID is left
// out of the column list, which leaves its choice to the database.
std::optional<Account> AccountStore::insert(Account account) {
    const auto query = m_database.run(
        QStringLiteral("INSERT INTO accounts (uuid, createdAt, updatedAt, userName, nickName, "
                       "headerImg, email, authorityId, enable, passwordSalt, passwordDigest) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        fieldValues(account));
    if (!query) {
        return std::nullopt;
    }
    account.id = query->lastInsertId().toLongLong();
    return account;
}

bool AccountStore::save(const Account& account) {
    QVariantList values = fieldValues(account);
    // The ID goes last because its placeholder, in the WHERE clause, comes after all the SET
    // columns.
    values << account.id;
    return m_database.exec(
        QStringLiteral("UPDATE accounts SET uuid = ?, createdAt = ?, updatedAt = ?, userName = ?, "
                       "nickName = ?, headerImg = ?, email = ?, authorityId = ?, enable = ?, "
                       "passwordSalt = ?, passwordDigest = ? WHERE ID = ?"),
        values);
}

bool AccountStore::remove(qint64 id) {
    const auto query = m_database.run(QStringLiteral("DELETE FROM accounts WHERE ID = ?"), {id});
    // A DELETE that matches no row is still a successful statement, so the row count decides
    // whether an account was there.
    return query && query->numRowsAffected() > 0;
}

bool AccountStore::addToken(const QString& token, qint64 accountId) {
    return m_database.exec(QStringLiteral("INSERT INTO tokens (token, accountId) VALUES (?, ?)"),
                           {token, accountId});
}

// Finds the owner's ID only; the account itself takes a further byId() call.
std::optional<qint64> AccountStore::accountForToken(const QString& token) const {
    auto query =
        m_database.run(QStringLiteral("SELECT accountId FROM tokens WHERE token = ?"), {token});
    if (!query || !query->next()) {
        return std::nullopt;
    }
    return query->value(0).toLongLong();
}

}  // namespace devserver
