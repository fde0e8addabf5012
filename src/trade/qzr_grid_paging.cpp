/*
 * Works out grid paging with integer arithmetic alone; both moves raise the start to at least 1
 * before measuring the change, so starts 0 and 1 count as the same place.
 */
#include "trade/qzr_grid_paging.h"

#include <algorithm>

namespace {

int64_t pagingCeilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : a / b; }

}  // namespace

qzrGridPageMove qzrGridPageBack(int64_t start, int64_t step) {
  const int64_t s = std::max<int64_t>(start, 1);
  const int64_t n = s - step;
  if (n < 2) return {0, 1 - s};
  return {n, n - s};
}

qzrGridPageMove qzrGridPageNext(int64_t start, int64_t step, int64_t total, int64_t window) {
  const int64_t s = std::max<int64_t>(start, 1);
  int64_t n = s + step;
  // With total 100, window 30 and step 20, start 61 gives 81, pulled back to 71 so that rows 71 to
  // 100 show; the change is 10.
  if (n > total - window) n = total - window + 1;
  if (n < 2) n = 0;
  return {n, std::max<int64_t>(n, 1) - s};
}

qzrGridPageValues qzrGridPageValuesFor(int64_t total, int64_t window, int64_t start) {
  qzrGridPageValues values;
  values.pageCount = window == 0 ? 0 : pagingCeilDiv(3 * total, window);
  values.startPos = start == 0 ? 1 : start;
  const int64_t third = window / 3;
  values.curPage = third == 0 ? 1 : pagingCeilDiv(values.startPos, third);
  return values;
}
