#include "runner/windows/com_apartment.h"

#include <objbase.h>

namespace runner {

bool ComNeedsUninitialize(HRESULT result) {
    return SUCCEEDED(result);
}

// A failure is not fatal: start-up goes on without COM of its own.
ComApartment::ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}

ComApartment::~ComApartment() {
    if (ComNeedsUninitialize(result_)) {
        CoUninitialize();
    }
}

}  // namespace runner
