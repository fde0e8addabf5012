/*
 * Computes the first row of a moved page window and paints the tablet backdrop of a grid; nothing
 * is stored, so callers keep the returned start themselves.
 */
#include "quotes/qzr_report_grid_host.h"

#include <algorithm>

#include "framework/qzr_theme_color.h"
#include "platform/gfx/context.h"
#include "platform/ui/device.h"

std::int64_t qzrReportGridNextStart(std::int64_t start, std::int64_t reqAdd, std::int64_t valueCount,
                                    std::int64_t maxCount, std::int64_t first) {
  std::int64_t next = start + reqAdd;
  if (next > valueCount - maxCount) next = valueCount - maxCount + 1;
  // The lower bound comes last so that it wins for short lists: 10 values with a window of 20 give
  // -9, raised to `first`.
  return std::max(next, first);
}

std::int64_t qzrReportGridBackStart(std::int64_t start, std::int64_t reqAdd, std::int64_t first) {
  return std::max(start - reqAdd, first);
}

void qzrDrawReportGridFrame(gfx::Context& context, gfx::Rect rect) {
  if (!ui::isPad()) return;
  context.save();
  context.setFillColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  context.fillRect(rect);
  context.setStrokeColor(qzrThemeColor::qzrThemeHQHideGridColor());
  context.setLineWidth(1);
  context.strokeRect(rect);
  context.restore();
}
