// Pictures of a test display's screen, for tests that look at what the programs draw.
#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace e2e {

// The whole X screen of the display; nothing when the picture could not be taken.
std::optional<QImage> screenPicture(const QString& display);

}  // namespace e2e
