// Everything the server keeps in memory; a reset replaces it whole.
#pragma once

#include "devserver/AccountService.h"
#include "devserver/DeviceService.h"
#include "devserver/FaultTable.h"
#include "devserver/InfoContent.h"
#include "devserver/LogSink.h"
#include "devserver/RecordService.h"
#include "devserver/RequestLog.h"

namespace devserver {

struct ServerState {
    explicit ServerState(LogSink log) : accounts(std::move(log)) {}

    AccountService accounts;
    DeviceService devices;
    RecordService records;
    InfoContent info;
    FaultTable faults;
    RequestLog requests;
};

}  // namespace devserver
