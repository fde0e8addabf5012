/*
 * Checks the mask first, so text for a switched-off bit is neither redacted nor written.
 */
#include "web/qzr_web_log.h"

#include "comm/comm_log.h"
#include "core/qzr_utility.h"

bool qzrWebLogOn(int bit) { return (qzrLogMask() & bit) != 0; }

void qzrWebLog(int bit, std::string_view text) {
  if (!qzrWebLogOn(bit)) return;
  qzrWriteLog(qzrRedactLogText(text), qzrLogMask() & bit);
}
