// qzrUserStock: the user's own-stock list and recently viewed stocks, kept in the Documents
// folder ("qzrUserStock", oldest first; "qzrRecentStockNew", newest first), the change
// notifications "qzrUserStock" and "qzrRectStock", and the own-stock sync with the server
// on the quote link (actions 47 add/delete/merge, 41 upload, 56 download).
//
// The lists live only in their files: every class operation reads the file afresh and
// writes it back; nothing is cached. The one shared instance exists to send the sync
// requests and take their answers: it is registered with the quote link (which holds it)
// from its creation until freeShareClass. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_message_box.h"
#include "platform/sys/object.h"
#include "platform/sys/value.h"

class qzrStockInfo;
class qzrNewMSParse;

// Notification names the store posts (no object).
inline constexpr const char* kQzrNotifiUserStock = "qzrUserStock";  // own-stock list changed
inline constexpr const char* kQzrNotifiRectStock = "qzrRectStock";  // recent list changed (tablets)

class qzrUserStock : public sys::Object, public qzrSocketDataDelegate, public QZRUIMessageBoxDelegate {
public:
  // Confirmation box tags and their texts.
  static constexpr int32_t kTagDownload = 4626;
  static constexpr int32_t kTagUpload = 4627;
  static constexpr int32_t kTagMerge = 4628;
  static constexpr const char* kSyncTitle = "自选股云同步";
  static constexpr const char* kUploadAsk = "确定要将手机本地自选股上传至服务器，且覆盖服务器原有自选股?";
  static constexpr const char* kDownloadAsk = "确定将服务器中自选股下载至手机，且覆盖手机本地自选股?";
  static constexpr const char* kMergeAsk = "确定将手机本地自选股和服务器自选股进行合并?";
  static constexpr const char* kSyncDone = "操作成功";
  // The head of the text logged and reported when the own-stock list could not be written.
  static constexpr const char* kSaveFailed = "本地保存自选股失败:";

  // ---- the own-stock list
  // The configured default own stocks ("qzrDefaultUserStock"); an empty array when none.
  static sys::Value defaultUserStockList();
  // The own-stock list, newest first (a new array, the stored order reversed).
  static std::optional<sys::Value> GetUserStockArray() { return GetUserStockArray(false); }
  // YES: the stored array as read (oldest first); NO: newest first. Nothing when there is
  // no list (no Documents file and none in the bundle).
  static std::optional<sys::Value> GetUserStockArray(bool stored);
  // Stores the array (oldest first) as the own-stock list; with `post` then posts
  // "qzrUserStock" (also for a value that is not an array, which is not written).
  static void SaveUserStockArray(const sys::Value& array) { SaveUserStockArray(array, false); }
  static void SaveUserStockArray(const sys::Value& array, bool post);
  static void postUserStockChange();
  // The entries in the other order (stored oldest first, shown newest first).
  static sys::Value reversedList(const sys::Value& list);
  // Position in the stored (oldest-first) list of the first entry whose code equals the
  // stock's, blanks removed from both; -1 for an empty code, no list, an empty one or no match.
  static int IndexUserStock(const qzrStockInfo* stock);
  // Appends the stock as the newest (an entry of the same code is moved, not doubled),
  // tells the server with a registered mobile number, posts "qzrUserStock".
  static void AddUserStock(const qzrStockInfo* stock);
  // Removes the stock, tells the server with a registered mobile number, posts "qzrUserStock".
  static void DelUserStock(const qzrStockInfo* stock);
  // Only the server delete (action 47, Direction "1"), with a registered mobile number.
  static void SendDelUserStockReq(const qzrStockInfo* stock);
  // The own-stock codes joined by ",", newest first. An empty list is first seeded with the
  // configured defaults (stored in configured order, no notification), which this call
  // lists in configured order. The flag is not used.
  static std::string GetNSUserStock(bool unused = true);

  // ---- recent stocks
  // The recent codes joined by ",", newest first; "" for none.
  static std::string GetNSRecentStock();
  // Puts the stock at the front of the recent list.
  static void AddRecentStock(const qzrStockInfo* stock);
  static void ClearRecentStock();
  // Posts "qzrRectStock" on a tablet, nothing on a phone.
  static void postRecentStockChange();

  // ---- server sync (class operations)
  // YES: asks first, uploads on OK; NO: uploads at once.
  static void UploadUserStock(bool ask = false);
  static void DownloadUserStock();  // asks, then downloads on OK
  static void MergerUserStock();    // asks, then merges on OK
  // Once, when the own-stock list is empty or absent and the legacy block file
  // (Documents "QzrData/Block/UserStock.blk", 56-byte records) exists: its records become
  // the own-stock list (code, name, market type 0, first record oldest) when there are any;
  // the file is deleted in either case.
  static void readOldVersionUserStock();

  // ---- the shared instance
  static std::shared_ptr<qzrUserStock> getShareClass();  // made on first use
  static std::shared_ptr<qzrUserStock> initShareClass();
  static std::shared_ptr<qzrUserStock> existingShareClass();
  // Unregisters the instance from the quote link and releases it (counter 0).
  static void freeShareClass();

  qzrUserStock();
  std::string className() const override { return "qzrUserStock"; }

  // Send the sync requests on the quote link.
  void Upload();
  void Download();
  void Merger();

  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  using qzrSocketDataDelegate::OnCommNotify;
  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override;
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;
  using ui::AlertViewDelegate::clickedButtonAtIndex;

  int32_t nqzrReqno() const { return nqzrReqno_; }
  void setNqzrReqno(int32_t v) { nqzrReqno_ = v; }
  // The download's account; when empty, the account of the current ordinary trading login.
  const std::string& nsAccount() const { return nsAccount_; }
  void setNsAccount(std::string v) { nsAccount_ = std::move(v); }
  std::int64_t qzrListenerKey() const { return key_.qzrListenerKey(); }

private:
  static void askForSync(int32_t tag, const char* text);
  void confirmed(int64_t tag, int64_t index);
  // Advances the counter and sends the request with its Reqno on the quote link.
  void sendSync(std::string_view action, sys::Value& request);
  void storeDownloaded(const qzrNewMSParse& answer);

  int32_t nqzrReqno_ = 1;
  std::string nsAccount_;
  QzrListenerKey key_;
};

// Registers the hooks the message hub calls on "qzrUserStock" (AddRecentStock:,
// UploadUserStock:, DownloadUserStock, MergerUserStock).
void qzrRegisterUserStockHooks();
