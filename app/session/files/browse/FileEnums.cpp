/*
 * Gives the sort menu its English text for an order; a value outside the enumeration gives an
 * empty string.
 */
#include "app/session/files/browse/FileEnums.h"

namespace app {

QString sortByLabel(SortBy sortBy) {
    switch (sortBy) {
        case SortBy::Name:
            return QStringLiteral("Name");
        case SortBy::Type:
            return QStringLiteral("Type");
        case SortBy::Modified:
            return QStringLiteral("Modified");
        case SortBy::Size:
            return QStringLiteral("Size");
    }
    return {};
}

}  // namespace app
