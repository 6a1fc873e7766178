// Development hooks under "/__test/" (answered to loopback clients only), with plain JSON answers:
//   GET    /__test/requests              every API request so far, in order
//   DELETE /__test/requests              forgets them
//   GET    /__test/sms?phone=P           {"code", "smsCodeId"} of the last SMS to P
//   GET    /__test/captcha?captchaId=I   {"captchaId", "answer"} of an unused captcha
//   POST   /__test/fault                 {"path", "fault", "count"?}: misbehave on an endpoint
//   DELETE /__test/fault[?path=P]        clears all faults, or the one of P
//   GET    /__test/uploads               the uploaded log files
//   GET    /__test/feedback              the feedback received
//   POST   /__test/upgradeVersion        the version offered for upgrade (see InfoContent)
//   DELETE /__test/upgradeVersion        no upgrade offered
//   POST   /__test/reset                 back to the state of a first start: empties the
//                                        database, creates the start accounts again, forgets
//                                        the signalling frames received and lifts a silence
// The signalling hooks under "/__test/signal/" are answered by SignalTestHooks.
#pragma once

#include <functional>

#include "devserver/HttpReply.h"
#include "devserver/HttpRequest.h"
#include "devserver/ServerState.h"

namespace devserver {

class TestHooks {
public:
    // resetState: false when the state could not be reset.
    explicit TestHooks(std::function<bool()> resetState);

    // path: the request path with slashes collapsed, starting with "/__test/".
    HttpReply handle(ServerState& state, const HttpRequest& request, const QString& path) const;

private:
    HttpReply setFault(ServerState& state, const HttpRequest& request) const;

    std::function<bool()> m_resetState;
};

}  // namespace devserver
