/*
 * Converts receive-window times between screen and wire form and runs the phone's settings page on
 * top of that. The page controller builds its views first and then sends the query; the answer
 * comes back through OnCommNotify, is matched by request number, and fills the two drop lists.
 * Pressing set takes the opposite path: list texts, then wire texts, then one send. The request
 * number kept by the requester base is the state that ties an answer to its request, so both
 * requests draw from the same counter.
 */
#include "shell/qzr_rmqe_setting_view.h"

#include <cctype>

#include <fmt/format.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_server_list_deal.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_navigation.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/navigation_controller.h"

namespace {

// An empty text is refused here, so callers may pass an accepted text to std::stoi without it
// throwing for lack of digits.
bool rmqeDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::string qzrRMQEWireTime(const std::optional<std::string>& screen, bool end) {
  const std::string fallback = end ? "2000" : "0800";
  const std::string text = screen.value_or("");
  // Shorter than "HH:mm": the default, as the form has always sent it ("7:05" too).
  if (sys::utf16Length(text) < 5) return fallback;
  // The length above counts UTF-16 units while this one counts bytes, so five non-ASCII characters
  // pass the first test and stop here. Checking the size first also keeps text[2] and both substr
  // calls in range.
  if (text.size() != 5 || text[2] != ':' || !rmqeDigits(text.substr(0, 2)) || !rmqeDigits(text.substr(3, 2))) {
    return fallback;
  }
  const int hour = std::stoi(text.substr(0, 2));
  const int minute = std::stoi(text.substr(3, 2));
  // "09:30" gives "0930", while "24:00" has the right shape but falls back to "0800" or "2000",
  // depending on which end is asked for.
  if (hour > 23 || minute > 59) return fallback;
  return fmt::format("{:02d}{:02d}", hour, minute);
}

std::string qzrRMQEScreenTime(const std::optional<std::string>& wire, bool end) {
  const std::string fallback = end ? kQzrRMQEDefaultEnd : kQzrRMQEDefaultBegin;
  const std::string text = wire.value_or("");
  // The limit of four digits comes before std::stoi, so the number cannot overflow.
  if (text.empty() || text.size() > 4 || !rmqeDigits(text)) return fallback;
  const int v = std::stoi(text);
  // Leading zeros may be missing: "930" splits into 9 and 30 and shows as "09:30", and "5" shows
  // as "00:05". "1275" fails on its minutes and becomes the default.
  if (v / 100 > 23 || v % 100 > 59) return fallback;
  return fmt::format("{:02d}:{:02d}", v / 100, v % 100);
}

// ---- what both layouts share

void qzrRMQEWindowRequester::joinTradeLink() {
  // shared_from_this needs an owning shared_ptr, so this runs from create() after make_shared and
  // cannot move into a constructor.
  membership_.join(std::weak_ptr<qzrSocketDataDelegate>(
      std::dynamic_pointer_cast<qzrSocketDataDelegate>(shared_from_this())));
}

// Stores the advanced counter before building the text, because isMine later compares answers with
// the stored value. A new request of either kind therefore makes answers to the earlier one
// foreign to this view.
std::string qzrRMQEWindowRequester::nextReqno() {
  setNqzrReqNo(qzrNextRequestCounter(nqzrReqNo()));
  return qzrMakeReqno(*this, nqzrReqNo());
}

void qzrRMQEWindowRequester::RequestPushTime() {
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = nextReqno();
  qzrMoblieStockComm::getShareInstance()->onSendDataAction("41037", fields);
}

void qzrRMQEWindowRequester::sendWindow(const std::string& begin, const std::string& end) {
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = nextReqno();
  fields["begindate"] = begin;
  fields["enddate"] = end;
  qzrMoblieStockComm::getShareInstance()->onSendDataAction("41034", fields);
}

bool qzrRMQEWindowRequester::isMine(qzrNewMSParse& answer) { return answer.IsIphoneKey(qzrListenerKey(), nqzrReqNo()); }

// Writes begin and end only for 41037; for 41034 they stay untouched though the result is true.
// Callers must therefore test the action again before showing them.
bool qzrRMQEWindowRequester::takeAnswer(qzrNewMSParse& answer, std::string* begin, std::string* end) {
  if (answer.IsAction("41037")) {
    // The error number is not looked at: a failed query shows the defaults.
    *begin = qzrRMQEScreenTime(answer.GetByName("begindate"), false);
    *end = qzrRMQEScreenTime(answer.GetByName("enddate"), true);
    return true;
  }
  if (answer.IsAction("41034")) {
    const std::string message = answer.GetErrorMessage().value_or("");
    if (!message.empty()) showMessageBox(*this, message, 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
    return true;
  }
  return false;
}

// ---- the phone's form view

qzrRMQESettingView::~qzrRMQESettingView() = default;

std::shared_ptr<qzrRMQESettingView> qzrRMQESettingView::create() {
  auto view = std::make_shared<qzrRMQESettingView>();
  view->joinTradeLink();
  return view;
}

void qzrRMQESettingView::setFrame(gfx::Rect frame) {
  // An empty frame returns before the form exists, so the other methods check pVCBaseView_ before
  // using it.
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  QZRUIBaseView::setFrame(frame);
  const gfx::Rect inner(0, 0, frame.size.width, frame.size.height);
  if (!pVCBaseView_) {
    pVCBaseView_ = qzrUIVCBaseView::create(inner);
    // The form is owned by this view and gets only a weak pointer back, which avoids an ownership
    // cycle.
    pVCBaseView_->setQzrDelegate(std::weak_ptr<sys::Object>(shared_from_this()));
    pVCBaseView_->setTableConfig("qzrUIRMQESet");
    addSubview(pVCBaseView_);
  } else {
    pVCBaseView_->setFrame(inner);
  }
  pVCBaseView_->setLabelText(QZRServerListDeal::getShareClass()->GetJYAddress(), kQzrRMQEAddress);
}

void qzrRMQESettingView::SetPushTime() {
  std::optional<std::string> begin, end;
  if (pVCBaseView_) {
    begin = pVCBaseView_->getComBoxText(kQzrRMQEBeginTime);
    end = pVCBaseView_->getComBoxText(kQzrRMQEEndTime);
  }
  // Without a form both texts are absent, and the defaults "0800" and "2000" are sent.
  sendWindow(qzrRMQEWireTime(begin, false), qzrRMQEWireTime(end, true));
}

void qzrRMQESettingView::OnButtonClick(qzrUIButton& button) {
  const long long tag = sys::longLongValue(button.qzrtagcode());
  if (tag == kQzrRMQESetButton) {
    SetPushTime();
  } else if (tag == kQzrRMQEBackButton) {
    if (auto nav = qzrCurrentNavigationController()) nav->popViewControllerAnimated(false);
  }
}

std::optional<uint64_t> qzrRMQESettingView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || !isMine(*answer)) return 0;
  std::string begin, end;
  if (takeAnswer(*answer, &begin, &end) && answer->IsAction("41037") && pVCBaseView_) {
    pVCBaseView_->setComBoxText(begin, kQzrRMQEBeginTime);
    pVCBaseView_->setComBoxText(end, kQzrRMQEEndTime);
  }
  return 0;
}

// ---- the phone page

void qzrRMQESettingViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
  // The query follows the layout because LoadLayoutView creates pSetView_; in the other order
  // there would be nothing to send it.
  if (pSetView_) pSetView_->RequestPushTime();
}

void qzrRMQESettingViewController::LoadLayoutView() {
  auto page = view();
  if (!page) return;
  const double width = page->bounds().size.width;
  const double height = page->bounds().size.height;
  const gfx::Rect titleFrame(0, 0, width, kTitleHeight);
  if (!pTitleView_) {
    pTitleView_ = std::make_shared<QZRUIBaseTitleView>();
    pTitleView_->setNType(kTitleType);
    pTitleView_->setPDelegate(std::weak_ptr<sys::Object>(shared_from_this()));
    pTitleView_->setFrame(titleFrame);
    pTitleView_->setTitle("速递设置");
    page->addSubview(pTitleView_);
  } else {
    pTitleView_->setFrame(titleFrame);
  }
  // The settings view takes what the title bar leaves: on a 320 by 480 page it starts at 64 and is
  // 416 high.
  const gfx::Rect setFrame(0, kTitleHeight, width, height - kTitleHeight);
  if (!pSetView_) {
    pSetView_ = qzrRMQESettingView::create();
    pSetView_->setPDelegate(std::weak_ptr<sys::Object>(shared_from_this()));
    page->addSubview(pSetView_);
  }
  pSetView_->setFrame(setFrame);
  page->bringSubviewToFront(pTitleView_.get());
}
