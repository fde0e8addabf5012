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
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_message_box.h"
#include "platform/sys/object.h"
#include "platform/sys/value.h"

class qzrStockInfo;
class qzrNewMSParse;
namespace sys {
class Timer;
}

// Notification names the store posts (no object).
inline constexpr const char* kQzrNotifiUserStock = "qzrUserStock";  // own-stock list changed
inline constexpr const char* kQzrNotifiRectStock = "qzrRectStock";  // recent list changed (tablets)

// An own-stock download under way: the fields every window repeats, the rows held so far
// (newest first), the next StartPos, whether the window asked is the larger one from the first
// row that tells a whole list from a cut one, the request number of the window on its way and
// its time-out.
struct qzrUserStockDownload {
  sys::Value request;
  sys::Value rows = sys::Value::array();
  std::size_t nextStart = 1;
  bool checkingWhole = false;
  std::optional<int32_t> reqno;
  std::shared_ptr<sys::Timer> timeout;
  // Whether a change of the server's list sent meanwhile started the download again.
  bool restarted = false;
  // Whether the customer asked for it (the confirmation's OK), rather than the list page.
  bool confirmed = false;
  // The adds and deletes made on this device meanwhile, oldest first ({"Code"}, with
  // "Stock" for an add): they are applied again to the downloaded list.
  sys::Value edits = sys::Value::array();
};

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
  // A download whose later window failed or never came: the local list was kept.
  static constexpr const char* kDownloadIncomplete = "自选股下载未完成，本地自选股未改变";
  // A download the customer confirmed that the server refused without words of its own.
  static constexpr const char* kDownloadRefused = "自选股下载失败，本地自选股未改变";
  // Codes the upload's 6-byte field cannot carry, followed by them joined by ",".
  static constexpr const char* kUploadSkipped = "以下自选股代码超过6位，未上传：";

  // Rows asked for per download window, and how many rows a download takes at most.
  static constexpr std::size_t kDownloadWindow = 200;
  static constexpr std::size_t kDownloadMaxRows = 5000;
  // Seconds a download window may take before the download is given up.
  static constexpr double kDownloadWindowTimeout = 15;
  // Bytes of one code in the upload.
  static constexpr std::size_t kUploadCodeBytes = 6;
  // Recently viewed stocks kept, newest first.
  static constexpr std::size_t kMaxRecentStocks = 300;

  // ---- the own-stock list
  // The own-stock list, newest first (a new array, the stored order reversed).
  static std::optional<sys::Value> GetUserStockArray() { return GetUserStockArray(false); }
  // YES: the stored array as read (oldest first); NO: newest first. Nothing when there is
  // no list (no Documents file and none in the bundle).
  static std::optional<sys::Value> GetUserStockArray(bool stored);
  // Stores the array (oldest first) as the own-stock list; with `post` then posts
  // "qzrUserStock" (also for a value that is not an array, which is not written). Every
  // store keeps one entry per code (blanks removed; the newest wins), stores codes without
  // their outer blanks and leaves out entries without a code.
  static void SaveUserStockArray(const sys::Value& array) { SaveUserStockArray(array, false); }
  static void SaveUserStockArray(const sys::Value& array, bool post);
  static void postUserStockChange();
  // The entries in the other order (stored oldest first, shown newest first).
  static sys::Value reversedList(const sys::Value& list);
  // The list as every store writes it (see SaveUserStockArray), order kept.
  static sys::Value cleanedList(const sys::Value& oldestFirst);
  // When no own-stock list was ever saved: stores the configured defaults (no notification;
  // nothing is stored when none are configured) and answers them in configured order.
  // Nothing once a list was saved, even an empty one: a list the user emptied stays empty.
  static std::optional<sys::Value> seedDefaultUserStock();
  // Position in the stored (oldest-first) list of the first entry whose code equals the
  // stock's, blanks removed from both; -1 for an empty code, no list, an empty one or no match.
  static int IndexUserStock(const qzrStockInfo* stock);
  // Appends the stock as the newest (entries of the same code are moved, not doubled),
  // tells the server with a registered mobile number, posts "qzrUserStock".
  static void AddUserStock(const qzrStockInfo* stock);
  // Removes every entry of the stock's code, tells the server with a registered mobile
  // number, posts "qzrUserStock".
  static void DelUserStock(const qzrStockInfo* stock);
  // Only the server delete (action 47, Direction "1"), with a registered mobile number; the
  // caller removes the stock from the local list. A download under way keeps the delete.
  static void SendDelUserStockReq(const qzrStockInfo* stock);
  // The own-stock list newest first, as the lists and the editor show it. A list that was
  // never saved is first seeded with the configured defaults (seedDefaultUserStock), and shown
  // in the same order as every later read of it shows it: the defaults are stored in their
  // configured order as oldest first, so the last configured stock leads.
  static sys::Value ShownUserStockArray();
  // The codes of ShownUserStockArray joined by ",". The flag is not used.
  static std::string GetNSUserStock(bool unused = true);

  // ---- recent stocks
  // The recent codes joined by ",", newest first, at most kMaxRecentStocks; "" for none.
  static std::string GetNSRecentStock();
  // Puts the stock at the front of the recent list, which keeps its newest kMaxRecentStocks.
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

  // Send the sync requests on the quote link. The upload leaves out codes its 6-byte field
  // cannot carry and names them with its answer; it sends nothing when no code of a
  // non-empty list fits. The download asks window after window (kDownloadWindow rows from
  // StartPos) until a window is short or the answer's total is reached, and replaces the
  // local list only with the whole list: a later window that fails, repeats one already
  // held, or any window that does not come within kDownloadWindowTimeout keeps the local
  // list and says so. A refused first window of a download that was not started again
  // changes nothing; the customer who confirmed the download is told the server's words
  // (kDownloadRefused without any), and the list page's own download says nothing.
  // A full first window answered again comes from a server that does not page, which may
  // hold just those rows or have cut its list at the window asked: unless its total already
  // says more, one window of kDownloadMaxRows from the first row tells, and its rows are the
  // list when they are fewer than asked and no fewer than the first window's.
  // An add, delete, upload or merge sent while a download runs changes the server's list
  // under it: the download starts again from its first window, asked after the change on the
  // same link, and the adds and deletes made on this device meanwhile are applied again to
  // the list it brings (the local list already holds them).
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
  // Advances the counter and sends the request with its Reqno on the quote link; answers the
  // request number sent.
  int32_t sendSync(std::string_view action, sys::Value& request);
  // Sends an add, delete, upload or merge, whose answer is then awaited; a download under
  // way starts again.
  void sendListChange(std::string_view action, sys::Value& request);
  // Notes an add (with the stock) or a delete made on this device for a download under way.
  static void noteLocalEdit(const qzrStockInfo& stock, bool added);
  void takeSyncAnswer(const qzrNewMSParse& answer);
  // The download's windows: asking for one, taking one, starting again, ending the download.
  void requestDownloadWindow();
  void restartDownload();
  void takeDownloadWindow(const qzrNewMSParse& answer);
  // The answer to the larger window from the first row: the whole list, or the local list kept.
  void takeWholeCheck(const qzrNewMSParse& answer, sys::Value rows);
  void endDownload();
  // The rows held are the whole list: they replace the local one.
  void downloadWhole();
  void downloadIncomplete();

  std::optional<qzrUserStockDownload> download_;
  // Codes the upload under way left out.
  std::vector<std::string> uploadSkipped_;
  // The request number of the latest add, delete, upload or merge while its answer is
  // awaited; the download's windows have their own (qzrUserStockDownload::reqno).
  std::optional<int32_t> syncReqno_;

  int32_t nqzrReqno_ = 1;
  std::string nsAccount_;
  QzrListenerKey key_;
};

// Registers the hooks the message hub calls on "qzrUserStock" (AddRecentStock:,
// UploadUserStock:, DownloadUserStock, MergerUserStock).
void qzrRegisterUserStockHooks();
