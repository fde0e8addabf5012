#include "comm/qzr_new_reqno.h"

#include <atomic>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <vector>

#include "comm/wire_text.h"
#include "comm/wire_time.h"

namespace {

long long leadingLongLong(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned long long v = 0;
  bool overflow = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    if (v > (ULLONG_MAX - digit) / 10) {
      overflow = true;
      break;
    }
    v = v * 10 + digit;
  }
  if (negative) {
    if (overflow || v > static_cast<unsigned long long>(LLONG_MAX) + 1) return LLONG_MIN;
    return v == static_cast<unsigned long long>(LLONG_MAX) + 1 ? LLONG_MIN : -static_cast<long long>(v);
  }
  if (overflow || v > static_cast<unsigned long long>(LLONG_MAX)) return LLONG_MAX;
  return static_cast<long long>(v);
}

}  // namespace

std::int64_t qzrNewListenerKey() {
  static std::atomic<std::int64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

qzrNewReqno& qzrNewReqno::initwithString(std::string_view text) {
  *this = qzrNewReqno();
  std::vector<std::string_view> parts;
  while (parts.size() < 5) {
    const std::size_t eq = text.find('=');
    parts.push_back(text.substr(0, eq));
    if (eq == std::string_view::npos) break;
    text.remove_prefix(eq + 1);
  }
  if (parts.size() == 1 && parts[0].empty()) return *this;
  if (parts.size() > 0) iphonekey_ = leadingLongLong(parts[0]);
  if (parts.size() > 1) reqno_ = qzrwire::intValue(parts[1]);
  if (parts.size() > 2) tokenkind_ = qzrwire::intValue(parts[2]);
  if (parts.size() > 3) tokenindex_ = qzrwire::intValue(parts[3]);
  if (parts.size() > 4) reqdefone_ = qzrwire::intValue(parts[4]);
  return *this;
}

std::string qzrNewReqno::key(std::int64_t iphonekey, std::int32_t reqno) {
  return key(iphonekey, reqno, 0, 0, 0);
}

std::string qzrNewReqno::key(std::int64_t iphonekey, std::int32_t reqno, std::int32_t tokenkind,
                             std::int32_t tokenindex) {
  return key(iphonekey, reqno, tokenkind, tokenindex, 0);
}

std::string qzrNewReqno::key(std::int64_t iphonekey, std::int32_t reqno, std::int32_t tokenkind,
                             std::int32_t tokenindex, std::int32_t reqdefone) {
  char text[128];
  std::snprintf(text, sizeof text, "%" PRId64 "=%d=%d=%d=%d=%.3f", iphonekey, reqno, tokenkind,
                tokenindex, reqdefone, qzrwire::secondsSinceMidnightUtc());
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
  if (text.empty()) return -1;
  return qzrNewReqno(text).getReqno();
}

std::uint16_t qzrNextRequestCounter(std::uint16_t counter) {
  return counter >= 65534 ? 1 : static_cast<std::uint16_t>(counter + 1);
}
