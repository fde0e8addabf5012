/*
 * Keeps a text's attribute runs in order while attributes are added and the text is edited. Both
 * operations walk the sorted runs once, split those that cross an edge of the range, build a new
 * list and let tidyRuns join what touches with equal attributes. They rely on the runs coming in
 * sorted and without overlaps.
 */
#include "platform/gfx/text_attributes.h"

#include <algorithm>

namespace gfx {

namespace {

TextAttributes mergedAttributes(TextAttributes base, const TextAttributes& added) {
  if (added.foregroundColor) base.foregroundColor = added.foregroundColor;
  if (added.backgroundColor) base.backgroundColor = added.backgroundColor;
  // An underline set to false is still a value, so it replaces true; only an unset one leaves the
  // base alone.
  if (added.underline) base.underline = added.underline;
  return base;
}

// Joins neighbours with equal attributes and drops empty runs.
void tidyRuns(TextRuns& runs) {
  TextRuns out;
  for (const TextRun& run : runs) {
    if (run.length == 0 || run.attributes.empty()) continue;
    if (!out.empty() && out.back().end() == run.start && out.back().attributes == run.attributes)
      out.back().length += run.length;
    else
      out.push_back(run);
  }
  runs = std::move(out);
}

}  // namespace

// Underlining [5, 15) over a red run [0, 10) gives red [0, 5), red underlined [5, 10) and
// underlined [10, 15).
void addTextAttributes(TextRuns& runs, std::size_t start, std::size_t length, const TextAttributes& attributes) {
  if (length == 0 || attributes.empty()) return;
  const std::size_t end = start + length;
  TextRuns out;
  std::size_t covered = start;  // the added range is filled up to here
  for (const TextRun& run : runs) {
    if (run.end() <= start || run.start >= end) {
      // The first run past the range: what is still uncovered is filled before it.
      if (run.start >= end && covered < end) {
        out.push_back({covered, end - covered, attributes});
        covered = end;
      }
      out.push_back(run);
      continue;
    }
    if (run.start < start) out.push_back({run.start, start - run.start, run.attributes});
    const std::size_t from = std::max(run.start, start);
    const std::size_t to = std::min(run.end(), end);
    if (covered < from) out.push_back({covered, from - covered, attributes});
    out.push_back({from, to - from, mergedAttributes(run.attributes, attributes)});
    covered = to;
    if (run.end() > end) out.push_back({end, run.end() - end, run.attributes});
  }
  if (covered < end) out.push_back({covered, end - covered, attributes});
  std::stable_sort(out.begin(), out.end(), [](const TextRun& a, const TextRun& b) { return a.start < b.start; });
  runs = std::move(out);
  tidyRuns(runs);
}

void replaceInTextRuns(TextRuns& runs, std::size_t start, std::size_t removed, std::size_t inserted) {
  const std::size_t end = start + removed;
  TextRuns out;
  for (const TextRun& run : runs) {
    if (run.end() <= start) {
      out.push_back(run);
      continue;
    }
    if (run.start < start) out.push_back({run.start, start - run.start, run.attributes});
    if (run.end() > end) {
      const std::size_t from = std::max(run.start, end);
      // With 2 bytes at 4 replaced by 5, a run [3, 10) becomes [3, 4) and [9, 13). As from is at
      // least end, subtracting removed first cannot wrap below zero.
      out.push_back({from - removed + inserted, run.end() - from, run.attributes});
    }
  }
  runs = std::move(out);
  tidyRuns(runs);
}

}  // namespace gfx
