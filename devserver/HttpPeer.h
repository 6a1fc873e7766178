// The far end of a connection, as far as request handling cares.
#pragma once

#include <QHostAddress>

namespace devserver {

struct HttpPeer {
    QHostAddress address;

    bool isLoopback() const { return address.isLoopback(); }
};

}  // namespace devserver
