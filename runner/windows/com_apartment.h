// COM on the main thread as a single-threaded apartment, for the life of the object.
#pragma once

#include <windows.h>

namespace runner {

// True when a CoInitializeEx result must be balanced by CoUninitialize: it succeeded, including
// S_FALSE (already initialised the same way on this thread). A failure (another apartment kind
// chosen first, RPC_E_CHANGED_MODE) initialised nothing, so there is nothing to undo.
bool ComNeedsUninitialize(HRESULT result);

class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

}  // namespace runner
