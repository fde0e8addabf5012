// QZRServerListDeal: where every server link connects. It keeps the current address and
// port of each link type, the common address list the links pick from, the port list, the
// user's own addresses and ports, the balancing servers and the server groups delivered by
// the balancing server or the configuration; it saves them to "ipDkDataEx.plist" in the
// documents folder and reads them back while the application version is unchanged.
//
// Link types are bits: 1 trade, 2 margin, 4 balancing, 8 information, 16 quotes, 32 account
// opening; 47 means all but balancing, and 0 means quotes for address changes.
//
// Threads: the object is used from the main thread only. A link that fails posts
// "QZRNotifi_OnGetServerAddPort" through the main loop; the handling (next address, then
// "QZRNotifi_OnSetServerAddPort") is posted to the main loop again, in arrival order, so a
// poster on any thread is served the same way.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/notification_center.h"
#include "platform/sys/object.h"
#include "platform/sys/value.h"

class QZRServerListDeal : public sys::Object {
public:
  static constexpr int32_t kTrade = 1, kMargin = 2, kBalancing = 4, kInfo = 8, kQuotes = 16, kAccountOpening = 32;
  static constexpr int32_t kAllLinks = 47;
  static constexpr int32_t kDefaultPort = 7778;

  // The shared object, made on first use: clears everything, observes the failure
  // notification and runs SystemDefault (load, seed from the configuration, save).
  static std::shared_ptr<QZRServerListDeal> getShareClass();
  static void initShareClass();
  // Saves the lists and releases the shared object.
  static void freeShareClass();
  // The process-wide reference as it is: nullptr before the object is made.
  static std::shared_ptr<QZRServerListDeal> existingShareClass();

  QZRServerListDeal();
  std::string className() const override { return "QZRServerListDeal"; }
  // Starts observing the failure notification and runs SystemDefault.
  void init();

  // Current addresses; when none is set one is chosen first (see the link rules). "" when
  // the list is empty.
  std::string GetJYAddress();
  std::string GetRZAddress();
  std::string GetZXAddress();
  std::string GetKHAddress();
  std::string GetHQAddress();
  std::string GetJHAddress();
  int32_t GetJyPort() const;
  int32_t GetRZPort() const;
  int32_t GetKHPort() const;
  int32_t GetHQPort() const;
  int32_t GetZXPort() const;
  int32_t GetJHPort() const;

  void SetJYAddress(std::string_view address);
  void SetHQAddress(std::string_view address);
  void SetRZAddress(std::string_view address);
  void SetZXAddress(std::string_view address);
  void SetKHAddress(std::string_view address);
  void SetJHAddress(std::string_view address);
  void SetJYPort(int32_t port);
  void SetRZPort(int32_t port);
  void SetKHPort(int32_t port);
  void SetHQPort(int32_t port);
  void SetZXPort(int32_t port);
  void SetAllAddress(std::string_view address);
  void SetAllPort(int32_t port);

  void AddAddress(std::string_view address);
  bool RemoveAddress(std::string_view address);
  void AddPort(int32_t port);
  bool RemovePort(int32_t port);
  int64_t GetListCount() const { return static_cast<int64_t>(ayAddList_.size()); }
  int64_t GetPortCount() const { return static_cast<int64_t>(ayPortList_.size()); }

  // Moves the link type to the next address of its list (or a random one); NO for an
  // empty list.
  bool GetNextAddress(int32_t linkType, bool bRand);

  // Rebuild from server-group texts ("a&b|c&d": groups by "|", addresses by "&"); saves.
  void SetServerList(std::string_view serverText);
  void SetLocList(std::string_view localText);
  void SetServerList_LocList(std::string_view serverText, std::string_view localText);
  // Fills the dictionary with "SERVER_<i>" -> addresses; NO for an empty text.
  bool DealServerList(std::string_view text, sys::Value* aydict) const;
  static std::string GetKeyString(int64_t groupIndex);
  // The balancing servers ("&"-separated); the first becomes the balancing address.
  void SetQzrJHServer(std::string_view text);

  // The balancing server's date, kept in the user defaults under "qzrJHSysDate".
  static void SetJHSysDate(int64_t date);
  static int64_t GetJHSysDate();

  // Posts "QZRNotifi_OnSetServerAddPort" with the type as decimal text.
  bool SetServerOK(int32_t linkType = kAllLinks);
  // Handler of "QZRNotifi_OnGetServerAddPort" (runs on the main loop).
  void onChangeHostPort(const sys::Notification& notification);

  // YES saves, NO loads; answers YES.
  bool SaveAndLoadServerList(bool bSave);
  // Start-up defaults: load, seed what is missing from the configuration, save.
  void SystemDefault();

  // The server speed test's order: ascending by "DateCount" (measured time as text).
  // Answers -1, 0 or 1.
  static int CompareSpeedResults(const sys::Value& a, const sys::Value& b);
  // Sorts the results ({"Server", "DateCount"}) fastest first and moves each tested address
  // to the end of the address list; nothing for a list of fewer than 2 addresses.
  void ReorderBySpeedResults(std::vector<sys::Value> results);

  const std::string& strJYAdd() const { return strJYAdd_; }
  const std::string& strHQAdd() const { return strHQAdd_; }
  const std::string& strRZAdd() const { return strRZAdd_; }
  const std::string& strJHAdd() const { return strJHAdd_; }
  const std::string& strZXAdd() const { return strZXAdd_; }
  const std::string& strKHAdd() const { return strKHAdd_; }
  int32_t nJYPort() const { return nJYPort_; }
  int32_t nHQPort() const { return nHQPort_; }
  int32_t nRZPort() const { return nRZPort_; }
  int32_t nJHPort() const { return nJHPort_; }
  void setNJHPort(int32_t v) { nJHPort_ = v; }
  int32_t nZXPort() const { return nZXPort_; }
  int32_t nKHPort() const { return nKHPort_; }
  bool bForce() const { return bForce_; }
  void setBForce(bool v) { bForce_ = v; }
  std::vector<std::string>& ayAddList() { return ayAddList_; }
  std::vector<std::string>& ayPortList() { return ayPortList_; }
  sys::Value& ayLocList() { return ayLocList_; }
  sys::Value& ayList() { return ayList_; }
  std::vector<std::string>& ayUserAddList() { return ayUserAddList_; }
  std::vector<std::string>& ayUserPortList() { return ayUserPortList_; }
  std::vector<std::string>& ayJHAddList() { return ayJHAddList_; }
  const std::string& strUpdateAdd() const { return strUpdateAdd_; }
  void setStrUpdateAdd(std::string v) { strUpdateAdd_ = std::move(v); }
  const std::string& strUpdateMsg() const { return strUpdateMsg_; }
  void setStrUpdateMsg(std::string v) { strUpdateMsg_ = std::move(v); }
  int32_t nUpdateSign() const { return nUpdateSign_; }
  void setNUpdateSign(int32_t v) { nUpdateSign_ = v; }

private:
  // The configuration's seeds for SystemDefault: addresses, ports, balancing servers.
  void setSysConfigServerAdd();
  void setSysConfigServerPort();
  void setSysConfigJHServerAdd();
  std::string* addressOf(int32_t linkType);
  void setAddressOfType(int32_t linkType, std::string_view address);

  std::string strJYAdd_, strHQAdd_, strRZAdd_, strJHAdd_, strZXAdd_, strKHAdd_;
  int32_t nJYPort_ = 0, nHQPort_ = 0, nRZPort_ = 0, nJHPort_ = 0, nZXPort_ = 0, nKHPort_ = 0;
  bool bForce_ = false;
  std::vector<std::string> ayAddList_;
  std::vector<std::string> ayPortList_;
  sys::Value ayLocList_;
  sys::Value ayList_;
  std::vector<std::string> ayUserAddList_;
  std::vector<std::string> ayUserPortList_;
  std::vector<std::string> ayJHAddList_;
  std::string strUpdateAdd_;
  std::string strUpdateMsg_;
  int32_t nUpdateSign_ = 0;
  sys::ObserverToken failureObserver_;
  // What the file held when this object last read or wrote it, and the file's size and time
  // then: a save of the same contents to a file nobody changed since is not written again.
  struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    bool operator==(const FileStamp&) const = default;
  };
  sys::Value fileContents_;
  bool holdSaves_ = false;  // while SystemDefault seeds the lists
  std::optional<FileStamp> fileStamp_;
  int laterWrites_ = 0;  // saves handed to the background queue and not yet reported back
  std::optional<FileStamp> stampOfListFile() const;
  static std::optional<FileStamp> stampOf(const std::filesystem::path& path);
  void saveInBackground(sys::Value dict);
};
