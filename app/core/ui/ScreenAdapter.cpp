/*
 * Turns a view size into the scale factors and announces them when they differ from the current
 * ones.
 */
#include "app/core/ui/ScreenAdapter.h"

#include <algorithm>

#include "app/core/logging/AppLog.h"

namespace app {

ScreenAdapter::ScreenAdapter(QObject* parent) : QObject(parent) {}

void ScreenAdapter::init(qreal logicalWidth, qreal logicalHeight) {
    // Negated comparisons also reject NaN, which "<= 0" would let through.
    if (!(logicalWidth > 0) || !(logicalHeight > 0)) {
        AppLog::logger().warn("ScreenAdapter: ignoring a view size of {} x {}", logicalWidth,
                              logicalHeight);
        return;
    }
    const qreal widthScale = logicalWidth / kDesignWidth;
    const qreal heightScale = logicalHeight / kDesignHeight;
    // A 375 x 1334 view gives 0.5 across and 1 down, so text is scaled by 0.5.
    const qreal textScale = std::min(widthScale, heightScale);
    if (widthScale == m_widthScale && heightScale == m_heightScale) {
        return;
    }
    m_widthScale = widthScale;
    m_heightScale = heightScale;
    m_textScale = textScale;
    emit scalesChanged();
}

}  // namespace app
