// One user account of the service, keyed by the phone number it was registered with.
#pragma once

#include <QString>

#include "devserver/PasswordHash.h"

namespace devserver {

struct Account {
    static constexpr int kUserAuthorityId = 888;

    qint64 id = 0;
    QString uuid;
    QString createdAt;
    QString updatedAt;
    QString userName;  // the phone number
    QString nickName;
    QString headerImg;
    QString email;
    int authorityId = kUserAuthorityId;
    int enable = 1;
    PasswordHash password;
};

}  // namespace devserver
