// qzrCommRequestView: the never-shown view that shows documents web pages ask for (web
// action 10054 through the application object's qzrDownloadFile:). A document on the web is
// opened by its http(s) URL in the shared document page; any other document is asked of a
// server link (the trading link, or the information link for ReqLinkType 2) and arrives
// Base64-encoded in a named answer field, which is saved as "查看资讯<FILENAME>" (the
// answer's own name, "查看资讯.<type>" without one; the extension of the document's kind) in
// the home's temporary folder (qzrSaveServerDocument) and announced with
// "QZRNotifi_OpenDocument", empty or damaged too (the preview then says why it cannot show
// it); one that cannot be saved is told in a message box.
// The view stays a listener of each link it used (the link keeps it).
// Main thread only.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_new_reqno.h"
#include "framework/qzr_base_view.h"
#include "framework/qzr_wait_indicator.h"
#include "platform/sys/value.h"

class qzrNewMSParse;

class qzrCommRequestView : public QZRUIBaseView, public qzrSocketDataDelegate, public qzrUIProgressViewDelegate {
public:
  static constexpr const char* kDefaultFileType = "pdf";
  static constexpr const char* kWaitDownload = "正在下载文件数据...";
  static constexpr const char* kWaitOpen = "正在打开文件...";

  std::string className() const override { return "qzrCommRequestView"; }

  // The parameter text: "&&"-separated pairs with "qzrfiledata", "qzrfiletype" and the
  // required "url" (URL-encoded, itself "&"-separated request pairs). An http(s) URL without
  // "funcId" opens the shared document page from the stack on screen (a side panel's when
  // one is open); anything else is sent as the document request, when it names an Action.
  void DownloadFile(const std::string& text);

  // The document answer: NO when not for this view's latest request; YES when taken (or
  // ignored after a cancel or for another action).
  using qzrSocketDataDelegate::OnCommNotify;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // The user cancelled the wait: the answer of the request in flight is dropped.
  void qzrUIProgressViewCancel(qzrUIProgressView& indicator) override;

  // The file's extension: 1 to 8 ASCII letters or digits; anything else (and "undefined",
  // any case, or nothing) is "pdf", so a page's parameter never leaves the folder.
  static std::string safeFileType(std::string_view type);
  // Saves the document of an answer (its Base64 field `field`) as the answer's FILENAME names
  // it (qzrSaveServerDocument: its last path part, "." and ".." and names with control
  // characters taken as no name; `type` where its kind names no extension): the file's path,
  // or nothing when it could not be saved (logged).
  static std::optional<std::filesystem::path> saveDocument(const qzrNewMSParse& answer, std::string_view field,
                                                           std::string_view type);
  // The bytes of a document answer's Base64 field: decoded; nothing for an empty or missing
  // field (an empty document); the text as it came when it is no Base64 (a damaged one).
  static std::string documentBytes(const qzrNewMSParse& answer, std::string_view field);

  const std::string& nsQzrFileData() const { return nsQzrFileData_; }
  const std::string& nsQzrFileType() const { return nsQzrFileType_; }
  const std::string& nsReqAction() const { return nsReqAction_; }
  bool bCancel() const { return bCancel_; }

private:
  std::string nsQzrFileData_;
  std::string nsQzrFileType_;
  bool bCancel_ = false;
  std::string nsReqAction_;
  QzrListenerKey key_;
};
