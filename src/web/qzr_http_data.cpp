/*
 * Supplies the values a web page may ask for and fills them into its requests. A name is resolved
 * first by the application's hook, then by built-in and stored local values, and, for
 * placeholders, last by the page map. Replacing copies a page's entries into a request with
 * placeholders filled, then runs the file-data, signature and final hooks in that order, each
 * seeing the result of the one before. The static operations use the shared instance only if it
 * already exists, so it must be created first for hooks and stored values to take part. One lock
 * guards both stores.
 */
#include "web/qzr_http_data.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "comm/comm_log.h"
#include "comm/qzr_comm_services.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_keychain.h"
#include "core/qzr_ns_location.h"
#include "core/qzr_utility.h"
#include "core/qzr_web_data_target.h"
#include "framework/qzr_msg_host.h"
#include "platform/sys/format.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/ui/device.h"

namespace {

// Names reserved for the request machinery. isHttpUseAddKey matches them in any letter case, and
// they are neither stored as values nor copied from a page's dictionary.
constexpr std::array<std::string_view, 5> kHttpDataControlKeys = {
    "QZRREQUESTPARAM", "QZRREQUESTURL", "QZRREQUESTCRC", "qzrIphoneReSend", "qzrsecret"};

sys::SharedInstance<qzrHTTPData>& sharedHttpData() {
  // A function-local static is built on first use, so it is ready even when called during the
  // start-up of other static objects.
  static sys::SharedInstance<qzrHTTPData> shared("qzrHTTPData");
  return shared;
}

// Lines of the detail bit (8) and other bits; secret values never reach them.
void httpDataLog(int bit, std::string_view text) {
  // Written only if the bit is switched on in the mask, and the text is redacted on the way.
  if (qzrLogMask() & bit) qzrWriteLog(qzrRedactLogText(text), qzrLogMask() & bit);
}

// A dictionary entry as text: a text as it is, a number as its decimal text; nothing for
// other kinds.
std::optional<std::string> httpDataEntryText(const sys::Value& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  // %g drops trailing zeros, so 2.0 is sent as "2" and 0.50 as "0.5".
  if (value.is_number_float()) return sys::sprintf("%g", value.get<double>());
  if (value.is_boolean()) return std::string(value.get<bool>() ? "1" : "0");
  return std::nullopt;
}

// The answer of a hook as text: nothing for an absent hook or a nil answer.
std::optional<std::string> httpDataHookText(const std::optional<sys::Param>& answer) {
  if (!answer || !answer->isText()) return std::nullopt;
  return answer->asText();
}

bool httpDataNameIs(std::string_view name, std::string_view expected) {
  return sys::equalsIgnoreCase(name, expected);
}

// Every place where `token` stands in `text`, compared ignoring ASCII case, without overlaps
// (Knuth-Morris-Pratt, so a long token in a long text stays linear).
char16_t httpDataFoldUnit(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Returns start positions in ascending order, which httpDataReplaceAt relies on. An empty token,
// or one longer than the text, is found nowhere.
std::vector<std::size_t> httpDataFindAllFolded(const std::u16string& text, const std::u16string& token) {
  std::vector<std::size_t> found;
  const std::size_t m = token.size();
  if (m == 0 || m > text.size()) return found;
  // border[i] is the length of the longest proper prefix of the token that also ends at i, so
  // after a mismatch the scan falls back to it without rereading text. For "aab" it is 0, 1, 0. In
  // "aAab" the third letter misses "b", k drops from 2 to 1 and grows to 2 again, and the match is
  // recorded at 1.
  std::vector<std::size_t> border(m, 0);
  for (std::size_t i = 1, k = 0; i < m; ++i) {
    while (k > 0 && httpDataFoldUnit(token[i]) != httpDataFoldUnit(token[k])) k = border[k - 1];
    if (httpDataFoldUnit(token[i]) == httpDataFoldUnit(token[k])) ++k;
    border[i] = k;
  }
  for (std::size_t i = 0, k = 0; i < text.size(); ++i) {
    while (k > 0 && httpDataFoldUnit(text[i]) != httpDataFoldUnit(token[k])) k = border[k - 1];
    if (httpDataFoldUnit(text[i]) == httpDataFoldUnit(token[k])) ++k;
    if (k == m) {
      found.push_back(i + 1 - m);
      k = 0;  // occurrences do not overlap
    }
  }
  return found;
}

// Copies the text once, putting value in place of tokenSize units at each position. The positions
// must be ascending and must not overlap, otherwise at - from would wrap around.
std::u16string httpDataReplaceAt(const std::u16string& text, const std::vector<std::size_t>& places,
                                 std::size_t tokenSize, const std::u16string& value) {
  std::u16string out;
  std::size_t from = 0;
  for (std::size_t at : places) {
    out.append(text, from, at - from);
    out += value;
    from = at + tokenSize;
  }
  out.append(text, from, std::u16string::npos);
  return out;
}

// UTF-8 bytes of UTF-16 text, without making it.
std::size_t httpDataUtf8Size(const std::u16string& text) {
  // A surrogate pair is one character of 4 bytes, and the second half is skipped. A lone surrogate
  // is counted as 3 bytes like the other units from 0x800 up.
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80) bytes += 1;
    else if (c < 0x800) bytes += 2;
    else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      bytes += 4;
      ++i;
    } else bytes += 3;
  }
  return bytes;
}

// Sets a hook's entry, replacing the entry of that name in any letter case, so the request
// never carries the page's value beside the hook's.
void httpDataPut(sys::Value& dest, const std::string& key, const sys::Value& value) {
  // A null keeps the entry that is already there instead of removing it.
  if (value.is_null()) return;
  removeQzrObjectForKey(dest, key);
  setQzrValue(dest, key, value);
}

// Merges a hook's dictionary answer into the request, entry by entry (nil values ignored).
void httpDataMergeAnswer(sys::Value& dest, const sys::Value& answer) {
  if (!answer.is_object()) return;
  for (auto it = answer.begin(); it != answer.end(); ++it) httpDataPut(dest, it.key(), it.value());
}

}  // namespace

// ---- shared instance

std::shared_ptr<qzrHTTPData> qzrHTTPData::getShareInstance() {
  auto& shared = sharedHttpData();
  // Only the call that finds no instance goes on to create one and register it as the hook target;
  // later calls return here.
  if (auto instance = shared.peek()) return instance;
  std::shared_ptr<qzrHTTPData> instance = shared.get();
  // The lower layers offer their hooks to this object once it exists.
  qzrSetWebDataHookTarget(instance);
  return instance;
}

void qzrHTTPData::freeShareInstance() { sharedHttpData().free(); }

std::shared_ptr<qzrHTTPData> qzrHTTPData::existingShareInstance() { return sharedHttpData().peek(); }

// ---- local values

std::optional<std::string> qzrHTTPData::getlocalValue(std::string_view name) {
  // The built-in names are answered before the store is looked at, so a value saved under one of
  // them with setlocalValue is not returned here.
  if (httpDataNameIs(name, "devicemodel")) return ui::Device::current().model() + qzrDeviceFacts().systemVersion;
  if (httpDataNameIs(name, "maxcount")) return std::string("20");
  if (httpDataNameIs(name, "mobilecode")) {
    auto item = qzrKeyChain::load(qzrKeyChainMobileCodeName());
    if (item && item->is_string()) return item->get<std::string>();
    return std::nullopt;
  }
  if (httpDataNameIs(name, "qzrudid")) return qzrDeviceFacts().identifier;
  if (httpDataNameIs(name, "webserverport")) return sys::sprintf("%d", qzrmsg::localServerPort());
  if (httpDataNameIs(name, "qzrgpsx") || httpDataNameIs(name, "qzrgpsy")) {
    auto location = qzrNSLocation::getShareClass();
    // Without a position the answer is an empty text, not nothing. It therefore counts as found,
    // and a placeholder for it is replaced by an empty text instead of staying in the request.
    if (!location->bGetOk()) return std::string();
    return httpDataNameIs(name, "qzrgpsx") ? location->strGpsX() : location->strGpsY();
  }
  // The lock covers only the stored values; the device, key chain and location lookups above run
  // without it.
  std::lock_guard lock(lock_);
  if (!httplocalvalue_) return std::nullopt;
  const sys::Value* value = qzrValueForKey(*httplocalvalue_, name);
  if (!value) return std::nullopt;
  return httpDataEntryText(*value);
}

void qzrHTTPData::setlocalValue(std::string_view name, std::string value) {
  // An empty name or a reserved one is ignored without a sign to the caller.
  if (name.empty() || isHttpUseAddKey(name)) return;
  std::lock_guard lock(lock_);
  if (!httplocalvalue_) httplocalvalue_ = sys::Value::object();
  (*httplocalvalue_)[std::string(name)] = std::move(value);
}

// ---- page map

std::optional<std::string> qzrHTTPData::getmapValue(std::string_view name) {
  std::lock_guard lock(lock_);
  const sys::Value* value = qzrValueForKey(httpmapvalue_, name);
  if (!value) return std::nullopt;
  return httpDataEntryText(*value);
}

void qzrHTTPData::setMapValue(const sys::Value& dict) {
  if (!dict.is_object()) return;
  std::lock_guard lock(lock_);
  for (auto it = dict.begin(); it != dict.end(); ++it) {
    if (isHttpUseAddKey(it.key())) continue;
    // Names are stored in upper case, so "Page" and "PAGE" share one entry and the later one wins.
    // A null, a list or a nested dictionary has no text form and leaves an earlier value in place.
    if (auto text = httpDataEntryText(it.value())) httpmapvalue_[sys::toUpper(it.key())] = std::move(*text);
  }
}

sys::Value qzrHTTPData::getMapValue() {
  std::lock_guard lock(lock_);
  return httpmapvalue_;
}

// ---- class operations

bool qzrHTTPData::isHttpUseAddKey(std::string_view key) {
  for (std::string_view control : kHttpDataControlKeys) {
    if (sys::equalsIgnoreCase(key, control)) return true;
  }
  return false;
}

std::shared_ptr<qzrJYLoginInfo> qzrHTTPData::httpLoginInfo(int64_t tokenType) {
  // Does not create the instance: without one there is no hook to ask, and the caller goes on with
  // no session.
  auto instance = existingShareInstance();
  if (!instance) return nullptr;
  auto answer = qzrperformSelector(*instance, "getHTTPJYLoginInfo:", sys::Param(tokenType));
  return answer ? answer->asObject<qzrJYLoginInfo>() : nullptr;
}

std::optional<std::string> qzrHTTPData::localValueExten(std::string_view name,
                                                        const std::shared_ptr<qzrJYLoginInfo>& session) {
  auto instance = existingShareInstance();
  if (!instance) return std::nullopt;
  // A missing session is passed as an empty parameter, so the hook is still asked and can answer
  // names that need no login.
  sys::Param sessionParam = session ? sys::Param(session) : sys::Param();
  return httpDataHookText(
      qzrperformSelector(*instance, "getlocalValueExten:withJyLoginInfo:", sys::Param(name), sessionParam));
}

// Answers the page's question about each name in source: the value found, or else the page's own
// entry unchanged, goes into dest. Entries are added to what dest already holds, which lets a
// route call this for the query and then the body. The result tells whether at least one value was
// found.
bool qzrHTTPData::getlocalValue(sys::Value& dest, const sys::Value& source, int64_t tokenType) {
  if (!source.is_object()) return false;
  if (!dest.is_object()) dest = sys::Value::object();
  // Nothing to fill (a GET's empty body): the session, which reads a file when no one is
  // logged in, is not looked up.
  if (source.empty()) return false;
  auto instance = existingShareInstance();
  const auto session = httpLoginInfo(tokenType);
  const bool detail = (qzrLogMask() & kQzrLogDetails) != 0;
  bool found = false;
  for (auto it = source.begin(); it != source.end(); ++it) {
    const std::string& key = it.key();
    if (isHttpUseAddKey(key)) continue;
    if (detail) httpDataLog(kQzrLogDetails, sys::sprintf("遍历KEY的值: %s", key));
    std::optional<std::string> value;
    // A trade password is only ever put into a request for a server link.
    if (!httpDataNameIs(key, "password")) {
      // The hook is asked first, so the application can override a built-in or stored value. For a
      // password neither is asked, and the page gets back what it sent.
      value = localValueExten(key, session);
      if (!value && instance) value = instance->getlocalValue(key);
    }
    if (value) {
      setValueForUpperKey(dest, key, *value);
      found = true;
    } else {
      setValueForUpperKey(dest, key, it.value());
    }
  }
  return found;
}

// Replaces "($name)" in text. With x known as 7, "a=($X)&b=($x)" becomes "a=7&b=7": the token
// found at 2 also matches at 9 in another letter case, so both are filled in one step. Returns
// true once a complete placeholder was met, even if no value was found for it.
bool qzrHTTPData::fillPlaceholders(std::string& text, const std::shared_ptr<qzrJYLoginInfo>& session) {
  static const std::u16string kOpen = u"($";
  auto instance = existingShareInstance();
  std::u16string t = sys::toUtf16(text);
  bool met = false;
  int filled = 0;
  std::size_t at = t.find(kOpen);
  while (at != std::u16string::npos && !t.empty()) {
    // An inserted value can bring placeholders of its own, so the text could keep growing. This
    // limit and the count below make sure the loop ends.
    if (httpDataUtf8Size(t) > kQzrPlaceholderTextLimit) {
      httpDataLog(kQzrLogErrors, sys::sprintf("placeholder scan ended: the text passes %d bytes",
                                              static_cast<int>(kQzrPlaceholderTextLimit)));
      break;
    }
    const std::size_t close = t.find(u')', at);
    // An opening without a closing bracket ends the scan, and the rest stays as written.
    if (close == std::u16string::npos) break;
    met = true;
    const std::u16string token = t.substr(at, close - at + 1);
    const std::string name = sys::fromUtf16(t.substr(at + 2, close - at - 2));
    std::optional<std::string> value = localValueExten(name, session);
    if (!value && instance) value = instance->getlocalValue(name);
    if (!value && instance) value = instance->getmapValue(name);
    // An unknown name leaves its placeholder in the text and the scan moves on; an empty value is
    // a value and removes it.
    if (value) {
      const std::u16string replacement = sys::toUtf16(*value);
      const auto places = httpDataFindAllFolded(t, token);
      // Works out the new size before building the text. In the example above it is 13 - 2*4 + 2*1
      // = 7 bytes. The subtraction cannot go below zero, because the places found do not overlap.
      const std::size_t grown =
          httpDataUtf8Size(t) - places.size() * httpDataUtf8Size(token) + places.size() * httpDataUtf8Size(replacement);
      // Stops before this replacement, but those made earlier are kept and written back below.
      if (grown > kQzrPlaceholderTextLimit) {
        httpDataLog(kQzrLogErrors, sys::sprintf("placeholder scan ended: ($%s) would pass %d bytes", name,
                                                static_cast<int>(kQzrPlaceholderTextLimit)));
        break;
      }
      t = httpDataReplaceAt(t, places, token.size(), replacement);
    }
    // Counts each placeholder handled, including those without a value.
    if (++filled >= kQzrPlaceholderScanLimit) {
      httpDataLog(kQzrLogErrors, sys::sprintf("placeholder scan ended after %d placeholders", filled));
      break;
    }
    // The next search starts where the ")" stood before the replacement.
    if (close >= t.size()) break;
    at = t.find(kOpen, close);
  }
  if (met) text = sys::fromUtf16(t);
  return met;
}

// Copies the entries of source into dest as texts, with placeholders filled. The ajax route calls
// it for the query and then for the body on the same dest, so the second call sees the first one's
// entries. An empty source returns at once and runs no hook.
bool qzrHTTPData::replaceValue(sys::Value& dest, const sys::Value& source, int64_t tokenType) {
  if (!source.is_object() || source.empty()) return false;
  if (!dest.is_object()) dest = sys::Value::object();
  auto instance = existingShareInstance();
  const auto session = httpLoginInfo(tokenType);
  bool filter = true;
  if (instance) {
    const sys::Value* action = qzrObjectForKey(source, "action");
    sys::Param actionParam = action ? sys::Param(httpDataEntryText(*action).value_or(std::string())) : sys::Param();
    auto answer = qzrperformSelector(*instance, "isNeedFilterAction:", actionParam);
    if (answer && !answer->isNone()) filter = false;
  }
  bool met = false;
  bool wantSignature = false;
  bool wantFileData = false;
  for (auto it = source.begin(); it != source.end(); ++it) {
    const std::string& key = it.key();
    if (isHttpUseAddKey(key)) continue;
    // Noted before the filter is asked, so a filtered key can still start its hook below.
    if (httpDataNameIs(key, "signature")) wantSignature = true;
    if (httpDataNameIs(key, "qzrfiledata")) wantFileData = true;
    if (filter && instance) {
      auto answer = qzrperformSelector(*instance, "isHttpFilterKey:", sys::Param(key));
      if (answer && answer->asInt() != 0) continue;
    }
    const sys::Value* entry = qzrObjectForKey(source, key);
    if (!entry) continue;
    std::optional<std::string> value = httpDataEntryText(*entry);
    // Entries without a text form and empty texts are left out, and an entry of that name already
    // in dest stays.
    if (!value || value->empty()) continue;
    if (fillPlaceholders(*value, session)) met = true;
    setQzrValue(dest, key, *value);
  }
  if (instance && wantFileData && qzrObjectForKey(dest, "qzrfiledata")) {
    // The hook gets a copy of the request, so its changes to that copy are lost; only its answer
    // counts. A text replaces the qzrfiledata entry, a dictionary is merged into the request.
    auto shared = std::make_shared<sys::Value>(dest);
    auto answer = qzrperformSelector(*instance, "qzrDealFileData:", sys::Param(shared));
    if (answer && answer->isText()) {
      httpDataPut(dest, "qzrfiledata", sys::Value(answer->asText()));
    } else if (answer && answer->isDictionary()) {
      httpDataMergeAnswer(dest, *answer->asValue());
    }
  }
  if (instance && wantSignature) {
    const bool detail = (qzrLogMask() & kQzrLogDetails) != 0;
    if (detail) httpDataLog(kQzrLogDetails, "*************需要签名，调用上层签名函数*****************");
    // Taken from dest, after placeholders and file data have been dealt with, so the text handed
    // over for signing is the one the request carries at this point. Without an original entry no
    // signature is asked for.
    const sys::Value* original = qzrObjectForKey(dest, "original");
    if (original) {
      auto answer = qzrperformSelector(*instance, "qzrSignatureData:",
                                       sys::Param(httpDataEntryText(*original).value_or(std::string())));
      if (answer && answer->isText()) {
        httpDataPut(dest, "signature", sys::Value(answer->asText()));
      } else if (answer && answer->isDictionary()) {
        httpDataMergeAnswer(dest, *answer->asValue());
      }
    } else if (detail) {
      httpDataLog(kQzrLogDetails, "*******************原文数据为空，不调用签名***********************");
    }
  }
  // Runs last, so the hook sees the signature and can still change everything. When query and body
  // both have entries it runs once after each.
  if (instance && sys::Hooks::responds(*instance, "qzrReplaceData:")) {
    // The hook edits the finished request in place: lend it as a shared dictionary.
    auto shared = std::make_shared<sys::Value>(std::move(dest));
    qzrperformSelector(*instance, "qzrReplaceData:", sys::Param(shared));
    dest = std::move(*shared);
  }
  return met;
}
