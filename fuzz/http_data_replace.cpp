// Fuzzes the web-data object's request building: a random page dictionary and a random table
// of named values (which may hold placeholders themselves, its own among them) go through
// replaceValue, the /reqlocal fill and the page map. Every filled value stays within the scan
// bound (or is left as it came when it was larger already), no control key gets through, and
// the page map holds upper-cased keys only.
//
// Input: lines "name=value"; the lines before the first empty line are the named values the
// hook answers, the rest the page's parameters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/sys/home.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "web/qzr_http_data.h"

namespace {

std::map<std::string, std::string>& namedValues() {
  static std::map<std::string, std::string> values;
  return values;
}

void setUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  // A home of its own for the web data's files, removed when the run ends.
  static std::string folder = (std::filesystem::temp_directory_path() / "qzr-fuzz-http-data-XXXXXX").string();
  if (!::mkdtemp(folder.data())) std::abort();
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
  sys::Home::setRoot(folder);
  qzrHTTPData::getShareInstance();
  sys::Hooks::add("qzrHTTPData", "getlocalValueExten:withJyLoginInfo:",
                  [](sys::Object&, const sys::Param& name, const sys::Param&) -> sys::Param {
                    if (sys::equalsIgnoreCase(name.asText(), "self")) return sys::Param("<($self)($SELF)>");
                    auto it = namedValues().find(name.asText());
                    return it == namedValues().end() ? sys::Param() : sys::Param(it->second);
                  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  setUpOnce();
  // A fresh object per input, so the page map does not grow across inputs.
  qzrHTTPData::freeShareInstance();
  auto shared = qzrHTTPData::getShareInstance();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  namedValues().clear();
  sys::Value page = sys::Value::object();
  bool inPage = false;
  for (const std::string& line : sys::split(text, "\n")) {
    if (line.empty()) {
      inPage = true;
      continue;
    }
    const std::size_t eq = line.find('=');
    const std::string key = line.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    if (inPage) page[key] = value;
    else namedValues()[key] = value;
  }

  sys::Value request = sys::Value::object();
  qzrHTTPData::replaceValue(request, page, 0);
  for (auto it = request.begin(); it != request.end(); ++it) {
    if (qzrHTTPData::isHttpUseAddKey(it.key()) || !it->is_string()) std::abort();
    const sys::Value* given = page.contains(it.key()) ? &page[it.key()] : nullptr;
    if (!given) std::abort();
    const std::size_t before = given->get<std::string>().size();
    const std::size_t after = it->get<std::string>().size();
    if (after > kQzrPlaceholderTextLimit && after != before) std::abort();
  }

  sys::Value local = sys::Value::object();
  qzrHTTPData::getlocalValue(local, page, 0);
  for (auto it = local.begin(); it != local.end(); ++it) {
    if (qzrHTTPData::isHttpUseAddKey(it.key()) || it.key() != sys::toUpper(it.key())) std::abort();
  }

  shared->setMapValue(page);
  const sys::Value map = shared->getMapValue();
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (qzrHTTPData::isHttpUseAddKey(it.key()) || it.key() != sys::toUpper(it.key())) std::abort();
  }
  return 0;
}
