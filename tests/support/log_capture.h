// Keeps what reaches a spdlog logger while it is alive, so a test can ask what was reported.
#pragma once

#include <spdlog/logger.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tmtest {

class LogCapture {
public:
    explicit LogCapture(spdlog::logger& logger)
        : logger_(logger), sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(128)) {
        sink_->set_level(spdlog::level::trace);
        logger_.sinks().push_back(sink_);
    }
    ~LogCapture() {
        auto& sinks = logger_.sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // How many messages at this level or above contain the text.
    std::size_t count(spdlog::level::level_enum atLeast, const std::string& text) const {
        const auto messages = sink_->last_raw();
        return static_cast<std::size_t>(
            std::count_if(messages.begin(), messages.end(), [&](const auto& message) {
                const std::string payload(message.payload.data(), message.payload.size());
                return message.level >= atLeast && payload.find(text) != std::string::npos;
            }));
    }

    // The texts of the messages at this level or above, oldest first.
    std::vector<std::string> messages(spdlog::level::level_enum atLeast) const {
        std::vector<std::string> texts;
        for (const auto& message : sink_->last_raw()) {
            if (message.level >= atLeast) {
                texts.emplace_back(message.payload.data(), message.payload.size());
            }
        }
        return texts;
    }

private:
    spdlog::logger& logger_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

}  // namespace tmtest
