// QZRInitReportMarketMenu: the one shared, invisible start-up request object. It asks the
// quote server for the market menu (kept as Documents/qzrMarketMenu.plist, so the menu of the
// last start is there when the request fails), and on demand for the home-page data, the
// information URL, the validity of the saved common login and the own stocks' quotes for a
// host application; it answers the menu pages' and the hub's sub-menu lookups by ID.
//
// Every request carries the request number 65535 with this object's own listener key, and
// only answers to those are taken. Main thread only: answers and refresh ticks come from the
// quote link's communication object on the main loop.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_new_reqno.h"
#include "framework/qzr_base_view.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/value.h"

class qzrNewMSParse;

class QZRInitReportMarketMenu : public QZRUIBaseView, public qzrSocketDataDelegate, public QzrListenerKey {
public:
  using qzrSocketDataDelegate::OnCommNotify;

  // The request number of every request of this object.
  static constexpr uint16_t kRequestNumber = 65535;

  // The shared object, made on first use (it then listens to the quote link for the rest of
  // the process); existingShareInstance never makes it. freeShareInstance (tests) stops its
  // listening first.
  static std::shared_ptr<QZRInitReportMarketMenu> getShareInstance();
  static std::shared_ptr<QZRInitReportMarketMenu> existingShareInstance();
  static void freeShareInstance();

  // Use getShareInstance; `create` makes a separate object with the same start (tests).
  QZRInitReportMarketMenu() = default;
  static std::shared_ptr<QZRInitReportMarketMenu> create();
  std::string className() const override { return "QZRInitReportMarketMenu"; }

  // ---- requests (quote link)
  void RequestReportMarketMenu();
  void RequestHomePageData();
  void RequestInfoUrl();
  // Sends the check of the saved common login; false (and the start-up notice) when there is
  // no saved account with an account text.
  bool RequestLogVolumeValid();
  // Quotes of the first n own stocks (the configured defaults become the own-stock list when
  // none was ever saved); n below 1 sends nothing. n is kept for the refresh ticks.
  void RequestUserBlockStock(int32_t n);
  // The location request does nothing here.
  void RequestLocation() {}

  // ---- quote-link listener
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // A refresh tick: the own-stock quotes again while the count is above 0.
  std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam) override;
  bool wantsRefreshTicks() const override { return true; }
  // Stops listening to the quote link, then leaves the superview.
  void removeFromSuperview() override;

  // ---- the menu
  // The node of a menu ID in the menu (nil dictionary: the held one), as a dictionary of the
  // outline-file shape ("tradelist", "system", "MenuData"); an empty ID answers the held
  // menu; nothing when no node matches.
  std::optional<sys::Value> GetSubMenuById(const std::optional<sys::Value>& dict, std::string_view menuId);
  // Re-indexes a menu: its "tradelist" becomes the top-level list; with "system", the menu
  // lines of the held menu are indexed by ID.
  void initMarketData(const std::optional<sys::Value>& dict);
  // The node whose "Image" is parentId exactly, searched depth first; *level gets 1 for a
  // node of `nodes` itself and grows by one per level below. Nothing for an empty list, an
  // empty ID or an ID whose integer value is 0.
  static sys::Value* GetParent(sys::Value& nodes, std::string_view parentId, int* level);
  bool IsNewMenu() const { return nNewMenu_ != 0; }

  // The 0.2 s one-shot timer that runs the log-volume check ("qzrCheckLogVolume").
  void qzrCheckLogVolume();

  const std::optional<sys::Value>& pReportMenu() const { return pReportMenu_; }
  void setPReportMenu(std::optional<sys::Value> v) { pReportMenu_ = std::move(v); }
  const std::optional<sys::Value>& pOutlineList() const { return pOutlineList_; }
  const std::optional<sys::Value>& pOutlineCell() const { return pOutlineCell_; }
  const std::string& strVolume() const { return strVolume_; }
  void setStrVolume(std::string v) { strVolume_ = std::move(v); }
  const std::string& strVersion() const { return strVersion_; }
  void setStrVersion(std::string v) { strVersion_ = std::move(v); }
  int32_t nNewMenu() const { return nNewMenu_; }
  int32_t nStockNum() const { return nStockNum_; }
  int32_t nMenuIDIndex() const { return nMenuIDIndex_; }
  int32_t nParentIDIndex() const { return nParentIDIndex_; }
  int32_t nMenuNameIndex() const { return nMenuNameIndex_; }
  int32_t nMenuType() const { return nMenuType_; }
  int32_t nMarketIndex() const { return nMarketIndex_; }
  int32_t nMenuPaixu() const { return nMenuPaixu_; }
  int32_t nShowFlag() const { return nShowFlag_; }

  // The menu line (14 fields joined by "|") a market-menu answer writes for a row of at
  // least 5 columns, for the current device.
  static std::string menuLineForRow(const std::vector<std::string>& row);
  // The image names of home-page rows that may become files: letters, digits, "_", "-" and
  // "." only, and no "..".
  static bool isSafeHomePageName(std::string_view name);

private:
  void init();
  void sendRequest(std::string_view action, sys::Value& dict);
  std::string reqno() const;

  void onMarketMenuAnswer(qzrNewMSParse& answer);
  void onHomePageAnswer(qzrNewMSParse& answer);
  void onInfoUrlAnswer(qzrNewMSParse& answer);
  void onLogVolumeAnswer(qzrNewMSParse& answer);
  void onUserStockAnswer(qzrNewMSParse& answer);

  std::optional<sys::Value> pReportMenu_;
  std::optional<sys::Value> pOutlineList_;
  std::optional<sys::Value> pOutlineCell_;
  std::string strVolume_;
  std::string strVersion_;
  int32_t nNewMenu_ = -1;
  int32_t nStockNum_ = 0;
  int32_t nMenuIDIndex_ = -1;
  int32_t nParentIDIndex_ = -1;
  int32_t nMenuNameIndex_ = -1;
  int32_t nMenuType_ = -1;
  int32_t nMarketIndex_ = -1;
  int32_t nMenuPaixu_ = -1;
  int32_t nShowFlag_ = 0;
  sys::ObserverToken logVolumeObserver_;
};

// Registers the class hook the hub calls ("GetSubMenuById:nsID_:", made on first use).
void qzrRegisterInitReportMarketMenuHooks();
