// Rules for the input rows of the account pages.
#pragma once

#include <QString>

namespace app {

// The clear icon at the end of a row shows from the second character on: one character is not
// worth a button.
bool showsClearIcon(const QString& text);

// The login button is enabled while both the phone and the password hold something; the phone
// format and the captcha are checked later (by the tap and by the server).
bool loginEnabled(const QString& phone, const QString& password);

}  // namespace app
