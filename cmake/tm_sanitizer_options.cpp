// Default options of the sanitizers for every program of a sanitized build; the environment
// (ASAN_OPTIONS, UBSAN_OPTIONS) still overrides them.
//
// Leak checking is off: Qt, fontconfig, GStreamer and the GL drivers keep allocations for the
// life of the process on purpose, and the reports would bury anything of ours.

extern "C" const char* __asan_default_options() {
    return "detect_leaks=0:abort_on_error=0:halt_on_error=1";
}

extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}
