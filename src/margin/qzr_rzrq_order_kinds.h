// The six margin order kinds and what differs between them: one row per kind, both message
// IDs of the kind in its row (3922-3927 and their twins 15010-15015). The form and its page
// read everything kind-specific from here.
#pragma once
#include <cstdint>
#include <string>

struct qzrRZRQOrderKind {
  int64_t id;             // the ID of the 3920 set
  int64_t twin;           // the ID of the 15000 set
  const char* title;      // the fixed title
  bool buy;               // the buy flag the hub sets
  const char* creditType;  // CREDITTYPE
  const char* tableConfig;  // the form's page definition
  bool codeFromField;     // the order's code: text field 2000 (else the current code)
  const char* codeListAction;  // "" for none
  const char* fundsAction;
  const char* fundsField;  // the answer field label 4997 shows ("" for the 408 rule)
  const char* caption4996;
  const char* caption4998;
  int64_t opposite;       // the ID tag 6804 opens (same for both IDs of the row)
};

// The kind of an order ID, or nullptr.
const qzrRZRQOrderKind* qzrRZRQOrderKindOf(int64_t id);
// The opposite kind's ID of an order ID; 0 for other IDs.
int64_t qzrRZRQOppositeId(int64_t id);
// The code-information action and Direction by the buy flag: 428 "B" or 429 "S".
inline const char* qzrRZRQInfoAction(bool buy) { return buy ? "428" : "429"; }
inline const char* qzrRZRQDirection(bool buy) { return buy ? "B" : "S"; }
