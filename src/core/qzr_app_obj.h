// QZRAppObj: the application object, one per process. This is its core: the start-up
// duties the core services rely on, the host application's delegate, and the
// account-opening switch. The application shell completes the class.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/value.h"

namespace ui {
class DocumentInteractionController;
}

// What a host application that embeds this client answers when it wants to hear about
// events (a trading logout, for instance). A host delegate that does not derive from this
// does not answer.
class qzrHostCallback {
public:
  virtual ~qzrHostCallback() = default;
  virtual void callback(std::string_view senderClass, const sys::Value& params) = 0;
};

// The host's parameter dictionary for the service entry. "APP" (window, navigation
// controller, host object, page-type text) and "menuBarView" hold objects; every other key
// holds a value ("BlackTitle", "JYACCOUNT", "LOGINACCOUNT", "ZJACCOUNT", "StockInfo",
// "USERSTOCK", "JYLoginHasDtPassword", "qzrPushInfo", ...). Objects are held strongly.
struct qzrAppServiceEntry {
  std::shared_ptr<sys::Object> object;  // set for the objects
  std::string text;                     // set for texts (the page type)
};
struct qzrAppServiceCall {
  std::map<std::string, std::vector<qzrAppServiceEntry>> objects;
  sys::Value values = sys::Value::object();
  bool empty() const { return objects.empty() && (!values.is_object() || values.empty()); }
};

class QZRAppObj : public sys::Object {
public:
  // The application object, made on first use: calls qzrBaseExtenInit, makes the shared
  // configuration (an empty theme colour becomes "0") and reads the saved user record.
  static std::shared_ptr<QZRAppObj> getShareInstance();
  static void freeShareInstance();

  QZRAppObj();
  std::string className() const override { return "QZRAppObj"; }

  // The host application's delegate (not retained); nullptr when the client runs alone.
  static std::shared_ptr<sys::Object> hostDelegate();
  static void setHostDelegate(std::weak_ptr<sys::Object> delegate);

  // The service entry: keeps the call (dictCallParam) and the host delegate, then runs the
  // installed entry (the application shell's); false without one.
  bool callService(const qzrAppServiceCall& call, std::weak_ptr<sys::Object> delegate);
  const qzrAppServiceCall& dictCallParam() const { return dictCallParam_; }
  static void setServiceEntry(
      std::function<bool(QZRAppObj& app, const qzrAppServiceCall& call, std::weak_ptr<sys::Object> delegate)> entry);

  // The account-opening switch: the server list seeds the account-opening address and
  // port from the configuration only when it is on. Off unless the application sets it.
  static bool bKHOpen();
  static void setBKHOpen(bool on);

  // ---- what the host hands over for the trading login pages (memory only: never written
  // to a file or a log)

  // Keys of the host credentials dictionary.
  static constexpr const char* kLogAccount = "qzrLogAccount";
  static constexpr const char* kLogPWD = "qzrLogPWD";
  static constexpr const char* kLogComPWD = "qzrLogComPWD";
  static constexpr const char* kLogDtPWD = "qzrLogDtPWD";
  // An object holding those of the four keys the host gave (empty when none).
  static const sys::Value& hostCredentials();
  static void setHostCredentials(sys::Value credentials);
  static void releaseHostCredentials();
  // Card account and card password ("ZJACCOUNT" with "Card").
  static const std::string& cardAccount();
  static void setCardAccount(std::string account);
  static const std::string& cardPassword();
  static void setCardPassword(std::string password);
  // Whether the trading login asks for a dynamic password ("JYLoginHasDtPassword").
  static bool bJYLoginHasDtPassword();
  static void setBJYLoginHasDtPassword(bool on);

  // The trading account the host handed over last ("JYACCOUNT").
  const std::string& nsOrder_nsJyAccount() const { return nsOrder_nsJyAccount_; }
  void setNsOrder_nsJyAccount(std::string account) { nsOrder_nsJyAccount_ = std::move(account); }
  // The page ID of the start tab (home page unless changed).
  uint32_t nStartType() const { return nStartType_; }
  void setNStartType(uint32_t pageID) { nStartType_ = pageID; }
  // The document file on show; deleted when its preview ends.
  const std::string& nsFilePath() const { return nsFilePath_; }
  void setNsFilePath(std::string path) { nsFilePath_ = std::move(path); }
  // The preview of that file while one is shown (the application shell makes it and is its
  // delegate); the document page ends it when the page is left.
  const std::shared_ptr<ui::DocumentInteractionController>& pDocumentVC() const { return pDocumentVC_; }
  void setPDocumentVC(std::shared_ptr<ui::DocumentInteractionController> controller) {
    pDocumentVC_ = std::move(controller);
  }

  // ---- start-up (the start-up screen calls these on the main thread)

  // The information, quote and trade links are made and connect, every existing link
  // reconnects, then InitServerList.
  static void InitConnData();
  // The shared start-up request object and the tab-bar profile are made when missing
  // (installed maker); the user record is read and every trading login is marked logged
  // out; the loopback server starts (installed starter). No local notification is
  // scheduled.
  static void InitServerList();

  // The init flag: set from creation until the start-up screen has finished.
  bool getInitFlag() const { return bInit_; }
  void setInitFlag(bool on) { bInit_ = on; }
  // The start-up screen has finished: the init flag is cleared and, the first time in the
  // process, Test runs 0.3 s later on the main loop.
  void qzrAppObjCallAppViewControl();
  // Completes start-up once per process: the real root is built (the installed builder).
  void Test();

  // What InitConnData and Test need of the libraries above this one, installed by their
  // registration functions or the application's runner; a part not installed does nothing.
  // The links: made, connected and reconnected (the communication layer).
  static void setLinkStarter(std::function<void()> starter);
  // The shared start-up request object, made when missing (the application shell).
  static void setStartupRequestMaker(std::function<void()> maker);
  // The real root that replaces the start-up screen (the application shell; the headless
  // runner installs its own end).
  static void setRealRootBuilder(std::function<void()> builder);

  // ---- first-start copies from the brand bundle (resources install read-only: the bundle
  // is never changed)

  // Copies the bundle's web folder into the web-file cache (qzrHttpfilepath of the folder)
  // once: nothing when the destination exists. The copy goes to a temporary folder beside
  // the destination, renamed on success, so a failed copy leaves nothing and the next start
  // tries again. Each copied file's check value enters the check list. Answers whether the
  // folder was copied.
  static bool qzrCopyAjaxDataFromBundle(std::string_view bundleName, std::string_view folder);
  // Copies each of the folders as above and adds the copied ones to the check list in one
  // write. Answers how many were copied.
  static int qzrCopyWebFolders(std::string_view bundleName, const std::vector<std::string>& folders);
  // The same on a worker, once per process (a later call does nothing): the first start's
  // copies stay off the path to balancing. What reads the copied folders or the check list
  // waits for them (qzrWaitForWebFolders; qzrWebFoldersCopied answers without waiting).
  static void qzrCopyWebFoldersInBackground(std::string bundleName, std::vector<std::string> folders);
  static bool qzrWebFoldersCopied();
  static void qzrWaitForWebFolders();
  // Adds the check value of every file below the cache's folder (relative path) to the
  // dictionary, keyed "/<folder>/<name>": the file's last four bytes as a little-endian
  // signed 32-bit integer in decimal. Files shorter than four bytes get no entry.
  static void qzrGetAjaxFileCrc(std::string_view folder, sys::Value& ayFileCrc);
  // Copies one file of the bundle into the Documents folder unless it is there, written
  // whole or not at all. The stock database goes through qzrPrepareStockDataBase, which
  // checks the copy or builds the database from the shipped CSV. Answers whether the file is
  // in place.
  static bool qzrCopyDataBaseFromBundle(std::string_view bundleName, std::string_view fileName);

  // Installs the server-list step's loopback-server start (the application shell); nothing
  // is started without one.
  static void setLoopbackServerStarter(std::function<void()> starter);

private:
  bool bInit_ = true;
  uint32_t nStartType_ = 0x10001;
  std::string nsOrder_nsJyAccount_;
  std::string nsFilePath_;
  std::shared_ptr<ui::DocumentInteractionController> pDocumentVC_;
  qzrAppServiceCall dictCallParam_;
};
