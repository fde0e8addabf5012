/*
 * Builds and reads the "="-separated request-number text. Each builder ends in the five-number
 * form of key, which appends the time, while initwithString reads the five numbers back and
 * ignores that time. A process-wide counter supplies the listener keys.
 */
#include "comm/qzr_new_reqno.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "core/qzr_foundation_ext.h"
#include "platform/sys/text.h"

std::int64_t qzrNewListenerKey() {
  static std::atomic<std::int64_t> next{1};
  // Relaxed order is enough: fetch_add alone keeps the keys distinct, and no other data is
  // published through the counter.
  return next.fetch_add(1, std::memory_order_relaxed);
}

qzrNewReqno& qzrNewReqno::initwithString(std::string_view text) {
  *this = qzrNewReqno();
  std::vector<std::string_view> parts;
  // Stopping at five parts drops the trailing time: "12=7=0=1=0=34200.500" gives 12, 7, 0, 1, 0. A
  // shorter "12=7" leaves the token index at 1.
  while (parts.size() < 5) {
    const std::size_t eq = text.find('=');
    parts.push_back(text.substr(0, eq));
    if (eq == std::string_view::npos) break;
    text.remove_prefix(eq + 1);
  }
  if (parts.size() == 1 && parts[0].empty()) return *this;
  if (parts.size() > 0) iphonekey_ = sys::longLongValue(parts[0]);
  if (parts.size() > 1) reqno_ = sys::intValue(parts[1]);
  if (parts.size() > 2) tokenkind_ = sys::intValue(parts[2]);
  if (parts.size() > 3) tokenindex_ = sys::intValue(parts[3]);
  if (parts.size() > 4) reqdefone_ = sys::intValue(parts[4]);
  return *this;
}

std::string qzrNewReqno::key(std::int64_t iphonekey, std::int32_t reqno) {
  // Writes token index 0, so parsing this text gives 0, not the default 1 of a fresh record.
  return key(iphonekey, reqno, 0, 0, 0);
}

std::string qzrNewReqno::key(std::int64_t iphonekey, std::int32_t reqno, std::int32_t tokenkind,
                             std::int32_t tokenindex) {
  return key(iphonekey, reqno, tokenkind, tokenindex, 0);
}

std::string qzrNewReqno::key(std::int64_t iphonekey, std::int32_t reqno, std::int32_t tokenkind,
                             std::int32_t tokenindex, std::int32_t reqdefone) {
  // The numbers and separators take at most 20 + 4 * 11 + 5 = 69 characters, which leaves room for
  // the time.
  char text[128];
  std::snprintf(text, sizeof text, "%" PRId64 "=%d=%d=%d=%d=%.3f", iphonekey, reqno, tokenkind,
                tokenindex, reqdefone, timeIntervalSinceToday());
  return text;
}

std::string qzrNewReqno::getReqnoValue() const {
  return key(iphonekey_, reqno_, tokenkind_, tokenindex_, reqdefone_);
}

std::string qzrMakeReqno(std::int64_t listenerKey, std::int32_t reqno) {
  return qzrNewReqno::key(listenerKey, reqno);
}

std::string qzrMakeReqno(const QzrListenerKey& requester, std::int32_t reqno) {
  return qzrMakeReqno(requester.qzrListenerKey(), reqno);
}

std::string qzrMakeReqnoEx(std::int64_t listenerKey, std::int32_t reqno, std::int32_t tokenkind,
                           std::int32_t tokenindex, std::int32_t reqdefone) {
  return qzrNewReqno::key(listenerKey, reqno, tokenkind, tokenindex, reqdefone);
}

std::string qzrMakeReqnoEx(const QzrListenerKey& requester, std::int32_t reqno, std::int32_t tokenkind,
                           std::int32_t tokenindex, std::int32_t reqdefone) {
  return qzrMakeReqnoEx(requester.qzrListenerKey(), reqno, tokenkind, tokenindex, reqdefone);
}

std::int32_t qzrReqnoNumber(std::string_view text) {
  // Only empty text gives -1; "12", with no second part, gives the default 0.
  if (text.empty()) return -1;
  return qzrNewReqno(text).getReqno();
}

std::uint16_t qzrNextRequestCounter(std::uint16_t counter) {
  // 65533 gives 65534, which then gives 1, so 0 is never returned.
  return counter >= 65534 ? 1 : static_cast<std::uint16_t>(counter + 1);
}
