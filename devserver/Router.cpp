/*
 * Takes a request through route lookup, token check and body parsing, in that order, and then
 * calls the handler. An unknown path or method is therefore answered before the token is looked
 * at, and a missing sign-in before the body is parsed. Those last two failures travel in an
 * envelope with HTTP status 200.
 */
#include "devserver/Router.h"

#include "devserver/ApiEnvelope.h"
#include "devserver/ApiPath.h"
#include "devserver/MultipartForm.h"

namespace devserver {

void Router::add(const QByteArray& method, const QString& path, Access access, ApiHandler handler) {
    m_routes.append(Route{method, collapseSlashes(path), access, std::move(handler)});
}

// The first route added with this path decides, whatever its method, so routes sharing a path need
// the same access for the answer to hold for all of them.
bool Router::isOpenToEveryone(const QString& endpointPath) const {
    for (const Route& route : m_routes) {
        if (route.path == endpointPath) {
            return route.access == Access::Everyone;
        }
    }
    return false;
}

Router::Result Router::dispatch(ServerState& state, const HttpRequest& request,
                                const QString& endpointPath) const {
    const Route* match = nullptr;
    bool pathKnown = false;
    // The loop goes on after a path match with another method, since a later route may fit.
    // pathKnown then tells 405 from 404.
    for (const Route& route : m_routes) {
        if (route.path == endpointPath) {
            pathKnown = true;
            if (route.method == request.method) {
                match = &route;
                break;
            }
        }
    }
    if (match == nullptr) {
        return pathKnown
                   ? Result{405, envelope(405, Json::object(), QStringLiteral("请求方法错误"))}
                   : Result{404, envelope(404, Json::object(), QStringLiteral("接口不存在"))};
    }

    // 0 stands for no account. Handlers of Everyone endpoints get 0 even when the request carries
    // a valid token.
    qint64 accountId = 0;
    if (match->access != Access::Everyone) {
        const auto account =
            state.accounts.accountForToken(QString::fromUtf8(request.header("x-token")));
        if (!account && match->access == Access::SignedIn) {
            return {200, notSignedIn()};
        }
        accountId = account.value_or(0);
    }

    Json body;
    // A multipart body is left for the handler to parse from the request. In that case, and for a
    // blank body, the handler gets a null body.
    const bool isForm = !MultipartForm::boundaryOf(request.header("content-type")).isEmpty();
    if (!isForm && !request.body.trimmed().isEmpty()) {
        std::string error;
        body = parseJson(request.body, &error);
        if (body.is_discarded()) {
            return {
                200,
                failure(QStringLiteral("参数错误: 请求体不是 JSON (%1)").arg(toQString(error)))};
        }
    }
    return {200, match->handler(state, ApiCall{request, body, accountId})};
}

}  // namespace devserver
