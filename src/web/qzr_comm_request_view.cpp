/*
 * Takes a document from a web page's parameter text to the screen, at once for a plain web URL and
 * in two steps otherwise. DownloadFile keeps the answer field, file type, action and request
 * number in members and sends the request. OnCommNotify later checks the answer against those
 * members, saves the named field and posts the file's path. The cancel callback joins the two
 * steps through bCancel_, which is tested before anything is saved.
 */
#include "web/qzr_comm_request_view.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "comm/comm_log.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_http_private.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_popup_pages.h"
#include "framework/qzr_saved_document.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/crypto.h"
#include "platform/sys/file.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "platform/ui/navigation_controller.h"
#include "web/qzr_http_data.h"

namespace {

// The stack a document opens from: the current one, or an open side panel's.
std::shared_ptr<ui::ViewController> commRequestStack() {
  auto stack = qzrCurrentNavigationController();
  auto root = qzrRootTabBarController();
  if (!root) return stack;
  std::shared_ptr<ui::ViewController> side;
  const int32_t open = root->getSideToClose();
  if (open == 4) side = root->rightVC();
  else if (open == 2) side = root->leftVC();
  // A side controller outside a navigation controller, or a side value other than 4 or 2, falls
  // back to the current stack.
  if (auto* nav = side ? side->navigationController() : nullptr) {
    return std::static_pointer_cast<ui::ViewController>(nav->shared_from_this());
  }
  return stack;
}

bool commRequestIsWebURL(std::string_view url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

// The letters' case is kept: "DOCX" comes back unchanged, while "tar.gz" fails on its dot and
// becomes "pdf".
std::string qzrCommRequestView::safeFileType(std::string_view type) {
  if (type.empty() || type.size() > 8 || sys::equalsIgnoreCase(type, "undefined")) return kDefaultFileType;
  for (char c : type) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return kDefaultFileType;
  }
  return std::string(type);
}

void qzrCommRequestView::DownloadFile(const std::string& text) {
  // Cleared before any early return, so a call without text does not leave the names of the call
  // before it.
  nsQzrFileType_.clear();
  nsQzrFileData_.clear();
  if (text.empty()) return;
  const sys::Value pairs = qzrNSMutableDictionarySeparatedByString(text, "&&");
  nsQzrFileData_ = sys::dictText(pairs, "qzrfiledata");
  const std::string asked = sys::dictText(pairs, "qzrfiletype");
  nsQzrFileType_ = safeFileType(asked);
  // Logs only a real replacement: "tar.gz" is reported, a missing type or "undefined" is not.
  if (nsQzrFileType_ != asked && !asked.empty() && !sys::equalsIgnoreCase(asked, "undefined"))
    qzrCommLogAlways("document request: file type \"" + asked + "\" not taken, stored as " + nsQzrFileType_);
  const std::string encoded = sys::dictText(pairs, "url");
  if (encoded.empty()) return;
  // Decoded only after the outer split, so an encoded "&" inside the URL cannot break up the outer
  // pairs.
  const std::string url = qzrdecodeURLString(encoded).value_or(std::string());
  const sys::Value request = qzrNSMutableDictionarySeparatedByString(url, "&");
  // A "funcId" marks a server request even when the text starts like a web address.
  if (!request.contains("funcId") && commRequestIsWebURL(url)) {
    auto page = qzrUIDocumentViewController::getShareInstance();
    QZRUIBaseVCMsg::IPadPushViewController(commRequestStack(), page);
    page->OpenDocumentWithURL(url);
    return;
  }
  if (!request.is_object() || request.empty()) return;

  // The request as the ajax bridge builds one: filtered keys dropped, placeholders filled.
  sys::Value dict = sys::Value::object();
  qzrHTTPData::replaceValue(dict, request, sys::intValue(sys::dictText(request, "tokentype")));
  nsReqAction_ = sys::dictText(dict, "Action");
  // The action may be absent from the built dictionary, so the page's own pairs are the second
  // source; with neither, nothing is sent.
  if (nsReqAction_.empty()) nsReqAction_ = sys::dictText(request, "Action");
  if (nsReqAction_.empty()) return;
  // Must come before Reqno is built: OnCommNotify tests answers against this same stored number.
  setNqzrReqNo(qzrNextRequestCounter(nqzrReqNo()));
  const auto funcId = static_cast<std::int32_t>(sys::intValue(sys::dictText(request, "funcId")));
  dict["Reqno"] = qzrMakeReqnoEx(key_, nqzrReqNo(), 0, 1, funcId);
  auto comm = sys::dictText(request, "ReqLinkType") == "2" ? qzrMoblieStockComm::getSharezxInstance()
                                                          : qzrMoblieStockComm::getShareInstance();
  auto self = std::dynamic_pointer_cast<qzrCommRequestView>(shared_from_this());
  // Registered before sending so that the answer finds its listener; the test keeps a repeated
  // download from adding the view twice.
  if (!comm->hasListener(self.get())) comm->addObj(self);
  comm->onSendDataAction(nsReqAction_, dict);
  // A cancel leaves the flag set, and without this reset the new request's answer would be dropped
  // as well.
  bCancel_ = false;
  qzrUIProgressView::showWithMsg(kWaitDownload, std::weak_ptr<qzrUIProgressViewDelegate>(self));
}

std::optional<uint64_t> qzrCommRequestView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || !answer->IsIphoneKey(key_.qzrListenerKey(), nqzrReqNo())) return 0;
  // The action is compared as text because it was kept as the page wrote it.
  if (std::to_string(answer->GetAction()) != nsReqAction_ || bCancel_) return 1;
  // Only negative numbers are errors; zero and positive ones go on to saving.
  if (answer->GetErrorNo() < 0) {
    bCancel_ = false;
    qzrUIProgressView::hidden();
    showMessageBox(*this, answer->GetErrorMessage().value_or(""), 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
    return 0;
  }
  if (nsQzrFileData_.empty()) {
    bCancel_ = false;
    qzrUIProgressView::hidden();
    return 0;
  }
  // Every document answered and saved is shown: an empty or damaged one by the preview's
  // reason. One that could not be saved is told so.
  qzrUIProgressView::showWithMsg(kWaitOpen);
  const auto saved = saveDocument(*answer, nsQzrFileData_, nsQzrFileType_);
  bCancel_ = false;
  qzrUIProgressView::hidden();
  if (!saved) {
    showMessageBox(*this, std::string(kQzrDocumentNotSavedText), 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
    return 1;
  }
  sys::NotificationCenter::shared().post(kQzrNotifiOpenDocument, sys::Param(saved->string()));
  return 1;
}

std::optional<std::filesystem::path> qzrCommRequestView::saveDocument(const qzrNewMSParse& answer,
                                                                     std::string_view field, std::string_view type) {
  // A name that is no plain name is no name: the document goes by its type alone.
  const std::string given = answer.GetByName("FILENAME").value_or(std::string());
  const std::string own = qzrDocumentOwnName(given).value_or(std::string());
  // The type is checked again because this static method can be called without DownloadFile; a
  // type already checked passes unchanged.
  auto saved = qzrSaveServerDocument(own, documentBytes(answer, field), safeFileType(type));
  if (!saved) qzrCommLogAlways("document not saved: " + given);
  return saved;
}

std::string qzrCommRequestView::documentBytes(const qzrNewMSParse& answer, std::string_view field) {
  const std::string text = answer.GetByName(field).value_or(std::string());
  if (text.empty()) return {};
  // Text that is no Base64 is kept as it came: the preview finds it damaged.
  return sys::base64Decode(text).value_or(text);
}

void qzrCommRequestView::qzrUIProgressViewCancel(qzrUIProgressView&) {
  // The request itself is not withdrawn: its answer still arrives, and OnCommNotify takes it and
  // returns 1 without saving.
  bCancel_ = true;
  qzrUIProgressView::hidden();
}
