// The recording engine's own controls: what a test sets up before the runner calls the engine, and
// what it reads back afterwards. The same settings come from the environment when the runner is
// started as a program (TM_TEST_ENGINE_LOG, _DPI, _FAILURE, _FRAME_AFTER_MS, _SAY).
#pragma once

#include <stdint.h>

#include "telmora/engine.h"

#ifdef TM_TEST_ENGINE_BUILD
#define TM_TEST_ENGINE_API __declspec(dllexport)
#else
#define TM_TEST_ENGINE_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum TmTestEngineFailure {
    kTmTestEngineWorks = 0,
    kTmTestEngineNoController = 1,
    kTmTestEngineNoEngine = 2,
    kTmTestEngineNoView = 3,
};

// Forgets every record and setting, then reads the environment's settings again.
TM_TEST_ENGINE_API void TmTestEngineReset(void);
TM_TEST_ENGINE_API void TmTestEngineSetDpi(double dpi);
TM_TEST_ENGINE_API void TmTestEngineSetFailure(int failure);
// The engine answers this message itself with the result, so the host window never sees it.
TM_TEST_ENGINE_API void TmTestEngineClaimMessage(unsigned int message, intptr_t result);
// Draws a frame: runs the pending next-frame callback once. Returns 1 when there was one.
TM_TEST_ENGINE_API int TmTestEngineDrawFrame(void);

TM_TEST_ENGINE_API void TmTestEngineRecord(const char* line);
TM_TEST_ENGINE_API int TmTestEngineRecordCount(void);
TM_TEST_ENGINE_API const char* TmTestEngineRecordAt(int index);
// The plug-in name a registrar was made for; "" for one this engine did not make.
TM_TEST_ENGINE_API const char* TmTestEngineRegistrarName(TmPluginRegistrarRef registrar);
// How often a top-level message was offered to the view controller.
TM_TEST_ENGINE_API int TmTestEngineOfferCount(unsigned int message);
// The monitor the engine was last asked the DPI of.
TM_TEST_ENGINE_API void* TmTestEngineLastMonitor(void);
// View controllers created and not yet destroyed.
TM_TEST_ENGINE_API int TmTestEngineLiveControllers(void);

#ifdef __cplusplus
}
#endif
