// Request numbers: the "Reqno" text a request carries and the server echoes, naming the
// requester (a process-unique listener key), its running number, the token slot of a trade
// request and a spare value: "key=reqno=tokenkind=tokenindex=reqdefone=seconds".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// A new process-unique listener key: positive, increasing, never handed out twice.
std::int64_t qzrNewListenerKey();

// Gives an object its own listener key for the requests it makes. A copy is a different
// requester and gets a key of its own.
class QzrListenerKey {
public:
  QzrListenerKey() : listenerKey_(qzrNewListenerKey()) {}
  QzrListenerKey(const QzrListenerKey&) : listenerKey_(qzrNewListenerKey()) {}
  QzrListenerKey& operator=(const QzrListenerKey&) { return *this; }
  std::int64_t qzrListenerKey() const { return listenerKey_; }

private:
  const std::int64_t listenerKey_;
};

class qzrNewReqno {
public:
  qzrNewReqno() = default;
  explicit qzrNewReqno(std::string_view text) { initwithString(text); }

  // Replaces the fields with those parsed from text; missing parts keep their defaults
  // (token index 1, the others 0).
  qzrNewReqno& initwithString(std::string_view text);
  static qzrNewReqno reqnoWithString(std::string_view text) { return qzrNewReqno(text); }

  static std::string key(std::int64_t iphonekey, std::int32_t reqno);
  static std::string key(std::int64_t iphonekey, std::int32_t reqno, std::int32_t tokenkind,
                         std::int32_t tokenindex);
  static std::string key(std::int64_t iphonekey, std::int32_t reqno, std::int32_t tokenkind,
                         std::int32_t tokenindex, std::int32_t reqdefone);

  // The text of this record with the current seconds of the day.
  std::string getReqnoValue() const;

  void setIphoneKey(std::int64_t v) { iphonekey_ = v; }
  std::int64_t getIphoneKey() const { return iphonekey_; }
  void setReqno(std::int32_t v) { reqno_ = v; }
  std::int32_t getReqno() const { return reqno_; }
  void setTokenKind(std::int32_t v) { tokenkind_ = v; }
  std::int32_t getTokenKind() const { return tokenkind_; }
  void setTokenIndex(std::int32_t v) { tokenindex_ = v; }
  std::int32_t getTokenIndex() const { return tokenindex_; }
  void setReqdefOne(std::int32_t v) { reqdefone_ = v; }
  std::int32_t getReqdefOne() const { return reqdefone_; }

private:
  std::int64_t iphonekey_ = 0;
  std::int32_t reqno_ = 0;
  std::int32_t tokenkind_ = 0;
  std::int32_t tokenindex_ = 1;
  std::int32_t reqdefone_ = 0;
};

// Request-number texts for a requester (its listener key) and its number.
std::string qzrMakeReqno(std::int64_t listenerKey, std::int32_t reqno);
std::string qzrMakeReqno(const QzrListenerKey& requester, std::int32_t reqno);
std::string qzrMakeReqnoEx(std::int64_t listenerKey, std::int32_t reqno, std::int32_t tokenkind,
                           std::int32_t tokenindex, std::int32_t reqdefone);
std::string qzrMakeReqnoEx(const QzrListenerKey& requester, std::int32_t reqno, std::int32_t tokenkind,
                           std::int32_t tokenindex, std::int32_t reqdefone);

// The request number inside a request-number text; -1 for an empty text.
std::int32_t qzrReqnoNumber(std::string_view text);

// A requester's 16-bit request counter advanced before each request: 1, 2, ... 65534, 1.
std::uint16_t qzrNextRequestCounter(std::uint16_t counter);
