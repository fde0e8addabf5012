#include "web/qzr_web_view.h"

#include <map>

#include <fmt/format.h>
#include <vector>

#include "comm/comm_log.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_http_file_path.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_skin.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/file.h"
#include "platform/sys/text.h"
#include "platform/sys/url.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "web/qzr_http_data.h"
#include "web/qzr_http_settings.h"

// Lists the web view among the trading link's listeners without keeping it alive.
class qzrWebViewLinkRelay : public qzrSocketDataDelegate {
public:
  explicit qzrWebViewLinkRelay(std::weak_ptr<qzrWebView> view) : view_(std::move(view)) {}
  using qzrSocketDataDelegate::OnCommNotify;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override {
    if (auto view = view_.lock()) return view->OnCommNotify(answer, event);
    return std::nullopt;
  }

private:
  std::weak_ptr<qzrWebView> view_;
};

namespace {

constexpr std::string_view kWebViewInboxAction = "41047";
constexpr std::string_view kWebViewPlaceholderOpen = "($";

// Fills the "($name)" placeholders of one partner-link value with the values the settings
// let the partner receive (the hook's value when not empty, else the base local value; the
// page map is not asked), each percent-escaped. Names the partner may not receive stay in place. `filled` counts
// the placeholders replaced; false when a "($" has no ")" (the item is then left out). The
// scan ends after kQzrPlaceholderScanLimit placeholders or past kQzrPlaceholderTextLimit
// bytes, so a value that holds its own placeholder cannot run it for ever.
bool webViewFillPartnerValue(std::string& text, const std::shared_ptr<qzrJYLoginInfo>& session, int& filled) {
  auto data = qzrHTTPData::getShareInstance();
  int seen = 0;
  std::size_t at = text.find(kWebViewPlaceholderOpen);
  while (at != std::string::npos) {
    const std::size_t close = text.find(')', at);
    if (close == std::string::npos) return false;
    if (++seen > kQzrPlaceholderScanLimit || text.size() > kQzrPlaceholderTextLimit) {
      qzrCommLog(2, "partner link: placeholder scan ended at its bound");
      break;
    }
    const std::string token = text.substr(at, close - at + 1);
    const std::string name = text.substr(at + 2, close - at - 2);
    std::optional<std::string> value;
    if (qzrPartnerMayReceive(name)) {
      value = qzrHTTPData::localValueExten(name, session);
      if (!value || value->empty()) value = data->getlocalValue(name);
    }
    // A value is one query value: "&", "=", "#" and the rest are escaped in it.
    if (value) value = sys::percentEscapeExcept(*value, "");
    std::size_t next = close + 1;
    if (value) {
      if (text.size() - token.size() + value->size() > kQzrPlaceholderTextLimit) {
        qzrCommLog(2, "partner link: placeholder scan ended at its bound");
        break;
      }
      text.replace(at, token.size(), *value);
      ++filled;
      // The next search starts where the ")" stood, or over the whole text when the
      // text is now shorter than that.
      next = close < text.size() ? close : 0;
    }
    at = text.find(kWebViewPlaceholderOpen, next);
  }
  return true;
}

}  // namespace

std::shared_ptr<qzrWebView> qzrWebView::initWithFrame(gfx::Rect frame) { return std::make_shared<qzrWebView>(frame); }

qzrWebView::qzrWebView(gfx::Rect frame) : qzrBaseUIWebView(frame) {
  // The black page background belongs to the dark skin only.
  bblackground = qzrSkinIndex() == 0;
}

void qzrWebView::followSkinChange() {
  bblackground = qzrSkinIndex() == 0;
  qzrHTTPWebView::followSkinChange();
}

std::shared_ptr<qzrWebView> qzrWebView::webSelf() {
  return std::static_pointer_cast<qzrWebView>(selfPtr());
}

void qzrWebView::setWebURL(std::optional<std::string_view> url) {
  if (url && !url->empty()) {
    nsURL_ = std::string(*url);
    if (!qzrHasWebScheme(nsURL_)) nsURL_ = "http://" + nsURL_;
  }
  if (nsURL_.empty()) return;
  qzrBaseUIWebView::setWebURL(nsURL_);
}

void qzrWebView::setLocalWebURL(std::string_view url) {
  nsURL_ = std::string(url);
  qzrBaseUIWebView::setLocalWebURL(url);
}

bool qzrWebView::isRootPage() {
  auto d = qzrDelegate();
  return d && d->qzrWebViewIsRoot(*this).value_or(false);
}

// ---- link decision

std::optional<std::string> qzrWebView::partnerSiteURL(const std::string& url) {
  // The partner is the configured site exactly: the same scheme, host and port, compared as
  // browsers compare them (a look-alike such as the site's name followed by more, or put
  // before an "@", is another site), and session values travel only over https, so a plain
  // http link loads unfilled.
  const auto partner = sys::urlOrigin(qzrPartnerSiteAddress());
  const auto target = sys::urlOrigin(url);
  const auto parts = sys::parseUrl(url);
  if (!partner || !target || !parts || *target != *partner || target->scheme != "https") return std::nullopt;
  // A URL this view filled itself loads as it is (its values may hold placeholder text).
  if (!partnerFilled_.empty() &&
      sys::urlWithoutQueryParameter(url, "QZRREQUESTCRC") == partnerFilled_) {
    partnerFilled_.clear();
    return std::nullopt;
  }
  if (!parts->hasQuery) return sys::toLower(url);
  // The address is rebuilt from what was read, so the scheme and host are written as the
  // load reads them ("HTTPS://Host" becomes "https://host").
  std::string rebuilt = "https://" + target->host + (target->port == 443 ? std::string() : fmt::format(":{}", target->port)) +
                        parts->path + "?";
  // Every item is kept, a key given twice with each of its values, in key order.
  std::multimap<std::string, std::string> items;
  const auto session = qzrJYLoginInfo::GetCurJYLoginInfo(0);
  int filled = 0;
  for (const std::string& item : sys::split(parts->query, "&")) {
    const std::vector<std::string> kv = sys::split(item, "=");
    if (kv.size() != 2) continue;
    // The container's check parameter is not the partner's: the load adds a fresh one.
    if (sys::equalsIgnoreCase(kv[0], "QZRREQUESTCRC")) continue;
    std::string value = kv[1];
    if (!webViewFillPartnerValue(value, session, filled)) continue;
    items.emplace(kv[0], std::move(value));
  }
  if (filled == 0) return std::nullopt;
  bool first = true;
  for (const auto& [key, value] : items) {
    if (!first) rebuilt += "&";
    first = false;
    rebuilt += sys::toLower(key) + "=" + value;
  }
  partnerFilled_ = rebuilt;
  return rebuilt;
}

std::optional<bool> qzrWebView::shouldStartLoadWithRequest(ui::WebView& web, const ui::URLRequest& request,
                                                           ui::WebViewNavigationType type) {
  auto keep = webSelf();
  if (auto verdict = qzrBaseUIWebView::shouldStartLoadWithRequest(web, request, type); verdict && !*verdict)
    return false;
  std::string url = request.mainDocumentURL.empty() ? request.url : request.mainDocumentURL;
  if (!url.empty() && url.back() == '/') url.pop_back();
  if (auto instead = partnerSiteURL(url)) {
    setWebURL(*instead);
    return false;
  }
  if (tag() == kQzrWebRiskQuestionnaireTag) {
    const std::size_t at = url.find("sum=");
    if (at != std::string::npos && at != 0) {
      // The score ends at the next parameter: a loopback link comes back with the check
      // parameter appended, which is no part of it.
      std::string score = url.substr(at + 4);
      score = score.substr(0, score.find_first_of("&#"));
      if (score.empty()) return true;
      auto owner = std::dynamic_pointer_cast<qzrWebViewDelegate>(qzrDelegate());
      if (owner && owner->answersDoSendFXCP()) {
        if (auto nav = qzrmsg::currentNav()) nav->popViewControllerAnimated(false);
        owner->DoSendFXCP(sys::intValue(score));
      }
      return false;
    }
  }
  return true;
}

// ---- tool bar and clearing

bool qzrWebView::OnToolbarMenuClick(long tag) {
  auto keep = webSelf();
  switch (tag) {
    case kQzrWebToolSign:
      if (auto owner = std::dynamic_pointer_cast<qzrWebViewDelegate>(qzrDelegate())) owner->DealToolClick(*this);
      return true;
    case kQzrWebToolClear:
      if (nWebType == kQzrWebTypeInBox) ClearInBox(false);
      else if (nWebType == kQzrWebTypeCollect) ClearCollect(false);
      return true;
    case kQzrWebToolClose: {
      auto nav = qzrmsg::currentNav();
      if (!nav) return true;
      if (auto* page = dynamic_cast<QZRUIBaseViewController*>(nav->topViewController())) page->PopViewControllerDismiss();
      nav->popViewControllerAnimated(false);
      return true;
    }
    default:
      return false;
  }
}

void qzrWebView::ClearCollect(bool confirmed) {
  if (!confirmed) {
    showMessageBox(*this, "确定清空收藏夹记录？ ", 3, kQzrWebClearCollectBox,
                   std::weak_ptr<QZRUIMessageBoxDelegate>(webSelf()), "清空收藏夹", "清空", "取消");
    return;
  }
  // The favourites are the private file "InfoCenterMyNews" of the favourites page.
  sys::createDirectories(qzrHttpPrivateFilepath(""));
  sys::writeFileAtomic(qzrHttpPrivateFilepath("InfoCenterMyNews"), "");
  setWebURL(std::nullopt);
}

void qzrWebView::ClearInBox(bool confirmed) {
  if (!confirmed) {
    showMessageBox(*this, "确定清空收件箱？ ", 3, kQzrWebClearInBoxBox,
                   std::weak_ptr<QZRUIMessageBoxDelegate>(webSelf()), "清空收件箱", "清空", "取消");
    return;
  }
  auto comm = qzrMoblieStockComm::getShareInstance();
  if (!relay_) {
    relay_ = std::make_shared<qzrWebViewLinkRelay>(webSelf());
    comm->addObj(relay_);
  }
  nqzrReqNo_ = qzrNextRequestCounter(static_cast<std::uint16_t>(nqzrReqNo_));
  sys::Value request = sys::Value::object();
  request["Reqno"] = qzrMakeReqno(key_, nqzrReqNo_);
  request["id"] = "!";
  comm->onSendDataAction(kWebViewInboxAction, request);
}

void qzrWebView::QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) {
  if (index != 0) return;
  if (box.tag() == kQzrWebClearCollectBox) ClearCollect(true);
  else if (box.tag() == kQzrWebClearInBoxBox) ClearInBox(true);
}

void qzrWebView::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  if (index != 0) return;
  if (alert.tag() == kQzrWebClearCollectBox) ClearCollect(true);
  else if (alert.tag() == kQzrWebClearInBoxBox) ClearInBox(true);
}

std::optional<uint64_t> qzrWebView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || !answer->IsIphoneKey(key_.qzrListenerKey(), nqzrReqNo_)) return 0;
  if (answer->GetAction() != sys::intValue(kWebViewInboxAction)) return 1;
  auto keep = webSelf();
  leaveTradeLink();
  if (auto message = answer->GetErrorMessage(); message && !message->empty())
    showMessageBox(*this, *message, 0, 0, std::weak_ptr<QZRUIMessageBoxDelegate>(), "清空收件箱");
  if (answer->GetErrorNo() >= 0) setWebURL(std::nullopt);
  return 1;
}

bool qzrWebView::listensOnTradeLink() const {
  auto comm = qzrMoblieStockComm::getInstance();
  return relay_ && comm && comm->hasListener(relay_.get());
}

void qzrWebView::leaveTradeLink() {
  if (!relay_) return;
  if (auto comm = qzrMoblieStockComm::getInstance()) comm->removeObj(relay_.get());
  relay_.reset();
}

void qzrWebView::willMoveToWindow(ui::Window* newWindow) {
  qzrBaseUIWebView::willMoveToWindow(newWindow);
  if (!newWindow) leaveTradeLink();
}

void qzrRegisterWebViewClass() {
  sys::ClassRegistry::shared().addBuiltin(
      "qzrWebView",
      [] { return std::static_pointer_cast<sys::Object>(qzrWebView::initWithFrame(gfx::Rect(0, 0, 320, 460))); },
      "qzrBaseUIWebView");
}
