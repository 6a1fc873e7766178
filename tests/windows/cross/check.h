// A small check harness for the programs that run under wine (GoogleTest is not built for mingw
// here). Each case prints what it checked; a mismatch prints both values and fails the program.
#pragma once

#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace check {

// The name is kept as a bare pointer, so it must outlive the list of cases; the string literals
// given to CHECK_CASE do.
struct Case {
    const char* name;
    std::function<void()> body;
};

std::vector<Case>& cases();
void fail(const char* file, int line, const std::string& message);
void passed(const std::string& what);

// Constructing one appends a case to cases(). CHECK_CASE makes a static object of this type, so
// registration happens during static initialisation, before main calls runAll.
struct Registration {
    Registration(const char* name, std::function<void()> body) {
        cases().push_back({name, std::move(body)});
    }
};

template <typename T>
std::string show(const T& value) {
    std::ostringstream out;
    // Decided at compile time for the type at hand: a value without a stream operator still
    // compiles in CHECK_EQ and prints as "(value)".
    if constexpr (requires { out << value; }) {
        out << value;
    } else {
        out << "(value)";
    }
    return out.str();
}

int runAll();

}  // namespace check

// Two levels are needed because ## pastes its operands unexpanded. Going through CHECK_CONCAT
// expands __LINE__ first, giving a name such as check_case_12 instead of check_case___LINE__.
#define CHECK_CONCAT_(a, b) a##b
#define CHECK_CONCAT(a, b) CHECK_CONCAT_(a, b)
// Declares the body, registers its address, then opens its definition, so the braces after the
// macro become the case. The names come from __LINE__, so a source line can hold only one case.
#define CHECK_CASE(name)                                                          \
    static void CHECK_CONCAT(check_case_, __LINE__)();                            \
    static const check::Registration CHECK_CONCAT(check_registration_, __LINE__)( \
        name, &CHECK_CONCAT(check_case_, __LINE__));                              \
    static void CHECK_CONCAT(check_case_, __LINE__)()

// A failed check is recorded and the case carries on. The do/while makes the expansion a single
// statement, so it also works unbraced before an else.
#define CHECK_TRUE(condition, what)                                                           \
    do {                                                                                      \
        if (condition) {                                                                      \
            check::passed(what);                                                              \
        } else {                                                                              \
            check::fail(__FILE__, __LINE__, std::string(what) + ": " #condition " is false"); \
        }                                                                                     \
    } while (false)

// Each operand is evaluated once and bound to a reference, so a call with side effects is not
// repeated when its value is printed.
#define CHECK_EQ(actual, expected, what)                                            \
    do {                                                                            \
        const auto& check_actual_ = (actual);                                       \
        const auto& check_expected_ = (expected);                                   \
        if (check_actual_ == check_expected_) {                                     \
            check::passed(what);                                                    \
        } else {                                                                    \
            check::fail(__FILE__, __LINE__,                                         \
                        std::string(what) + ": got " + check::show(check_actual_) + \
                            ", expected " + check::show(check_expected_));          \
        }                                                                           \
    } while (false)
