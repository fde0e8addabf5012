// What the quote views that host a report grid (the tick list, the quote list) share: the
// start of the window a page forward or back asks for, and the tablet frame they draw
// behind the grid.
#pragma once
#include <cstdint>

#include "platform/gfx/geometry.h"

namespace gfx {
class Context;
}

// A page forward: the window start moved by `reqAdd`, kept at most valueCount - maxCount + 1
// and at least `first` (the first row's number: 0 or 1).
std::int64_t qzrReportGridNextStart(std::int64_t start, std::int64_t reqAdd, std::int64_t valueCount,
                                    std::int64_t maxCount, std::int64_t first);
// A page back: the window start moved back by `reqAdd`, at least `first`.
std::int64_t qzrReportGridBackStart(std::int64_t start, std::int64_t reqAdd, std::int64_t first);

// On the tablet, the quote background and the hidden-grid outline over `rect`; nothing on the
// phone.
void qzrDrawReportGridFrame(gfx::Context& context, gfx::Rect rect);
