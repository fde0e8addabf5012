// One parsed server answer: named fields (names upper-cased, values raw bytes) read through
// typed getters, the request match used by listeners, the dictionary given to web pages,
// and cache files. The answer keeps the buffer it was parsed from; field values are views
// into it (or into copies the answer owns), so parsing copies no value.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/value.h"

// What the diagnostic report needs from elsewhere: the keychain's logged mobile number, the
// device, and the listener key of the trade link's communication object.
struct QzrDiagnosticSource {
  std::optional<std::string> loggedMobile;
  std::string deviceModel;
  std::string systemVersion;
  std::int64_t tradeListenerKey = 0;
};

class qzrNewMSParse : public sys::Object {
public:
  // Field name (upper-cased) to value bytes, viewed in storage the answer keeps.
  using Fields = std::map<std::string, std::string_view, std::less<>>;
  using Grid = std::vector<std::vector<std::string>>;

  qzrNewMSParse() = default;
  qzrNewMSParse(const qzrNewMSParse& other);
  qzrNewMSParse& operator=(const qzrNewMSParse& other);
  std::string className() const override { return "qzrNewMSParse"; }

  // Replaces the fields with those of an answer buffer: the answer header as received, then
  // the plain body records. A buffer whose header reaches past its end gives no fields.
  // This form copies the buffer once; the shared form keeps the buffer itself.
  void setActionAns2013(std::string_view payload);
  void setActionAns2013(std::shared_ptr<const std::string> payload);

  // Raw bytes of a field; nothing for an empty name or an absent field.
  std::optional<std::string> GetNSData(std::string_view name) const;
  // The field as UTF-8 text: "" when absent or empty; nothing when not valid UTF-8.
  std::optional<std::string> GetByName(std::string_view name) const;
  std::optional<std::string> GetByNameUnicode(std::string_view name) const { return GetByName(name); }
  std::optional<std::string> GetByNameGBK(std::string_view name) const { return GetByName(name); }
  // The field as ASCII text; nothing when absent, empty or not ASCII.
  std::optional<std::string> GetValueData(std::string_view name) const;
  // The field's text decoded as standard Base64; nothing when absent or empty.
  std::optional<std::string> GetNSDataBase64(std::string_view name) const;
  // Leading integer of the field's text; -1 when it is absent, empty or not text.
  int GetIntByName(std::string_view name) const;
  // Rows split at "\r\n" (empty rows skipped), columns at "|" (a trailing empty one dropped).
  Grid GetArrayByName(std::string_view name) const;

  int GetAction() const;
  bool IsAction(std::string_view action) const;
  // Whether the answer carries a field beyond its header (Action, Reqno): one whose body
  // came empty or did not inflate carries none.
  bool HasBodyFields() const;
  // Trade-login answers (actions 100 and 104).
  bool IsAllJyLogin() const;
  int GetErrorNo() const;
  std::optional<std::string> GetErrorMessage() const { return GetByNameUnicode("ErrorMessage"); }
  std::optional<std::string> GetToken() const { return GetByName("Token"); }
  // The request number inside "Reqno"; -1 when absent or empty.
  std::int32_t GetReqno() const;
  // Whether this answers the request numbered reqno of the requester with listener key
  // iphoneKey; on a match the token it carries is stored (qzrCommHead::SetCommToken).
  bool IsIphoneKey(std::int64_t iphoneKey, std::int32_t reqno);

  // Text fields and "GRID0".."GRID9" row arrays for web pages; nothing without fields.
  std::optional<sys::Value> GetJsonData() const;

  // Cache files: a property-list dictionary of field name to data, written atomically as a
  // cache (folders made as needed; nothing written when the file holds the same bytes, no
  // disk sync). ReadParse replaces the fields (none when unreadable).
  bool WriteParse(const std::string& path) const;
  void ReadParse(const std::string& path);

  // Sends a diagnostic report (action 41040) on the trade link's shared communication
  // object, built from the keychain's logged mobile number, the device and the trade
  // object's listener key; no answer is awaited. The send tag, 0 when nothing was written
  // (a report made while the trade link is not open is not kept for later).
  static std::uint64_t UpLoadLogInfo(std::string_view text);
  // The report's request: the device, the application's bundle version and text under
  // "Grid", the logged mobile under "ImageUrl" (left out when absent), the time under "date"
  // and request number 1 of the trade link's object. It asks for no trade token
  // ("needToken" "0"): a report needs no login and must not carry one.
  static sys::Value UpLoadLogInfoRequest(std::string_view text, const QzrDiagnosticSource& source);

  const Fields& dictvalue() const { return dictvalue_; }
  // Replaces the fields with copies of the given ones.
  void setDictvalue(const Fields& fields);

private:
  const std::string_view* field(std::string_view name) const;
  // Stores a value that lies in buffer_ or owned_ (no copy).
  void store(std::string_view upperName, std::string_view value);
  // Stores a copy of a value held elsewhere.
  void storeCopy(std::string name, std::string_view value);
  void clearFields();
  void removeIgnoringCase(std::string_view name);
  void expandHsString();

  std::shared_ptr<const std::string> buffer_;  // the answer parsed last
  std::deque<std::string> owned_;               // values that are not in buffer_
  Fields dictvalue_;
};
