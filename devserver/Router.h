// The API endpoints by method and path. Dispatch checks the token of endpoints that need a
// signed-in account and reads the JSON body before the endpoint's handler runs.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

#include "devserver/ApiCall.h"
#include "devserver/Json.h"
#include "devserver/ServerState.h"

namespace devserver {

// Everyone: no token needed. SignedIn: a valid token is required. SignedInIfAny: open, but a
// valid token names the account (a device registers before and after its user signs in).
enum class Access { Everyone, SignedIn, SignedInIfAny };

using ApiHandler = std::function<Json(ServerState&, const ApiCall&)>;

class Router {
public:
    struct Result {
        int httpStatus = 200;
        Json body;
    };

    // path as in the endpoint table, with or without its leading "/".
    void add(const QByteArray& method, const QString& path, Access access, ApiHandler handler);

    // endpointPath: the path under "/api/" (see apiEndpointPath). An unknown path answers HTTP
    // 404, a known path with another method HTTP 405, both with an envelope body.
    Result dispatch(ServerState& state, const HttpRequest& request,
                    const QString& endpointPath) const;

    // Whether the endpoint at this path is open without a token (false for unknown paths).
    bool isOpenToEveryone(const QString& endpointPath) const;
    qsizetype size() const { return m_routes.size(); }

private:
    struct Route {
        QByteArray method;
        QString path;
        Access access;
        ApiHandler handler;
    };
    QList<Route> m_routes;
};

}  // namespace devserver
