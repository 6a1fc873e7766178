// Small controllers that count their starts and closes.
#pragma once

#include "app/core/routing/Controller.h"

namespace tmtest {

// Kept outside the controllers, so destroyed can be read after they are gone.
struct Counters {
    int started = 0;
    int closed = 0;
    int destroyed = 0;
};

// Doesn't own the counters, which must outlive it because even the destructor writes to them.
class CountingController : public app::Controller {
    Q_OBJECT
public:
    explicit CountingController(Counters* counters, int tag = 0) : counters_(counters), tag(tag) {}
    ~CountingController() override { ++counters_->destroyed; }
    void onStart() override { ++counters_->started; }
    void onClose() override { ++counters_->closed; }

    Counters* counters_;
    int tag;
};

// Behaves the same but is a separate type, so a registry can hold both at once.
class OtherController : public CountingController {
    Q_OBJECT
public:
    using CountingController::CountingController;
};

}  // namespace tmtest
