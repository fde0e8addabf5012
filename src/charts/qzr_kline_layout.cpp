#include "charts/qzr_kline_layout.h"

#include <algorithm>
#include <cmath>

QzrKLinePaneRects qzrKLinePaneRects(int64_t mask, const gfx::Rect& rect, bool overlaps) {
  const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
  const double o = overlaps ? 1 : 0;
  QzrKLinePaneRects panes;
  switch (mask) {
    case 1:
      panes.price = gfx::Rect(x, y, w, h);
      break;
    case 2:
      panes.volume = gfx::Rect(x, y + 2 * h / 3, w, h / 3);
      break;
    case 3:
      panes.price = gfx::Rect(x, y, w, 2 * h / 3);
      panes.volume = gfx::Rect(x, y + 2 * h / 3, w, h / 3);
      break;
    case 4:
      panes.indicator = gfx::Rect(x, y, w, h);
      break;
    case 5:
      panes.price = gfx::Rect(x, y, w, 2 * h / 3 + o);
      panes.indicator = gfx::Rect(x, y + 2 * h / 3, w, h / 3);
      break;
    case 6:
      panes.volume = gfx::Rect(x, y - o, w, h / 2);
      panes.indicator = gfx::Rect(x, y + h / 2 - o, w, h / 2);
      break;
    case 7:
      panes.price = gfx::Rect(x, y, w, h / 2);
      panes.volume = gfx::Rect(x, y + h / 2 - o, w, h / 4);
      panes.indicator = gfx::Rect(x, y + 3 * h / 4 - o, w, h / 4);
      break;
    default:
      break;
  }
  return panes;
}

bool qzrKLineDrawIndex(QzrKLineRange& r, int mode, const gfx::Rect& area, double yAxisWidth, double cellWidth,
                       int64_t count) {
  if (!(area.size.width > 0) || !(area.size.height > 0) || !(cellWidth >= 1) || count <= 0) return false;

  // Bars added in front (older bars, or a new security's bars) shift the indexes, so the
  // window keeps its distance from the newest bar.
  const int64_t old = r.TechCount;
  // Whether the window, as it stands (a drag may have moved it), reached the newest bar.
  const bool showedNewest = old > 0 && r.TechStartIndex + r.TechFit >= old;
  r.TechCount = count;
  if (old == 0) {
    mode = kQzrKLineRangeNewest;
  } else if (count != old || mode == kQzrKLineRangeKeep) {
    const int64_t added = count - old;
    if (r.TechStartIndex >= 0 && r.TechStartIndex <= count - 1)
      r.TechStartIndex = std::clamp<int64_t>(r.TechStartIndex + added, 0, count - 1);
    if (r.TechCurIndex >= 0 && r.TechCurIndex <= count - 1)
      r.TechCurIndex = std::clamp<int64_t>(r.TechCurIndex + added, 0, count - 1);
  }

  // Bars that fit; never negative, whatever the area.
  const double fit = std::trunc((area.size.width - yAxisWidth - 2) / cellWidth);
  const int64_t w = std::clamp<int64_t>(fit > 0 ? static_cast<int64_t>(std::min(fit, 9.0e18)) : 0, 0, count);
  const double left = area.origin.x;

  bool reposition = false;
  if (mode == kQzrKLineRangeNewest) r.TechStartIndex = std::max<int64_t>(count - w, 0);
  if (mode == kQzrKLineRangeNewest || mode == kQzrKLineRangeKeep) {
    if (r.TechCursorDraw || r.bMoved) {
      r.TechCurIndex = static_cast<int64_t>(
          std::trunc(static_cast<double>(r.TechStartIndex) + (r.cursorX - left - yAxisWidth) / cellWidth));
    } else {
      r.TechCurIndex = -1;
    }
  } else if (mode == kQzrKLineRangeZoomed) {
    int64_t focus = r.TechCurIndex;
    if (!r.TechCursorDraw) {
      focus = r.TechEndIndex - 1;
      r.TechCurIndex = focus;
    }
    if (focus >= 0 && focus < count) {
      if (r.TechStartIndex > focus) {
        r.TechStartIndex = focus;
      } else if (focus >= r.TechStartIndex + w) {
        r.TechStartIndex = std::max<int64_t>(focus - w + 1, 0);
      }
    }
    reposition = true;
  }

  if (w > count - r.TechStartIndex) {
    // After a drag towards newer bars or a zoom the newest bar stays at the right edge (a
    // zoom that widened the window keeps its focus bar in view); otherwise the oldest bars
    // show, so the first of the older bars that arrived is at the left edge.
    const bool alignNewest = mode == kQzrKLineRangeDragNewer || mode == kQzrKLineRangeZoomed;
    r.TechStartIndex = alignNewest ? std::max<int64_t>(count - w, 0) : 0;
    reposition = true;
  } else if (r.TechStartIndex == 0 && r.nStartPos == 0) {
    r.TechStartIndex = std::max<int64_t>(count - w, 0);
  } else if (mode == kQzrKLineRangeKeep && showedNewest && r.TechStartIndex + w < count) {
    // Fewer bars fit than before (a wider value axis: another security's or cycle's labels)
    // and the window showed the newest bar: it still ends there, not short of it.
    r.TechStartIndex = count - w;
  }
  r.TechFit = w;

  r.TechEndIndex = r.TechStartIndex + std::min(count - r.TechStartIndex, w);
  if (r.TechCursorDraw && reposition) {
    r.cursorX = left + yAxisWidth + cellWidth * static_cast<double>(r.TechCurIndex - r.TechStartIndex) + cellWidth / 2;
  }
  return true;
}
