/*
 * Small checks on typed text that decide what the account pages' input rows offer.
 */
#include "app/pages/account/login/FieldRules.h"

namespace app {

bool showsClearIcon(const QString& text) {
    return text.size() >= 2;
}

bool loginEnabled(const QString& phone, const QString& password) {
    return !phone.isEmpty() && !password.isEmpty();
}

}  // namespace app
