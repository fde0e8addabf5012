// The ajax bridge of qzrHTTPConnection: /reqxml and /reqbinary become a request on a server
// link (qzrHTTPSendData), whose answer goes back to the page as JSON, or, for a document,
// into a file the document page opens. Every request gets exactly one reply: the answer's,
// the error reply of a time-out or link failure, or the error reply of a missing action.
//
// The request is built and sent on the main loop (the links, the sessions and the local
// values live there); answers and link failures arrive there, a time-out on the global
// queue, and the reply is written from wherever the end happened.
#include <optional>
#include <string>
#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_status_bar.h"
#include "core/qzr_utility.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_saved_document.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "web/qzr_comm_request_view.h"
#include "web/qzr_http_connection.h"
#include "web/qzr_http_data.h"
#include "web/qzr_web_log.h"

namespace {

constexpr int kAjaxOk = 1;
constexpr int kAjaxFailed = -1;
constexpr int64_t kAjaxLinkQuotes = 0;
constexpr int64_t kAjaxLinkInfo = 2;
constexpr int64_t kAjaxLinkAccountOpening = 4;
constexpr int64_t kAjaxLinkTrade = 1;
constexpr std::string_view kAjaxBadDocumentName = "文件名无效";

// A dictionary entry as text when it is a non-empty text (any letter case of the key).
std::string ajaxEntryText(const sys::Value& dict, std::string_view key) {
  if (!dict.is_object()) return {};
  return sys::asText(qzrObjectForKey(dict, key));
}

std::string ajaxDump(const sys::Value& dict) { return dict.dump(1, '\t', false, sys::Value::error_handler_t::replace); }

}  // namespace

std::shared_ptr<qzrMoblieStockComm> qzrHTTPConnection::commOfLinkType(int64_t linkType) {
  switch (linkType) {
    case kAjaxLinkQuotes:
      return qzrMoblieStockComm::getSharehqInstance();
    case kAjaxLinkInfo:
      return qzrMoblieStockComm::getSharezxInstance();
    case kAjaxLinkAccountOpening:
      return qzrMoblieStockComm::getSharekhInstance();
    default:
      return qzrMoblieStockComm::getShareInstance();
  }
}

int64_t qzrHTTPConnection::ajaxLinkType(const sys::Value& query, const sys::Value& body) {
  if (const std::string type = ajaxEntryText(query, "ReqLinkType"); !type.empty()) return sys::intValue(type);
  if (const std::string type = ajaxEntryText(body, "ReqLinkType"); !type.empty()) return sys::intValue(type);
  return QZRAppObj::bKHOpen() ? kAjaxLinkAccountOpening : kAjaxLinkTrade;
}

void qzrHTTPConnection::OnDealRequestData(sys::Value& dict, const sys::Value* query, const sys::Value* body,
                                          int64_t tokenType) {
  const bool detail = qzrWebLogOn(kQzrLogDetails);
  if (detail) {
    qzrWebLog(kQzrLogDetails, "**********替换前**********************");
    if (query) qzrWebLog(kQzrLogDetails, ajaxDump(*query));
    if (body) qzrWebLog(kQzrLogDetails, ajaxDump(*body));
  }
  if (!dict.is_object()) dict = sys::Value::object();
  if (query) qzrHTTPData::replaceValue(dict, *query, tokenType);
  if (body) qzrHTTPData::replaceValue(dict, *body, tokenType);
  nqzrReq_ = nqzrReq_ > 65533 ? 1 : nqzrReq_ + 1;
  removeQzrObjectForKey(dict, "Reqno");
  setQzrValue(dict, "Reqno", qzrMakeReqno(requesterKey_, nqzrReq_));
  if (detail) {
    qzrWebLog(kQzrLogDetails, "**********替换后**********************");
    qzrWebLog(kQzrLogDetails, ajaxDump(dict));
  }
}

void qzrHTTPConnection::ajaxRoute(bool binary, sys::Value query, sys::Value body, int64_t tokenType) {
  // Binary requests go to the information link unless the page names another.
  if (binary && !qzrObjectForKey(query, "ReqLinkType")) query["ReqLinkType"] = "2";
  onMainLoop([query = std::move(query), body = std::move(body), tokenType](qzrHTTPConnection& connection) {
    const int64_t linkType = ajaxLinkType(query, body);
    sys::Value dict = sys::Value::object();
    connection.OnDealRequestData(dict, &query, &body, tokenType);
    if (ajaxEntryText(dict, "Action").empty()) {
      connection.doReplyErrToServer(kQzrAjaxBridgeError, std::string(kQzrAjaxNoAction));
      return;
    }
    auto sender = qzrHTTPSendData::create(std::move(dict));
    sender->setQzrdelegate(std::static_pointer_cast<qzrHTTPConnection>(connection.shared_from_this()));
    if (!sender->socketSendData(commOfLinkType(linkType), qzrHTTPSendData::kDefaultTimeout))
      connection.onSenddataError(nullptr, qzrHTTPSendData::kErrorLinkFailed);
  });
}

// ---- replies -------------------------------------------------------------------------------

std::optional<uint64_t> qzrHTTPConnection::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) {
  return OnCommNotify(answer, event, nullptr);
}

std::optional<uint64_t> qzrHTTPConnection::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*,
                                                        const sys::Value* sendData) {
  if (!answer || socketGone_) return 0;
  if (!answer->IsIphoneKey(requesterKey_.qzrListenerKey(), nqzrReq_)) return 0;
  if (answer->GetAction() == kQzrAjaxDocumentAction) {
    if (answer->GetErrorNo() < 0) {
      const std::string message = answer->GetErrorMessage().value_or(std::string());
      qzrShowMessageAnimated(message, true);
      doReplyErrToServer(kAjaxFailed, message);
      return 0;
    }
    replyWithDocument(*answer, sendData);
    return 1;
  }
  std::optional<sys::Value> json = answer->GetJsonData();
  if (!json) {
    // An answer without fields has no JSON form: the page still gets its one reply.
    doReplyErrToServer(kAjaxFailed, std::nullopt);
    return 1;
  }
  doReplyDataToServer(&*json);
  return 1;
}

void qzrHTTPConnection::replyWithDocument(qzrNewMSParse& answer, const sys::Value* sendData) {
  std::string requested = sendData ? ajaxEntryText(*sendData, "FILENAME") : std::string();
  if (requested.empty()) requested = answer.GetByName("FILENAME").value_or(std::string());
  const auto name = qzrDocumentOwnName(requested);
  if (!name) {
    qzrWebLog(kQzrLogErrors, "document name refused: " + requested);
    doReplyErrToServer(kAjaxFailed, std::string(kAjaxBadDocumentName));
    return;
  }
  // An empty or damaged document is saved too: the preview says why it cannot show it, never
  // an older document of the same name. One that cannot be saved is told as a failure.
  const auto saved = qzrSaveServerDocument(*name, qzrCommRequestView::documentBytes(answer, "Grid"),
                                           qzrCommRequestView::kDefaultFileType);
  if (!saved) {
    qzrWebLog(kQzrLogErrors, "document not saved: " + requested);
    qzrShowMessageAnimated(std::string(kQzrDocumentNotSavedText), true);
    doReplyErrToServer(kAjaxFailed, std::string(kQzrDocumentNotSavedText));
    return;
  }
  sys::NotificationCenter::shared().post(kQzrNotifiOpenDocument, sys::Param(saved->string()));
  doReplyErrToServer(kAjaxOk, std::nullopt);
}

std::optional<uint64_t> qzrHTTPConnection::onSenddataError(const sys::Value*, int type) {
  if (type != qzrHTTPSendData::kErrorTimeout && type != qzrHTTPSendData::kErrorLinkFailed) return 0;
  const std::string text(type == qzrHTTPSendData::kErrorTimeout ? kQzrAjaxTimeoutText : kQzrAjaxFailedText);
  sys::MainLoop::shared().post([text] { qzrStatusBar::qzrShowMessageInStatus(text); });
  if (socketGone_) return 0;
  doReplyErrToServer(kQzrAjaxBridgeError, std::nullopt);
  return 0;
}
