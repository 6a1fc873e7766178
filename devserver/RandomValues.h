// Random identifiers and codes the server hands out.
#pragma once

#include <QString>

namespace devserver {

// count decimal digits, each drawn uniformly (leading zeros allowed).
QString randomDigits(int count);
// A decimal number of exactly count digits without a leading zero.
QString randomNumberOfDigits(int count);
// A random UUID in its 36-character text form.
QString randomUuid();
// A sign-in token: 32 bytes from the system's secure source, base64url without padding.
QString randomToken();

}  // namespace devserver
