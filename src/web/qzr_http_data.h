// qzrHTTPData: the one shared web-data object. It answers the values only the application
// knows by name (local values), keeps the page map that web pages write and read back, and
// fills "($name)" placeholders in a page's request parameters before the request goes out on
// a server link. The application's hooks (getHTTPJYLoginInfo:, isHttpFilterKey:,
// getlocalValueExten:withJyLoginInfo:, setlocalValueExten: and the optional ones nobody
// implements) are asked by name on the shared instance, so its class name is "qzrHTTPData"
// and the navigation's hooks registered on that name answer on it too.
//
// Threads: the loopback server's connection queue and the main thread both call in. The page
// map and the extra local values are guarded by the object's lock; the shared instance is
// made once, thread-safely.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/object.h"
#include "platform/sys/value.h"

class qzrJYLoginInfo;

// A value's placeholder scan ends after this many placeholders or once the text grows past
// this many bytes, so a value that answers its own placeholder cannot run it for ever.
inline constexpr int kQzrPlaceholderScanLimit = 32;
inline constexpr std::size_t kQzrPlaceholderTextLimit = 64 * 1024;

class qzrHTTPData : public sys::Object {
public:
  std::string className() const override { return "qzrHTTPData"; }

  // The shared instance, made on first use (and then offered as the web-data hook target of
  // the lower layers). freeShareInstance forgets it; the next use makes a new one.
  static std::shared_ptr<qzrHTTPData> getShareInstance();
  static void freeShareInstance();
  // The shared instance as it is: nullptr when none has been made.
  static std::shared_ptr<qzrHTTPData> existingShareInstance();

  // ---- local values
  // The base local values ("devicemodel", "maxcount", "mobilecode", "qzrudid",
  // "webserverport", "qzrgpsx", "qzrgpsy"; names ignoring case), else the extra local value
  // of that name; nothing when none answers.
  std::optional<std::string> getlocalValue(std::string_view name);
  // Stores an extra local value (a control key is not stored).
  void setlocalValue(std::string_view name, std::string value);

  // ---- page map
  // The page-map value under the key, else under a key equal to it ignoring case.
  std::optional<std::string> getmapValue(std::string_view name);
  // Copies each text (or number, as its text) entry of a dictionary whose key is not a
  // control key into the page map under the upper-cased key; nulls are ignored.
  void setMapValue(const sys::Value& dict);
  // A copy of the page map (keys upper-cased, values texts).
  sys::Value getMapValue();

  // ---- class operations
  // YES for a control key of the loopback server: "QZRREQUESTPARAM", "QZRREQUESTURL",
  // "QZRREQUESTCRC", "qzrIphoneReSend" and the server's secret "qzrsecret" (ignoring case).
  static bool isHttpUseAddKey(std::string_view key);

  // The /reqlocal and /reqsignature fill: for each key of `source` but the control keys,
  // the hook's value (getlocalValueExten:withJyLoginInfo:) or the base local value, stored
  // in `dest` under the upper-cased key; when neither answers, the source's own value.
  // "password" is never answered here. YES when at least one local value was found.
  static bool getlocalValue(sys::Value& dest, const sys::Value& source, int64_t tokenType);

  // Builds a server request from a page's parameters: control keys and (unless the
  // isNeedFilterAction: hook turns filtering off) the keys isHttpFilterKey: names are
  // dropped, empty values too; placeholders "($name)" are filled from the hook, the base
  // local values and the page map; then the file-data and signature hooks, and
  // qzrReplaceData: last. Keys are stored as given. YES when a placeholder was met.
  static bool replaceValue(sys::Value& dest, const sys::Value& source, int64_t tokenType);

  // The session the hook getHTTPJYLoginInfo: answers for a token type; nullptr without the
  // hook or the shared instance.
  static std::shared_ptr<qzrJYLoginInfo> httpLoginInfo(int64_t tokenType);
  // The value of one name for a request: getlocalValueExten:withJyLoginInfo: (name, session).
  static std::optional<std::string> localValueExten(std::string_view name,
                                                   const std::shared_ptr<qzrJYLoginInfo>& session);

  // Fills the placeholders of one value (the scan of replaceValue). YES when one was met.
  static bool fillPlaceholders(std::string& text, const std::shared_ptr<qzrJYLoginInfo>& session);

private:
  std::mutex lock_;
  sys::Value httpmapvalue_ = sys::Value::object();
  std::optional<sys::Value> httplocalvalue_;  // made on the first setlocalValue
};
