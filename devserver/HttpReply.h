// What the server does with one request: answer it, close the connection without an answer, or
// stay silent (the connection stays open and nothing more is read from it).
#pragma once

#include "devserver/HttpResponse.h"

namespace devserver {

struct HttpReply {
    enum class Kind { Respond, Drop, Silence };

    Kind kind = Kind::Respond;
    HttpResponse response;

    static HttpReply respond(HttpResponse response) { return {Kind::Respond, std::move(response)}; }
    static HttpReply drop() { return {Kind::Drop, {}}; }
    static HttpReply silence() { return {Kind::Silence, {}}; }
};

}  // namespace devserver
