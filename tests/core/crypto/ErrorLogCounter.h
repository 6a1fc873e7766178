// Counts what reaches a spdlog logger at error level while it is alive.
#pragma once

#include <spdlog/logger.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <memory>

namespace tmtest {

// The logger is held by reference and must outlive the counter. The sink list is changed on
// construction and destruction without a lock, so no other thread may be logging through it then.
class ErrorLogCounter {
public:
    explicit ErrorLogCounter(spdlog::logger& logger)
        : logger_(logger), sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
        sink_->set_level(spdlog::level::trace);
        logger_.sinks().push_back(sink_);
    }
    ~ErrorLogCounter() {
        auto& sinks = logger_.sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    ErrorLogCounter(const ErrorLogCounter&) = delete;
    ErrorLogCounter& operator=(const ErrorLogCounter&) = delete;

    // Looks only at the last 64 messages the ring buffer keeps; an error pushed out by later
    // messages no longer counts. Critical messages are not included.
    std::size_t errors() const {
        const auto messages = sink_->last_raw();
        return static_cast<std::size_t>(
            std::count_if(messages.begin(), messages.end(),
                          [](const auto& message) { return message.level == spdlog::level::err; }));
    }

private:
    spdlog::logger& logger_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

}  // namespace tmtest
