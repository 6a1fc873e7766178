/*
 * Runs the registered cases one after another and turns the result into the exit code: 0 when at
 * least one check ran and none failed, otherwise 1. The case bodies report through passed and
 * fail, which update one shared tally. A case counts as passed when its body leaves the failure
 * count unchanged.
 */
#include <chrono>
#include <cstdio>

#include "check.h"

namespace check {

namespace {

struct Tally {
    int checks = 0;
    int failures = 0;
    const char* current = "";
};

Tally& tally() {
    static Tally instance;
    return instance;
}

}  // namespace

// The list is built on the first call, so static registrations in other source files can add to it
// whatever order those files are initialised in.
std::vector<Case>& cases() {
    static std::vector<Case> all;
    return all;
}

void fail(const char* file, int line, const std::string& message) {
    ++tally().checks;
    ++tally().failures;
    std::cout << "  FAILED " << file << ":" << line << ": " << message << std::endl;
}

void passed(const std::string& what) {
    ++tally().checks;
    std::cout << "  ok: " << what << std::endl;
}

int runAll() {
    for (const Case& c : cases()) {
        tally().current = c.name;
        std::cout << "[case] " << c.name << std::endl;
        const int before = tally().failures;
        const auto start = std::chrono::steady_clock::now();
        c.body();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        std::cout << (tally().failures == before ? "[pass] " : "[FAIL] ") << c.name << " ("
                  << took.count() << " ms)" << std::endl;
    }
    std::cout << tally().checks << " checks, " << tally().failures << " failed, in "
              << cases().size() << " cases" << std::endl;
    if (tally().checks == 0) {
        std::cout << "no checks ran" << std::endl;
        return 1;
    }
    return tally().failures == 0 ? 0 : 1;
}

}  // namespace check

int main() {
    return check::runAll();
}
