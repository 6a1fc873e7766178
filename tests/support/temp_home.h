// A throw-away home folder: HOME and the XDG folders point into it for the whole test program, so
// preferences, logs and documents never touch the developer's own.
#pragma once

#include <QString>

namespace tmtest {

// The home folder of this test program (made by the test main before Qt starts).
QString tempHome();

}  // namespace tmtest
