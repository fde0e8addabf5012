/*
 * Keeps trading-account records across runs in property lists, enciphering values on saving and
 * deciphering them on reading. A save reads the whole store, changes its part and writes it all
 * back, so the other entries survive. Communication passwords take a separate path: they are
 * stripped from store entries and kept in the key chain under the account number. Reads also take
 * over older data from a plain store or a text configuration, write it in the present form, then
 * delete or blank the source. The saved-account list is shared by the whole process and refilled
 * on each read of the default list store.
 */
#include "core/qzr_zj_account_info.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "core/qzr_foundation_ext.h"
#include "core/qzr_keychain.h"
#include "core/qzr_stored_value.h"
#include "core/qzr_utility.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"

namespace {

constexpr std::string_view kZjRecentStore = "qzrRecentAccountEx";
constexpr std::string_view kZjListStore = "qzrAccountData";
constexpr std::string_view kZjLegacyPlainStore = "qzrRecentAccount";
constexpr std::string_view kZjCommLoginKey = "QZRAccountCommLoginType";
constexpr std::string_view kZjComPassKey = "QZRComPass";

std::string zjPlistName(std::string_view store) { return std::string(store) + ".plist"; }

// A store's dictionary; a new empty one when it is missing or cannot be read.
std::optional<sys::Value> zjReadStore(std::string_view store) {
  return qzrReadDocumentDictionary(zjPlistName(store));
}

std::filesystem::path zjLegacyConfigPath() {
  return sys::Home::documentsDir(false) / "QzrData" / "Config" / "Systerm.cfg";
}

// Deciphered value of a stored text; with `plainFallback` a text that does not decipher is
// taken as it is (the saved-account list's rule), else it reads as empty.
std::string zjDecipher(const std::string& stored, bool plainFallback) {
  if (stored.empty()) return {};
  if (auto plain = qzrDecryptFromBase64(stored)) return *plain;
  return plainFallback ? stored : std::string();
}

std::optional<std::string> zjLoadComPwd(const std::string& account) {
  const auto item = qzrKeyChain::load(std::string(kQzrKeyChainComPass) + account);
  if (item && item->is_string()) return item->get<std::string>();
  return std::nullopt;
}

// The item name is the prefix followed by the account in clear form: account 1001 is kept under
// QZRComPass-1001. Loading and removal build the same name, so a change here has to be made in all
// three places.
void zjSaveComPwd(const std::string& account, const std::string& comPwd) {
  qzrKeyChain::save(std::string(kQzrKeyChainComPass) + account, sys::Value(comPwd));
}

// Moves a communication password still held by a record dictionary (an older store) into
// the secret store and drops the key. Answers whether the entry changed.
bool zjTakeComPass(sys::Value& entry, bool plainFallback) {
  if (!entry.is_object()) return false;
  const auto* stored = qzrObjectForKey(entry, kZjComPassKey);
  if (!stored) return false;
  // Needed in clear form because it names the key chain item; under an enciphered account
  // zjLoadComPwd would not find the password.
  const std::string account = zjDecipher(sys::asText(qzrObjectForKey(entry, "QZRAccount")), plainFallback);
  const std::string comPwd =
      stored->is_string() ? zjDecipher(stored->get<std::string>(), plainFallback) : std::string();
  // An empty result writes nothing, which leaves an item already kept for the account as it was.
  if (!comPwd.empty()) zjSaveComPwd(account, comPwd);
  removeQzrObjectForKey(entry, kZjComPassKey);
  return true;
}

// Takes every communication password out of a store's entries (type entries and "Grid").
bool zjScrubStore(sys::Value& dict) {
  if (!dict.is_object()) return false;
  bool changed = false;
  for (auto& [key, value] : dict.items()) {
    if (sys::toLower(key) == "grid" && value.is_array()) {
      // The call has to stand before "|| changed": the other way round, the first entry that
      // changed would short-circuit the rest and leave their passwords in the store.
      for (auto& entry : value) changed = zjTakeComPass(entry, true) || changed;
    } else {
      changed = zjTakeComPass(value, false) || changed;
    }
  }
  return changed;
}

void zjWriteStore(std::string_view store, sys::Value dict) {
  zjScrubStore(dict);
  qzrWriteDocumentFile(dict, zjPlistName(store));
}

// Stores `value` under `key`, replacing an entry whose key differs only in letter case.
void zjPut(sys::Value& dict, std::string_view key, sys::Value value) {
  // Without this lookup the dictionary could end up with two entries that differ only in letter
  // case, and a later read might find the older one.
  if (auto* existing = qzrObjectForKey(dict, key)) {
    *existing = std::move(value);
  } else {
    dict[std::string(key)] = std::move(value);
  }
}

// The lines of the legacy text configuration as key and value.
struct ZjConfigLine {
  std::string key;
  std::string value;
  bool hasValue = false;
};

std::optional<std::vector<ZjConfigLine>> zjReadLegacyConfig() {
  const auto bytes = sys::readFile(zjLegacyConfigPath());
  if (!bytes || !sys::isValidUtf8(*bytes)) return std::nullopt;
  std::vector<ZjConfigLine> lines;
  for (const auto& line : sys::split(*bytes, "\r\n")) {
    const auto parts = sys::split(line, "=");
    ZjConfigLine l;
    // Parts after the second are ignored, so "a=b=c" gives key a and value b. A line without "="
    // is kept with hasValue false, and readers skip it.
    if (parts.size() >= 2) {
      l.key = parts[0];
      l.value = parts[1];
      l.hasValue = true;
    }
    lines.push_back(std::move(l));
  }
  return lines;
}

}  // namespace

// Clears the typed password and the customer id too, which the stores do not hold. A caller that
// wants to keep them has to set them aside first, as the legacy move in ReadLastSaveData does.
void qzrZJAccountInfo::resetFields() {
  nsAccount_.clear();
  nsAccountType_.clear();
  nsCellIndex_.clear();
  nsCellName_.clear();
  nsPassword_.clear();
  nNeedComPwd_ = 0;
  nsCustomID_.clear();
  nsComPwd_.clear();
  nsAccountName_.clear();
  nAutoLogin_ = 0;
  Ggt_rights_.clear();
  Ggt_rightsEndDate_.clear();
  nLogVolume_ = 0;
}

void qzrZJAccountInfo::SetZJAccountInfo(const qzrZJAccountInfo* source) {
  if (!source) {
    resetFields();
    return;
  }
  const auto copy = [](std::string& to, const std::string& from) {
    if (!from.empty()) to = from;
  };
  copy(nsAccount_, source->nsAccount_);
  copy(nsAccountType_, source->nsAccountType_);
  copy(nsCellIndex_, source->nsCellIndex_);
  copy(nsCellName_, source->nsCellName_);
  copy(nsPassword_, source->nsPassword_);
  copy(nsCustomID_, source->nsCustomID_);
  copy(nsComPwd_, source->nsComPwd_);
  copy(nsAccountName_, source->nsAccountName_);
  copy(Ggt_rights_, source->Ggt_rights_);
  copy(Ggt_rightsEndDate_, source->Ggt_rightsEndDate_);
  nNeedComPwd_ = source->nNeedComPwd_;
  nAutoLogin_ = source->nAutoLogin_;
  nLogVolume_ = source->nLogVolume_;
}

std::string_view qzrZJAccountInfo::typeKey(int64_t type) {
  switch (type) {
    case 0: return "QZRAccountPTType";
    case 1: return "QZRAccountRZRQType";
    case 2: return "QZRAccountQHType";
    case 3: return "QZRAccountHKType";
    case 10: return kZjCommLoginKey;
    default: return {};
  }
}

// Numbers become decimal text first, since only text is enciphered; readers turn them back with
// longLongValue. The trade password and the customer id have no key here, so a saved record comes
// back without them.
sys::Value qzrZJAccountInfo::recordDictionary(bool keepEmpty) const {
  sys::Value dict = sys::Value::object();
  const auto put = [&](const char* key, const std::string& value) {
    if (auto enciphered = qzrEncryptToBase64(value)) {
      dict[key] = *enciphered;
    } else if (keepEmpty) {
      dict[key] = value.empty() ? std::string() : value;
    }
  };
  const auto number = [](int64_t v) { return std::to_string(static_cast<long>(v)); };
  put("QZRAccountType", nsAccountType_);
  put("QZRAccount", nsAccount_);
  put("QZRCellName", nsCellName_);
  put("QZRCellIndex", nsCellIndex_);
  put("QZRComPassType", number(nNeedComPwd_));
  put("QZRAutoLogin", number(nAutoLogin_));
  put("QZRAccountName", nsAccountName_);
  put("QZRGgtRights", Ggt_rights_);
  put("QZRGgtRightsEndDate", Ggt_rightsEndDate_);
  put("QZRLogVolume", number(nLogVolume_));
  return dict;
}

void qzrZJAccountInfo::saveComPwd() const {
  // No password, no item: one kept from before goes, and no empty item is written.
  if (nsComPwd_.empty()) {
    // Without an account the name would be the bare prefix, which belongs to no account, so
    // nothing is removed.
    if (!nsAccount_.empty()) qzrKeyChain::remove(std::string(kQzrKeyChainComPass) + nsAccount_);
    return;
  }
  zjSaveComPwd(nsAccount_, nsComPwd_);
}

// Replaces one entry of the store; a missing store starts out empty. A type without a key changes
// no entry and saves no password of this record, but the store is still written back through the
// scrub.
void qzrZJAccountInfo::SaveCurrentData(int64_t type, std::string_view fileName) {
  if (fileName.empty()) return;
  sys::Value dict = zjReadStore(fileName).value_or(sys::Value::object());
  const auto key = typeKey(type);
  if (!key.empty()) {
    zjPut(dict, key, recordDictionary(true));
    saveComPwd();
  }
  zjWriteStore(fileName, std::move(dict));
}

void qzrZJAccountInfo::SaveCurrentData(int64_t type) { SaveCurrentData(type, kZjRecentStore); }

// Tries four sources in turn and stops at the first that serves: the store's own entry, the plain
// legacy store, the text configuration, and last an empty record. The later ones save what they
// found, so that the next read of the type can stop at the first.
void qzrZJAccountInfo::ReadLastSaveData(int64_t type, std::string_view fileName) {
  const auto key = typeKey(type);
  // 1. The store's own entry.
  if (!key.empty()) {
    if (auto dict = zjReadStore(fileName)) {
      if (const auto* entry = qzrObjectForKey(*dict, key); entry && entry->is_object()) {
        const sys::Value record = *entry;
        const auto text = [&](std::string_view k) {
          return zjDecipher(sys::asText(qzrObjectForKey(record, k)), false);
        };
        // Unlike in SetZJAccountInfo, an empty stored text overwrites the field. The typed
        // password and the customer id are not touched.
        nsAccountType_ = text("QZRAccountType");
        nsAccount_ = text("QZRAccount");
        nsCellName_ = text("QZRCellName");
        nsCellIndex_ = text("QZRCellIndex");
        nNeedComPwd_ = sys::longLongValue(text("QZRComPassType"));
        nAutoLogin_ = sys::longLongValue(text("QZRAutoLogin"));
        nsAccountName_ = text("QZRAccountName");
        Ggt_rights_ = text("QZRGgtRights");
        Ggt_rightsEndDate_ = text("QZRGgtRightsEndDate");
        nLogVolume_ = sys::longLongValue(text("QZRLogVolume"));
        // An older store still holding the communication password: move it out now.
        if (zjScrubStore(*dict)) qzrWriteDocumentFile(*dict, zjPlistName(fileName));
        // Has to follow both the account, which names the item, and the scrub, which may only just
        // have moved the password into the key chain.
        nsComPwd_ = zjLoadComPwd(nsAccount_).value_or(std::string());
        return;
      }
    }
  }
  // 2. The plain legacy store: every type it holds moves in one pass, then it goes.
  const auto legacyPath = sys::Home::documentsDir(false) / zjPlistName(kZjLegacyPlainStore);
  if (!key.empty() && sys::exists(legacyPath)) {
    bool found = false;
    if (auto legacy = qzrReadDocumentDictionary(zjPlistName(kZjLegacyPlainStore))) {
      // The file is deleted after this loop, so entries of types that were not asked for must be
      // saved here too or they would be lost. Each save reads the store again and adds its entry
      // to those already moved.
      for (const int64_t t : {0, 1, 2, 3, 10}) {
        const auto* entry = qzrObjectForKey(*legacy, typeKey(t));
        if (!entry || !entry->is_object()) continue;
        qzrZJAccountInfo moved;
        // This store holds clear text, so nothing is deciphered here; the values are enciphered by
        // SaveCurrentData below.
        const auto text = [&](std::string_view k) { return sys::asText(qzrObjectForKey(*entry, k)); };
        moved.nsAccountType_ = text("QZRAccountType");
        moved.nsAccount_ = text("QZRAccount");
        moved.nsCellName_ = text("QZRCellName");
        moved.nsCellIndex_ = text("QZRCellIndex");
        moved.nNeedComPwd_ = sys::longLongValue(text("QZRComPassType"));
        moved.nAutoLogin_ = sys::longLongValue(text("QZRAutoLogin"));
        moved.nsComPwd_ = text("QZRComPass");
        moved.nsAccountName_ = text("QZRAccountName");
        moved.Ggt_rights_ = text("QZRGgtRights");
        moved.Ggt_rightsEndDate_ = text("QZRGgtRightsEndDate");
        moved.nLogVolume_ = sys::longLongValue(text("QZRLogVolume"));
        moved.SaveCurrentData(t, fileName);
        if (t == type) {
          // The stored fields only: the typed password and the customer id stay.
          moved.nsPassword_ = nsPassword_;
          moved.nsCustomID_ = nsCustomID_;
          // The reset comes first because copying skips empty texts: a name left from an earlier
          // account would otherwise remain when the moved record has none.
          SetZJAccountInfo(nullptr);
          SetZJAccountInfo(&moved);
          found = true;
        }
      }
    }
    sys::removePath(legacyPath);
    if (found) return;
  }
  // 3. The legacy text configuration gives the ordinary account only, into an empty entry
  //    (this read found none for type 0).
  if (type == 0) {
    if (const auto lines = zjReadLegacyConfig()) {
      for (const auto& line : *lines) {
        if (!line.hasValue) continue;
        // The number under the last of the three keys is kept one higher than in the file: 0
        // becomes 1 and 1 becomes 2.
        if (line.key == "AccountJY") nsAccount_ = line.value;
        else if (line.key == "AccountComPwJY") nsComPwd_ = line.value;
        else if (line.key == "dtPasswdOrNot") nNeedComPwd_ = sys::longLongValue(line.value) + 1;
      }
      // Saved before the file is blanked, so the clear copy goes only after the password has been
      // handed to the key chain.
      SaveCurrentData(0, fileName);
      // The password now lives in the secret store; the file keeps no clear copy.
      if (!nsComPwd_.empty()) {
        qzrBlankKeyValueFile(zjLegacyConfigPath(), "AccountComPwJY");
      }
      return;
    }
  }
  // 4. Nothing: an empty entry for the type. (The plain legacy store was moved and deleted
  //    above; a type without a key leaves it for the reads that can move it.)
  SetZJAccountInfo(nullptr);
  // The account is empty by now, so this save touches no key chain item. For a type with a key,
  // the entry written here lets the next read stop at the first step.
  SaveCurrentData(type, fileName);
}

void qzrZJAccountInfo::ReadLastSaveData(int64_t type) { ReadLastSaveData(type, kZjRecentStore); }

// Writes an empty dictionary instead of deleting the file. Key chain items stay, and the next read
// of a type finds no entry and turns to the older sources.
void qzrZJAccountInfo::ClearLastSaveData(int64_t, std::string_view fileName) {
  if (fileName.empty()) return;
  qzrWriteDocumentFile(sys::Value::object(), zjPlistName(fileName));
}

void qzrZJAccountInfo::ClearLastSaveData(int64_t type) { ClearLastSaveData(type, kZjRecentStore); }

namespace {

// An entry's account number: its deciphered "QZRAccount", else the stored text.
std::optional<std::string> zjGridAccount(const sys::Value& entry) {
  const auto* v = qzrObjectForKey(entry, "QZRAccount");
  // No answer differs from an empty account: an entry without a text account matches nothing, so
  // saving and deleting leave it in the list.
  if (!v || !v->is_string()) return std::nullopt;
  return zjDecipher(v->get<std::string>(), true);
}

sys::Value zjGrid(const sys::Value& dict) {
  const auto* grid = qzrObjectForKey(dict, "Grid");
  return grid && grid->is_array() ? *grid : sys::Value::array();
}

}  // namespace

// Rebuilds the list without this account's entry and appends the record, so saving A into A, B, C
// gives B, C, A and no second A. The match is exact, letter case included. Older plain entries met
// on the way are enciphered in the same pass.
void qzrZJAccountInfo::SaveAccountInfo(std::string_view fileName) {
  if (fileName.empty()) return;
  sys::Value dict = zjReadStore(fileName).value_or(sys::Value::object());
  sys::Value kept = sys::Value::array();
  for (auto entry : zjGrid(dict)) {
    const auto account = zjGridAccount(entry);
    if (account && *account == nsAccount_) continue;
    const auto* stored = qzrObjectForKey(entry, "QZRAccount");
    // The account decides for the whole entry: when it does not decipher, the other values are
    // taken to be clear text as well.
    const bool plainEntry =
        stored && stored->is_string() && !qzrDecryptFromBase64(stored->get<std::string>());
    if (plainEntry) {
      // Its password goes to the secret store in clear form before the values are enciphered.
      zjTakeComPass(entry, true);
      for (const char* key : {"QZRAccount", "QZRAccountType", "QZRCellName", "QZRCellIndex", "QZRAccountName",
                              "QZRComPassType", "QZRAutoLogin", "QZRGgtRights", "QZRGgtRightsEndDate"}) {
        auto* value = qzrObjectForKey(entry, key);
        if (!value || !value->is_string()) continue;
        if (auto enciphered = qzrEncryptToBase64(value->get<std::string>())) *value = *enciphered;
      }
    }
    kept.push_back(std::move(entry));
  }
  kept.push_back(recordDictionary(false));
  // A record whose password is empty removes the item kept for its account here.
  saveComPwd();
  zjPut(dict, "Grid", std::move(kept));
  zjWriteStore(fileName, std::move(dict));
}

void qzrZJAccountInfo::SaveAccountInfo() { SaveAccountInfo(kZjListStore); }

// Fills the list from the store or, when that cannot be read, from the text configuration, which
// is first turned into a store in the present form. Both paths meet in the loop at the end. The
// list is cleared before anything else, so each early return leaves it empty.
void qzrZJAccountInfo::ReadAccountInfo(std::string_view fileName,
                                       std::vector<std::shared_ptr<qzrZJAccountInfo>>& list) {
  list.clear();
  if (fileName.empty()) return;
  auto dict = zjReadStore(fileName);
  if (!dict) {
    // The older list in the text configuration: "account|compw|kind" items joined by "&".
    const auto lines = zjReadLegacyConfig();
    if (!lines) return;
    sys::Value entries = sys::Value::array();
    for (const auto& line : *lines) {
      if (!line.hasValue || line.key != "JYAccountList") continue;
      for (const auto& item : sys::split(line.value, "&")) {
        if (item.empty()) continue;
        // An item "1001|pw|2" gives account 1001, the key chain item QZRComPass-1001 holding pw,
        // and 2 as the enciphered QZRComPassType. Missing parts read as empty, and an item without
        // an account is skipped.
        const auto parts = sys::split(item, "|");
        if (parts[0].empty()) continue;
        const auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
        sys::Value entry = sys::Value::object();
        entry["QZRAccount"] = qzrEncryptToBase64(parts[0]).value_or(std::string());
        entry["QZRAccountType"] = std::string();
        if (!part(1).empty()) zjSaveComPwd(parts[0], part(1));
        if (auto kind = qzrEncryptToBase64(part(2))) entry["QZRComPassType"] = *kind;
        entries.push_back(std::move(entry));
      }
      break;
    }
    if (entries.empty()) return;
    dict = sys::Value{{"Grid", entries}};
    // Comes before the rewrite below, so the clear passwords are blanked only after the new copies
    // have been written.
    zjWriteStore(fileName, *dict);
    // The passwords now live in the secret store; the file keeps no clear copy.
    qzrRewriteKeyValueFile(zjLegacyConfigPath(), "JYAccountList", [](const std::string& value) {
      std::string out;
      const auto items = sys::split(value, "&");
      for (std::size_t i = 0; i < items.size(); ++i) {
        auto parts = sys::split(items[i], "|");
        // Only the second part is emptied and the separators stay, so "1001|pw|2" becomes
        // "1001||2" and the kind keeps its place.
        if (parts.size() >= 2) parts[1].clear();
        std::string item;
        for (std::size_t p = 0; p < parts.size(); ++p) item += (p ? "|" : "") + parts[p];
        out += (i ? "&" : "") + item;
      }
      return out;
    });
  } else if (zjScrubStore(*dict)) {
    qzrWriteDocumentFile(*dict, zjPlistName(fileName));
  }
  for (const auto& entry : zjGrid(*dict)) {
    if (!entry.is_object() || entry.empty()) continue;
    auto record = std::make_shared<qzrZJAccountInfo>();
    // Falls back to the stored text, unlike the last-used store, so list entries still held in
    // clear text can be read.
    const auto text = [&](std::string_view k) { return zjDecipher(sys::asText(qzrObjectForKey(entry, k)), true); };
    record->nsAccountType_ = text("QZRAccountType");
    record->nsAccount_ = text("QZRAccount");
    record->nsCellName_ = text("QZRCellName");
    record->nsCellIndex_ = text("QZRCellIndex");
    record->nNeedComPwd_ = sys::longLongValue(text("QZRComPassType"));
    record->nAutoLogin_ = sys::longLongValue(text("QZRAutoLogin"));
    record->nsAccountName_ = text("QZRAccountName");
    record->Ggt_rights_ = text("QZRGgtRights");
    record->Ggt_rightsEndDate_ = text("QZRGgtRightsEndDate");
    record->nLogVolume_ = sys::longLongValue(text("QZRLogVolume"));
    record->nsComPwd_ = zjLoadComPwd(record->nsAccount_).value_or(std::string());
    list.push_back(std::move(record));
  }
}

// Replaces the shared records without touching the selected index, so an index set earlier may now
// point at another record or past the end.
void qzrZJAccountInfo::ReadAccountInfo() { ReadAccountInfo(kZjListStore, savedAccounts()); }

// Takes the account out of "Grid", then decides about the last-used data: when the list is now
// empty, or this store's common login entry names the same account, that entry and the default
// last-used store are both emptied.
void qzrZJAccountInfo::DeLAccount(std::string_view account, std::string_view fileName) {
  if (account.empty() || fileName.empty()) return;
  sys::Value dict = zjReadStore(fileName).value_or(sys::Value::object());
  sys::Value kept = sys::Value::array();
  for (const auto& entry : zjGrid(dict)) {
    const auto entryAccount = zjGridAccount(entry);
    if (!entryAccount || *entryAccount != account) kept.push_back(entry);
  }
  // Taken before the move below, after which kept no longer tells.
  const bool listEmpty = kept.empty();
  zjPut(dict, "Grid", std::move(kept));
  // Moves legacy data into the last-used store when it has no ordinary entry yet.
  qzrZJAccountInfo().ReadLastSaveData(0);
  auto* common = qzrObjectForKey(dict, kZjCommLoginKey);
  // Ignores letter case, while the list match above is exact. An account that does not decipher
  // reads as empty and cannot match, since an empty argument was turned away at the top.
  const bool commonIsAccount =
      common &&
      sys::toLower(zjDecipher(sys::asText(qzrObjectForKey(*common, "QZRAccount")), false)) == sys::toLower(account);
  if (listEmpty || commonIsAccount) {
    // Has to run after the legacy read above, which may itself write entries into the store
    // emptied here.
    ClearLastSaveData(0);
    if (common) *common = sys::Value::object();
  }
  zjWriteStore(fileName, std::move(dict));
}

void qzrZJAccountInfo::DeLAccount(std::string_view account) { DeLAccount(account, kZjListStore); }

// Two records give "1001=A|1002=B". Each record adds at least its "=", so an empty result reliably
// means that no separator is due yet.
std::string qzrZJAccountInfo::GetWebAccountList() {
  ReadAccountInfo();
  std::string out;
  for (const auto& record : savedAccounts()) {
    if (!record) continue;
    if (!out.empty()) out += "|";
    out += record->nsAccount_ + "=" + record->nsAccountName_;
  }
  return out;
}

// Uses the list as last filled, without reading the store. The range check covers both -1 for no
// selection and an index left over from a longer list; the answer is the shared record itself, not
// a copy.
std::shared_ptr<qzrZJAccountInfo> qzrZJAccountInfo::GetCurAccount() {
  const auto& list = savedAccounts();
  const int64_t index = savedAccountIndex();
  if (index < 0 || index >= static_cast<int64_t>(list.size())) return nullptr;
  const auto& record = list[static_cast<std::size_t>(index)];
  return record && !record->nsAccount_.empty() ? record : nullptr;
}
