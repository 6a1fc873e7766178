// What the server answers from: the services over its database, and what only tests look at and
// is kept in memory (faults, the request log). A reset empties the database and replaces the rest.
#pragma once

#include "devserver/AccountService.h"
#include "devserver/Database.h"
#include "devserver/DeviceService.h"
#include "devserver/FaultTable.h"
#include "devserver/InfoContent.h"
#include "devserver/LogSink.h"
#include "devserver/RecordService.h"
#include "devserver/RequestLog.h"

namespace devserver {

struct ServerState {
    ServerState(LogSink log, Database& database)
        : database(database),
          accounts(std::move(log), database),
          devices(database),
          records(database),
          info(database) {}

    Database& database;
    AccountService accounts;
    DeviceService devices;
    RecordService records;
    InfoContent info;
    FaultTable faults;
    RequestLog requests;
};

}  // namespace devserver
