// An RSA channel in front of the real one whose encryptions answer only when the test releases
// them, newest first if it likes: stores then finish in an order the test picks. Every other call
// goes straight through.
#pragma once

#include <functional>
#include <vector>

#include "plugins/rsa/rsa_plugin.h"
#include "telmora/messenger.h"

namespace tmtest {

class HeldBackRsaChannel {
public:
    explicit HeldBackRsaChannel(telmora::Messenger& real) : real_(real) {
        front_.setMethodHandler(QStringLiteral(kRsaChannel), [this](const telmora::MethodCall& call,
                                                                    const telmora::Reply& reply) {
            ++inFlight_;
            const bool hold = call.method == QLatin1String("encryptOaep");
            real_.invokeMethod(QStringLiteral(kRsaChannel), call.method, call.arguments,
                               [this, hold, reply](const telmora::MethodResult& result) {
                                   --inFlight_;
                                   if (hold) {
                                       held_.push_back([reply, result] { reply(result); });
                                   } else {
                                       reply(result);
                                   }
                               });
        });
    }

    // The messenger to give the app's crypto.
    telmora::Messenger& messenger() { return front_; }
    // Encryptions the real channel answered that wait for release.
    std::size_t held() const { return held_.size(); }
    // Calls the real channel has not answered yet.
    int inFlight() const { return inFlight_; }
    // Answers the most recent held encryption.
    void releaseNewest() {
        const std::function<void()> answer = held_.back();
        held_.pop_back();
        answer();
    }

private:
    telmora::Messenger& real_;
    telmora::Messenger front_;
    std::vector<std::function<void()>> held_;
    int inFlight_ = 0;
};

}  // namespace tmtest
