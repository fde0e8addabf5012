// The paging arithmetic of the query lists over a report grid: where a page step back or
// forward starts the next request window, how far the window moved, and the page values
// handed to the grid with an answer. Start positions count from 1; 0 asks for the first
// window (with the title row).
#pragma once
#include <cstdint>

struct qzrGridPageMove {
  int64_t start = 0;   // the new start position (0: the first window)
  int64_t change = 0;  // rows the window moved, negative backwards
};

// One step of `step` rows back from `start` (below 1 counts as 1); a start below 2 becomes 0.
qzrGridPageMove qzrGridPageBack(int64_t start, int64_t step);
// One step forward, at most to the last full window of `total` rows of `window` rows.
qzrGridPageMove qzrGridPageNext(int64_t start, int64_t step, int64_t total, int64_t window);

// The grid's page values for an answer of `total` rows asked from `start` with `window` rows.
struct qzrGridPageValues {
  int64_t pageCount = 0;  // ceil(3 x total / window); 0 for an empty window
  int64_t curPage = 1;    // ceil(start / (window / 3)); 1 when the third is 0
  int64_t startPos = 1;   // the start, 1 for the first window
};
qzrGridPageValues qzrGridPageValuesFor(int64_t total, int64_t window, int64_t start);
