// The one rule for an axis label beside a cursor box on the same axis: the K-line pane's date
// and value boxes, the intraday chart's time and price boxes. The box is placed before the
// labels are drawn, and a label it covers even in part is left out, so the box never reads as
// one text with a piece of a label above, below or beside it ("1457.43" over "1453.87").
#pragma once
#include <optional>

#include "platform/gfx/geometry.h"

// Whether the label whose text covers `label` is drawn while the cursor's box on its axis
// stands at `cursorBox` (none while the cursor is hidden or off that axis).
inline bool qzrAxisLabelShown(const std::optional<gfx::Rect>& cursorBox, const gfx::Rect& label) {
  return !cursorBox || !cursorBox->intersects(label);
}
