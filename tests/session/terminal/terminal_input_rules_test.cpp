// What the terminal sends to the host's shell: the newline rule of a Windows host.
#include <gtest/gtest.h>

#include "app/session/terminal/TerminalInputRules.h"

namespace {

struct NewlineCase {
    QString text;
    std::string platform;
    QString sent;
};

TEST(TerminalInputRules, OnlyALoneLineFeedToAWindowsHostGetsACarriageReturn) {
    // The rule needs the whole text to be one "\n" and the platform to be exactly "windows":
    // "Windows" does not match, "\r\n" gets no second "\r", and the line feeds in "\n\n" or
    // "dir\n" are not alone. An empty platform is treated like any other that is not Windows.
    const std::vector<NewlineCase> cases = {
        {"\n", "windows", "\r\n"},     {"\n", "linux", "\n"},
        {"\n", "macos", "\n"},         {"\n", "", "\n"},
        {"\n", "Windows", "\n"},       {"\r", "windows", "\r"},
        {"\r\n", "windows", "\r\n"},   {"\n\n", "windows", "\n\n"},
        {"dir\n", "windows", "dir\n"}, {"a\nb", "windows", "a\nb"},
        {"", "windows", ""},
    };
    for (const NewlineCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " to " + c.platform);
        EXPECT_EQ(app::shellInputForPeer(c.text, c.platform), c.sent);
    }
}

}  // namespace
