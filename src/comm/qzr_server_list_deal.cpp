/*
 * Keeps the addresses and ports that links connect to, picks the next address when a link fails,
 * and carries the lists over from one run to the next. On first use the shared object loads its
 * file, fills it up from the configuration and saves once. The setters and the fail-over change
 * memory only; the file follows when the groups are rebuilt, when the object is released or when a
 * caller asks for a save. A save compares contents and file stamp with the last known ones before
 * it writes, directly or on the background queue. No state is locked, so work from other threads
 * comes back through the main loop.
 */
#include "comm/qzr_server_list_deal.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "comm/comm_log.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "platform/sys/app_info.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/plist.h"
#include "platform/sys/random.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/user_defaults.h"
#include "platform/sys/value_text.h"

namespace {

constexpr const char* kListFile = "ipDkDataEx.plist";

// Made by initShareClass: clears everything, observes the failure notification and runs
// SystemDefault.
sys::SharedInstance<QZRServerListDeal>& sharedList() {
  static sys::SharedInstance<QZRServerListDeal> list("QZRServerListDeal", [] {
    auto made = std::make_shared<QZRServerListDeal>();
    // init() takes a weak reference to the object through shared_from_this(), which works only
    // once a shared_ptr owns it; that is why this is not done in the constructor.
    made->init();
    return made;
  });
  return list;
}

bool contains(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

void appendIfMissing(std::vector<std::string>& list, std::string_view text) {
  if (!contains(list, text)) list.emplace_back(text);
}

bool eraseText(std::vector<std::string>& list, std::string_view text) {
  const auto it = std::find(list.begin(), list.end(), text);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// Tolerates a damaged or hand-edited file: a value that is no array gives an empty list, and items
// that are not text are dropped.
std::vector<std::string> textArray(const sys::Value& value) {
  std::vector<std::string> out;
  if (!value.is_array()) return out;
  for (const auto& item : value) {
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}

sys::Value valueArray(const std::vector<std::string>& list) {
  sys::Value out = sys::Value::array();
  for (const auto& item : list) out.push_back(item);
  return out;
}

// Group keys in group order: "SERVER_<i>" by their index, anything else after them.
std::vector<std::string> groupKeys(const sys::Value& groups) {
  std::vector<std::string> keys;
  if (!groups.is_object()) return keys;
  for (const auto& [key, value] : groups.items()) keys.push_back(key);
  // Answers the number after "SERVER_", or -1 for a key without that prefix.
  const auto index = [](const std::string& key) -> long long {
    constexpr std::string_view prefix = "SERVER_";
    if (key.compare(0, prefix.size(), prefix) != 0) return -1;
    return sys::longLongValue(std::string_view(key).substr(prefix.size()));
  };
  // Compares the numbers, since as text "SERVER_10" would come before "SERVER_2". If just one key
  // has an index, that key goes first; keys without one compare equal at -1 and keep their order.
  std::stable_sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) {
    const long long ia = index(a), ib = index(b);
    if ((ia < 0) != (ib < 0)) return ia >= 0;
    return ia < ib;
  });
  return keys;
}

}  // namespace

std::shared_ptr<QZRServerListDeal> QZRServerListDeal::getShareClass() { return sharedList().get(); }

void QZRServerListDeal::initShareClass() { sharedList().get(); }

void QZRServerListDeal::freeShareClass() {
  // take() empties the shared slot first; the local reference keeps the object alive until its
  // last save has been asked for.
  if (auto list = sharedList().take()) list->SaveAndLoadServerList(true);
}

std::shared_ptr<QZRServerListDeal> QZRServerListDeal::existingShareClass() { return sharedList().peek(); }

QZRServerListDeal::QZRServerListDeal() : ayLocList_(sys::Value::object()), ayList_(sys::Value::object()) {}

void QZRServerListDeal::init() {
  // The observer holds a weak reference, so neither it nor a post still waiting in the main loop
  // keeps a released object alive.
  std::weak_ptr<QZRServerListDeal> weak = std::static_pointer_cast<QZRServerListDeal>(shared_from_this());
  failureObserver_ = sys::NotificationCenter::shared().addObserver(
      kQzrNotifiOnGetServerAddPort, [weak](const sys::Notification& notification) {
        // Whoever posts, the lists are only touched on the main loop.
        sys::MainLoop::shared().post([weak, notification] {
          if (auto self = weak.lock()) self->onChangeHostPort(notification);
        });
      });
  // Runs after the observer is in place, so a failure reported from here on is heard.
  SystemDefault();
}

// ---- addresses and ports ----

std::string* QZRServerListDeal::addressOf(int32_t linkType) {
  // The types are matched as whole values, not tested bit by bit: a combination such as 3 (trade
  // and margin) gives nullptr. For kAllLinks the trade address marks the position in the list.
  switch (linkType) {
    case 0:
    case kQuotes: return &strHQAdd_;
    case kTrade:
    case kAllLinks: return &strJYAdd_;
    case kMargin: return &strRZAdd_;
    case kBalancing: return &strJHAdd_;
    case kInfo: return &strZXAdd_;
    case kAccountOpening: return &strKHAdd_;
    default: return nullptr;
  }
}

void QZRServerListDeal::setAddressOfType(int32_t linkType, std::string_view address) {
  switch (linkType) {
    case 0:
    case kQuotes: SetHQAddress(address); break;
    case kTrade: SetJYAddress(address); break;
    case kMargin: SetRZAddress(address); break;
    case kBalancing: SetJHAddress(address); break;
    case kInfo: SetZXAddress(address); break;
    case kAccountOpening: SetKHAddress(address); break;
    // Covers the five links that share the common list; the balancing address stays as it is.
    case kAllLinks: SetAllAddress(address); break;
    default: break;
  }
}

std::string QZRServerListDeal::GetJYAddress() {
  // An empty address is drawn at random from the common list, which spreads clients over the
  // servers; once set, it stays until something changes it.
  if (strJYAdd_.empty()) GetNextAddress(kTrade, true);
  return strJYAdd_;
}

std::string QZRServerListDeal::GetRZAddress() {
  if (strRZAdd_.empty()) GetNextAddress(kMargin, true);
  return strRZAdd_;
}

std::string QZRServerListDeal::GetZXAddress() {
  if (strZXAdd_.empty()) GetNextAddress(kInfo, true);
  return strZXAdd_;
}

std::string QZRServerListDeal::GetKHAddress() {
  if (strKHAdd_.empty()) GetNextAddress(kAccountOpening, true);
  return strKHAdd_;
}

std::string QZRServerListDeal::GetHQAddress() {
  // Quotes draws an address only when the trade address is missing too. With a trade address set
  // and no quotes address, the answer is empty text.
  if (strHQAdd_.empty() && strJYAdd_.empty()) GetNextAddress(0, true);
  return strHQAdd_;
}

std::string QZRServerListDeal::GetJHAddress() {
  // Not random: with no current address GetNextAddress starts at index 0, so the first balancing
  // server is taken.
  if (strJHAdd_.empty()) GetNextAddress(kBalancing, false);
  return strJHAdd_;
}

// A port below 1 counts as not set and reads as 7778.
int32_t QZRServerListDeal::GetJyPort() const { return nJYPort_ < 1 ? kDefaultPort : nJYPort_; }
int32_t QZRServerListDeal::GetRZPort() const { return nRZPort_ < 1 ? kDefaultPort : nRZPort_; }
int32_t QZRServerListDeal::GetKHPort() const { return nKHPort_ < 1 ? kDefaultPort : nKHPort_; }

int32_t QZRServerListDeal::GetHQPort() const {
  // 8001 is not used as a port of its own for quotes: the trade port takes its place, here and in
  // SetHQPort.
  if (nHQPort_ == 8001) return nJYPort_;
  return nHQPort_ < 1 ? kDefaultPort : nHQPort_;
}

// Information and balancing fall back to the trade port, which in turn falls back to 7778.
int32_t QZRServerListDeal::GetZXPort() const { return nZXPort_ > 0 ? nZXPort_ : GetJyPort(); }
int32_t QZRServerListDeal::GetJHPort() const { return nJHPort_ > 0 ? nJHPort_ : GetJyPort(); }

namespace {

// Empty text is ignored, so a setter cannot clear an address. A new address also joins the list,
// which keeps the current address among those GetNextAddress steps through.
void storeAddress(std::string& field, std::vector<std::string>& list, std::string_view address) {
  if (address.empty()) return;
  field = std::string(address);
  appendIfMissing(list, address);
}

// Ports are listed as decimal text, the form they also have in the file; the callers have already
// replaced values below 1.
void storePort(int32_t& field, std::vector<std::string>& list, int32_t port) {
  field = port;
  appendIfMissing(list, std::to_string(port));
}

}  // namespace

void QZRServerListDeal::SetJYAddress(std::string_view a) { storeAddress(strJYAdd_, ayAddList_, a); }
void QZRServerListDeal::SetHQAddress(std::string_view a) { storeAddress(strHQAdd_, ayAddList_, a); }
void QZRServerListDeal::SetRZAddress(std::string_view a) { storeAddress(strRZAdd_, ayAddList_, a); }
void QZRServerListDeal::SetZXAddress(std::string_view a) { storeAddress(strZXAdd_, ayAddList_, a); }
void QZRServerListDeal::SetKHAddress(std::string_view a) { storeAddress(strKHAdd_, ayAddList_, a); }
// The balancing address goes into its own list, so GetNextAddress does not hand it to the other
// links.
void QZRServerListDeal::SetJHAddress(std::string_view a) { storeAddress(strJHAdd_, ayJHAddList_, a); }

void QZRServerListDeal::SetJYPort(int32_t port) { storePort(nJYPort_, ayPortList_, port < 1 ? kDefaultPort : port); }
void QZRServerListDeal::SetRZPort(int32_t port) { storePort(nRZPort_, ayPortList_, port < 1 ? kDefaultPort : port); }
void QZRServerListDeal::SetKHPort(int32_t port) { storePort(nKHPort_, ayPortList_, port < 1 ? kDefaultPort : port); }

void QZRServerListDeal::SetHQPort(int32_t port) {
  // Reads the trade port as it is now, so a caller that sets both must set the trade port first,
  // as SetAllPort does.
  if (port == 8001) port = nJYPort_;
  storePort(nHQPort_, ayPortList_, port < 1 ? kDefaultPort : port);
}

void QZRServerListDeal::SetZXPort(int32_t port) { storePort(nZXPort_, ayPortList_, port < 1 ? GetJyPort() : port); }

void QZRServerListDeal::SetAllAddress(std::string_view address) {
  SetJYAddress(address);
  SetHQAddress(address);
  SetRZAddress(address);
  SetZXAddress(address);
  SetKHAddress(address);
}

void QZRServerListDeal::SetAllPort(int32_t port) {
  SetJYPort(port);
  SetHQPort(port);
  SetRZPort(port);
  SetZXPort(port);
  SetKHPort(port);
}

void QZRServerListDeal::AddAddress(std::string_view address) {
  if (address.empty()) return;
  appendIfMissing(ayAddList_, address);
  // The user's list outlives a rebuild: SetServerList_LocList clears the common list and then adds
  // these addresses again.
  appendIfMissing(ayUserAddList_, address);
}

bool QZRServerListDeal::RemoveAddress(std::string_view address) {
  if (address.empty()) return false;
  // Both answers are taken before the address is erased, because they decide below which links
  // need a new one.
  const bool isTrade = address == strJYAdd_;
  const bool isQuotes = address == strHQAdd_;
  // With the force flag set, an address in use by trade or quotes is pinned and cannot be removed.
  if (bForce_ && (isTrade || isQuotes)) return false;
  if (!eraseText(ayAddList_, address)) return false;
  eraseText(ayUserAddList_, address);
  // The address is already off the list, so the draw cannot pick it again. If trade and quotes
  // shared it, one draw moves all five common links to the same server; otherwise just the link
  // that used it moves.
  if (isTrade && isQuotes) GetNextAddress(kAllLinks, true);
  else if (isQuotes) GetNextAddress(0, true);
  else if (isTrade) GetNextAddress(kTrade, true);
  return true;
}

void QZRServerListDeal::AddPort(int32_t port) {
  if (port < 1) return;
  const std::string text = std::to_string(port);
  appendIfMissing(ayPortList_, text);
  appendIfMissing(ayUserPortList_, text);
}

bool QZRServerListDeal::RemovePort(int32_t port) {
  if (port < 1) return false;
  // Only the quotes and trade ports are guarded; a port used by another link can be taken off the
  // list.
  if (port == nHQPort_ || port == nJYPort_) {
    qzrCommLog(kQzrLogDetails, "该端口在使用中!");
    return false;
  }
  const std::string text = std::to_string(port);
  if (!eraseText(ayPortList_, text)) return false;
  eraseText(ayUserPortList_, text);
  return true;
}

// Picks an index and takes it modulo the list size, so stepping wraps round. With 3 addresses and
// the current one at index 2, start is 3 and 3 % 3 = 0 gives the first again. A list of one
// address yields that same address. An empty list changes nothing and answers false.
bool QZRServerListDeal::GetNextAddress(int32_t linkType, bool bRand) {
  const auto& list = linkType == kBalancing ? ayJHAddList_ : ayAddList_;
  if (list.empty()) return false;
  uint64_t start = 0;
  const std::string* current = addressOf(linkType);
  if (bRand) {
    start = sys::random32();
  } else if (current) {
    const auto it = std::find(list.begin(), list.end(), *current);
    // Starts over at the first address when the current one is empty or no longer in the list.
    start = it == list.end() || current->empty() ? 0 : static_cast<uint64_t>(it - list.begin()) + 1;
  } else {
    // Reached for a type addressOf does not know. setAddressOfType ignores such a type as well, so
    // no address changes although the answer is true.
    start = static_cast<uint64_t>(sys::random32()) + 1;
  }
  const std::string chosen = list[start % list.size()];
  setAddressOfType(linkType, chosen);
  return true;
}

// ---- groups ----

std::string QZRServerListDeal::GetKeyString(int64_t groupIndex) { return "SERVER_" + std::to_string(groupIndex); }

// "a&b|c" becomes SERVER_0 with a and b, and SERVER_1 with c. The output is emptied before the
// text is checked, so empty text leaves an empty dictionary and not the former groups.
bool QZRServerListDeal::DealServerList(std::string_view text, sys::Value* aydict) const {
  if (!aydict) return false;
  *aydict = sys::Value::object();
  if (text.empty()) return false;
  const auto groups = sys::split(text, "|");
  for (std::size_t i = 0; i < groups.size(); ++i) {
    (*aydict)[GetKeyString(static_cast<int64_t>(i))] = valueArray(sys::split(groups[i], "&"));
  }
  return true;
}

// The empty second text clears the local groups; SetLocList clears the server's groups in the same
// way. Use SetServerList_LocList to have both.
void QZRServerListDeal::SetServerList(std::string_view serverText) { SetServerList_LocList(serverText, {}); }

void QZRServerListDeal::SetLocList(std::string_view localText) { SetServerList_LocList({}, localText); }

void QZRServerListDeal::SetServerList_LocList(std::string_view serverText, std::string_view localText) {
  DealServerList(serverText, &ayList_);
  DealServerList(localText, &ayLocList_);
  ayAddList_.clear();
  // The order decides who comes first: server groups, then local groups, then the user's
  // addresses. Duplicates keep their earliest place, and the front address becomes the current one
  // below.
  for (const sys::Value* groups : {&ayList_, &ayLocList_}) {
    for (const auto& key : groupKeys(*groups)) {
      for (const auto& address : textArray((*groups)[key])) {
        if (!address.empty()) appendIfMissing(ayAddList_, address);
      }
    }
  }
  for (const auto& address : ayUserAddList_) {
    if (!address.empty()) appendIfMissing(ayAddList_, address);
  }
  if (!bForce_ && !ayAddList_.empty()) {
    const std::string first = ayAddList_.front();
    SetJYAddress(first);
    SetHQAddress(first);
    SetZXAddress(first);
    SetRZAddress(first);
    SetKHAddress(first);
  } else {
    // Forced, or nothing to choose from: the links keep their addresses. AddAddress puts these
    // back into the list and also into the user's list, so later rebuilds keep them too.
    for (const std::string* current : {&strJYAdd_, &strHQAdd_, &strZXAdd_, &strRZAdd_, &strKHAdd_}) {
      AddAddress(std::string(*current));
    }
  }
  SaveAndLoadServerList(true);
}

void QZRServerListDeal::SetQzrJHServer(std::string_view text) {
  // The list is replaced, not extended. Text without any address leaves it empty, while the
  // current balancing address stays.
  ayJHAddList_.clear();
  for (const auto& piece : sys::split(text, "&")) {
    if (!piece.empty()) appendIfMissing(ayJHAddList_, piece);
  }
  if (!ayJHAddList_.empty()) SetJHAddress(std::string(ayJHAddList_.front()));
}

void QZRServerListDeal::SetJHSysDate(int64_t date) { sys::UserDefaults::shared().set("qzrJHSysDate", date); }

int64_t QZRServerListDeal::GetJHSysDate() { return sys::UserDefaults::shared().integer("qzrJHSysDate"); }

// ---- fail-over ----

bool QZRServerListDeal::SetServerOK(int32_t linkType) {
  sys::NotificationCenter::shared().post(kQzrNotifiOnSetServerAddPort, sys::Param(std::to_string(linkType)));
  return true;
}

void QZRServerListDeal::onChangeHostPort(const sys::Notification& notification) {
  if (notification.name != kQzrNotifiOnGetServerAddPort) return;
  const sys::Param& object = notification.object;
  // The poster may give the link type as a number or as decimal text, the form SetServerOK itself
  // posts.
  const int32_t linkType = object.isInt() ? static_cast<int32_t>(object.asInt()) : sys::intValue(object.asText());
  // Steps in list order, so repeated failures try each server in turn. The notification after it
  // is posted even when the list is empty and the address did not change.
  GetNextAddress(linkType, false);
  SetServerOK(linkType);
}

// ---- file ----

bool QZRServerListDeal::SaveAndLoadServerList(bool bSave) {
  if (bSave) {
    // While SystemDefault seeds the lists, a save is answered as done but writes nothing;
    // SystemDefault saves at its end.
    if (holdSaves_) return true;
    sys::Value dict = sys::Value::object();
    const std::pair<const char*, const std::string*> addresses[] = {
        {"JY_ADD", &strJYAdd_}, {"HQ_ADD", &strHQAdd_}, {"RZ_ADD", &strRZAdd_},
        {"ZX_ADD", &strZXAdd_}, {"JH_ADD", &strJHAdd_}, {"KH_ADD", &strKHAdd_}};
    for (const auto& [key, address] : addresses) {
      // Empty addresses, zero ports and empty lists are left out of the file; loading then leaves
      // those members untouched.
      if (!address->empty()) dict[key] = *address;
    }
    const std::pair<const char*, int32_t> ports[] = {
        {"JY_PORT", nJYPort_}, {"HQ_PORT", nHQPort_}, {"RZ_PORT", nRZPort_}, {"ZX_PORT", nZXPort_}, {"KH_PORT", nKHPort_}};
    for (const auto& [key, port] : ports) {
      if (port != 0) dict[key] = std::to_string(port);
    }
    dict["SET_FORCE"] = bForce_ ? "1" : "0";
    if (sys::isNonEmptyDictionary(ayLocList_)) dict["LOC_LIST"] = ayLocList_;
    if (sys::isNonEmptyDictionary(ayList_)) dict["SERVER_LIST"] = ayList_;
    const std::pair<const char*, const std::vector<std::string>*> lists[] = {
        {"ADD_LIST", &ayAddList_}, {"PORT_LIST", &ayPortList_}, {"USERADD_LIST", &ayUserAddList_},
        {"USERPORT_LIST", &ayUserPortList_}, {"JHADD_LIST", &ayJHAddList_}};
    for (const auto& [key, list] : lists) {
      if (!list->empty()) dict[key] = valueArray(*list);
    }
    const std::string version = sys::AppInfo::value("CFBundleVersion");
    if (!version.empty()) dict["SoftVersion"] = version;
    // Start-up saves the list several times (defaults, the balancing answer, the end of the
    // run), mostly with the same contents: those are not written again.
    if (fileStamp_ && dict == fileContents_ && stampOfListFile() == fileStamp_) return true;
    if (sys::savesInBackground()) {
      saveInBackground(std::move(dict));
      return true;
    }
    if (qzrWriteDocumentFile(dict, kListFile)) {
      fileContents_ = std::move(dict);
      fileStamp_ = stampOfListFile();
    } else {
      // Forgetting the stamp makes the next save write again, even with the same contents.
      fileStamp_.reset();
    }
    return true;
  }

  if (sys::savesInBackground()) sys::waitForLaterWrites();  // the file holds every save asked for
  const auto loaded = qzrReadDocumentDictionary(kListFile);
  // Remembered before the version check, so that a file from another application version still
  // serves for comparison. The next save differs from it by "SoftVersion" and therefore replaces
  // it.
  fileContents_ = loaded ? *loaded : sys::Value();
  fileStamp_ = loaded ? stampOfListFile() : std::nullopt;
  if (!loaded || !loaded->is_object() || loaded->empty()) return true;
  const sys::Value& dict = *loaded;
  const std::string version = sys::dictTextOrInteger(dict, "SoftVersion");
  // Lists of another application version are not taken over; the members stay as they were and
  // SystemDefault seeds them from the configuration.
  if (version.empty() || !sys::equalsIgnoreCase(version, sys::AppInfo::value("CFBundleVersion"))) return true;

  const auto has = [&dict](const char* key) { return dict.contains(key); };
  // The lists are restored before the setters run, because the setters append to them. The other
  // way round, these assignments would throw away a current address or port that is missing from
  // its saved list.
  if (has("USERPORT_LIST")) ayUserPortList_ = textArray(dict["USERPORT_LIST"]);
  if (has("USERADD_LIST")) ayUserAddList_ = textArray(dict["USERADD_LIST"]);
  if (has("PORT_LIST")) ayPortList_ = textArray(dict["PORT_LIST"]);
  if (has("ADD_LIST")) ayAddList_ = textArray(dict["ADD_LIST"]);
  if (has("SERVER_LIST") && dict["SERVER_LIST"].is_object()) ayList_ = dict["SERVER_LIST"];
  if (has("LOC_LIST") && dict["LOC_LIST"].is_object()) ayLocList_ = dict["LOC_LIST"];
  if (has("JHADD_LIST")) ayJHAddList_ = textArray(dict["JHADD_LIST"]);
  bForce_ = sys::intValue(sys::dictTextOrInteger(dict, "SET_FORCE")) == 1;

  const std::pair<const char*, void (QZRServerListDeal::*)(int32_t)> portSetters[] = {
      {"HQ_PORT", &QZRServerListDeal::SetHQPort}, {"JY_PORT", &QZRServerListDeal::SetJYPort},
      {"RZ_PORT", &QZRServerListDeal::SetRZPort}, {"ZX_PORT", &QZRServerListDeal::SetZXPort},
      {"KH_PORT", &QZRServerListDeal::SetKHPort}};
  for (const auto& [key, setter] : portSetters) {
    const std::string text = sys::dictTextOrInteger(dict, key);
    // A stored port goes through its setter, so a value below 1 is replaced here too.
    if (!text.empty()) (this->*setter)(sys::intValue(text));
  }
  const std::pair<const char*, void (QZRServerListDeal::*)(std::string_view)> addressSetters[] = {
      {"HQ_ADD", &QZRServerListDeal::SetHQAddress}, {"JY_ADD", &QZRServerListDeal::SetJYAddress},
      {"RZ_ADD", &QZRServerListDeal::SetRZAddress}, {"ZX_ADD", &QZRServerListDeal::SetZXAddress},
      {"JH_ADD", &QZRServerListDeal::SetJHAddress}, {"KH_ADD", &QZRServerListDeal::SetKHAddress}};
  for (const auto& [key, setter] : addressSetters) {
    const std::string text = sys::dictTextOrInteger(dict, key);
    if (!text.empty()) (this->*setter)(text);
  }
  return true;
}

std::optional<QZRServerListDeal::FileStamp> QZRServerListDeal::stampOfListFile() const {
  const auto path = sys::confinedPath(sys::Home::documentsDir(false), kListFile);
  if (!path) return std::nullopt;
  return stampOf(*path);
}

// Uses the error-code overloads, so a missing or unreadable file gives nullopt and not an
// exception. It is static and touches no member, which lets the background write call it without
// the object.
std::optional<QZRServerListDeal::FileStamp> QZRServerListDeal::stampOf(const std::filesystem::path& path) {
  std::error_code error;
  FileStamp stamp;
  stamp.size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  stamp.time = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  return stamp;
}

// The write runs on the background queue; the file's stamp comes back to the main loop when
// it is done. Until then a save of the contents last handed over is not asked for again.
void QZRServerListDeal::saveInBackground(sys::Value dict) {
  // fileContents_ holds what was last handed over, so an equal dictionary is already on its way to
  // the file.
  if (laterWrites_ > 0 && dict == fileContents_) return;
  const auto path = sys::confinedPath(sys::Home::documentsDir(true), kListFile);
  // The bytes are made here, before the hand-over, so the background queue does not touch the
  // dictionary.
  auto bytes = sys::plistBytes(dict);
  if (!path || !bytes || !sys::createDirectories(path->parent_path())) {
    fileStamp_.reset();
    return;
  }
  fileContents_ = std::move(dict);
  // Until the write reports back, the stamp on disk is unknown. Without one, SaveAndLoadServerList
  // does not skip by comparison, and the test at the top of this method decides.
  fileStamp_.reset();
  ++laterWrites_;
  std::weak_ptr<QZRServerListDeal> weak = std::static_pointer_cast<QZRServerListDeal>(shared_from_this());
  // Mode 0600 lets only the file's owner read and write it.
  sys::writeFileAtomicLater(*path, std::move(*bytes), 0600, [weak, path = *path](bool ok) {
    std::optional<FileStamp> stamp = ok ? stampOf(path) : std::nullopt;
    sys::MainLoop::shared().post([weak, stamp] {
      auto self = weak.lock();
      // Only the last outstanding write may set the stamp. With saves A and B under way, A's
      // report brings the count from 2 to 1 and is ignored, since fileContents_ already holds B;
      // B's report reaches 0 and counts. A failed last write leaves no stamp, so the next save
      // writes.
      if (self && --self->laterWrites_ == 0) self->fileStamp_ = stamp;
    });
  });
}

void QZRServerListDeal::setSysConfigServerAdd() {
  auto config = QZRCSystermConfig::getShareClass();
  // Must come first: it rebuilds the common list and, unless forced, points the links at its
  // front. The setters below then replace that choice, and an empty setting leaves it in place.
  SetLocList(config->strDefWAPURL());
  SetJYAddress(config->strDefURLSTR());
  SetHQAddress(config->strDefURLSTR());
  SetRZAddress(config->strDefURLSTR());
  SetZXAddress(config->strDefURLSTR());
  if (QZRAppObj::bKHOpen()) SetKHAddress(config->strKHURL());
}

void QZRServerListDeal::setSysConfigServerPort() {
  auto config = QZRCSystermConfig::getShareClass();
  // The trade port goes first because the others lean on it: a quotes port of 8001 and an
  // information port below 1 both take its value.
  SetJYPort(config->nJYServerPort());
  SetHQPort(config->nHQServerPort());
  SetRZPort(config->nJYServerPort());
  SetZXPort(config->nZXServerPort());
  if (QZRAppObj::bKHOpen()) SetKHPort(config->nKHServerPort());
}

void QZRServerListDeal::setSysConfigJHServerAdd() { SetQzrJHServer(QZRCSystermConfig::getShareClass()->qzrJHServer()); }

void QZRServerListDeal::SystemDefault() {
  SaveAndLoadServerList(false);
  // Seeding saves as it goes (the server lists do); the seeded lists are saved once, below.
  holdSaves_ = true;
  // An empty list means there was no usable file, or one without addresses, so the configuration
  // supplies them.
  if (ayAddList_.empty()) {
    setSysConfigServerAdd();
  } else if (!bForce_) {
    // Without the force flag every common link starts at the front of the saved list, whatever
    // address it had when the file was written.
    const std::string first = ayAddList_.front();
    SetJYAddress(first);
    SetHQAddress(first);
    SetRZAddress(first);
    SetZXAddress(first);
    SetKHAddress(first);
  }
  // Saved ports survive only with the force flag set; otherwise the configuration's ports replace
  // them at each start.
  if (ayPortList_.empty() || !bForce_) setSysConfigServerPort();
  if (ayJHAddList_.empty()) setSysConfigJHServerAdd();
  // Must be cleared before the save below, which would otherwise return without writing.
  holdSaves_ = false;
  SaveAndLoadServerList(true);
}

// ---- speed test ----

int QZRServerListDeal::CompareSpeedResults(const sys::Value& a, const sys::Value& b) {
  // Times are compared as numbers: as text "10.2" would come before "9.5". A record without
  // "DateCount" counts as 0 and so sorts ahead of every positive time.
  const auto time = [](const sys::Value& record) {
    const sys::Value* v = record.is_object() ? qzrObjectForKey(record, "DateCount") : nullptr;
    return v ? sys::doubleValue(*v) : 0.0;
  };
  const double ta = time(a), tb = time(b);
  if (ta < tb) return -1;
  if (ta > tb) return 1;
  return 0;
}

void QZRServerListDeal::ReorderBySpeedResults(std::vector<sys::Value> results) {
  if (ayAddList_.size() < 2) return;
  // The sort is stable, so equal times keep the order they were given in; it works on this
  // method's own copy of the results.
  std::stable_sort(results.begin(), results.end(),
                   [](const sys::Value& a, const sys::Value& b) { return CompareSpeedResults(a, b) < 0; });
  // Moving each address to the end, fastest first, leaves the tested ones in speed order behind
  // those not tested. From A, B, C, D with C at 20 and A at 50 comes B, D, C, A. Records without a
  // server text or with an unlisted server are skipped. Current addresses do not change and
  // nothing is saved here.
  for (const auto& record : results) {
    const sys::Value* server = record.is_object() ? qzrObjectForKey(record, "Server") : nullptr;
    if (!server || !server->is_string()) continue;
    const auto it = std::find(ayAddList_.begin(), ayAddList_.end(), server->get<std::string>());
    if (it == ayAddList_.end()) continue;
    std::string address = *it;
    ayAddList_.erase(it);
    ayAddList_.push_back(std::move(address));
  }
}
