/*
 * Offers registration by text message: a form whose buttons each stand for a service number, and
 * the page that hosts it. A tap is turned into an index, the index into a number from the
 * configuration or the built-in list, and the number into a message composer, with an sms: link as
 * the second choice. The view passes its delegate, the page controller, as presenter, so the same
 * page shows the composer and closes it when it finishes. The built-in numbers are shared state
 * that the setters replace for all later lookups.
 */
#include "shell/qzr_send_msg_view.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/gfx/color.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/url.h"
#include "platform/sys/value.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"

namespace {

struct QzrSmsNumberSettings {
  std::string registNumber = "10690000";
  std::vector<std::string> serviceNumbers = {"10690001", "10690002", "10690003"};
};

// Hands out a reference to the one shared record, so the setters below change what the getters
// return from then on.
QzrSmsNumberSettings& smsNumberSettings() {
  static sys::SharedState<QzrSmsNumberSettings> settings("shell.smsNumbers");
  return settings.get();
}

constexpr int64_t kSendMsgFirstButton = 4000;
constexpr int64_t kSendMsgButtonCount = 3;

}  // namespace

std::string qzrBuiltInRegistNumber() { return smsNumberSettings().registNumber; }
void qzrSetBuiltInRegistNumber(std::string number) { smsNumberSettings().registNumber = std::move(number); }

// The choice is made for each index on its own: if the configured list has one entry, index 0
// comes from it and index 2 still gets the built-in "10690003". An entry that is empty or not a
// string counts as absent. An index beyond both lists gives an empty string.
std::string qzrSmsServiceNumber(std::size_t index) {
  if (auto config = QZRCSystermConfig::existingShareClass()) {
    const sys::Value& dict = config->pDict();
    // A dictionary that is not an object yields end() here, so the test below fails and the
    // built-in list is used.
    auto it = dict.is_object() ? dict.find("SMSServiceNumbers") : dict.end();
    if (it != dict.end() && it->is_array() && index < it->size() && (*it)[index].is_string() &&
        !(*it)[index].get<std::string>().empty())
      return (*it)[index].get<std::string>();
  }
  const auto& builtIn = smsNumberSettings().serviceNumbers;
  return index < builtIn.size() ? builtIn[index] : std::string();
}

void qzrSetBuiltInSmsServiceNumbers(std::vector<std::string> numbers) {
  smsNumberSettings().serviceNumbers = std::move(numbers);
}

// Separators are dropped, so "1069-0001" becomes "sms:10690001". A text without a digit, even a
// lone "+", gives no link.
std::optional<std::string> qzrSmsLink(std::string_view number) {
  std::string kept;
  for (char c : number)
    if (c == '+' || std::isdigit(static_cast<unsigned char>(c))) kept.push_back(c);
  if (std::none_of(kept.begin(), kept.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  auto escaped = sys::percentEscapeUtf8(kept);
  if (!escaped) return std::nullopt;
  return "sms:" + *escaped;
}

// False means only that the device cannot compose texts, which sends the caller on to the link.
// True says that composing is available, even when neither page took the composer.
bool qzrPresentSmsComposer(const std::shared_ptr<sys::Object>& presenter, const std::string& number) {
  if (!ui::MessageComposeViewController::isAvailable() || !ui::MessageComposeViewController::canSendText())
    return false;
  auto composer = std::make_shared<ui::MessageComposeViewController>();
  composer->setBody("8");
  composer->setRecipients({number});
  // The presenter is cast twice, here to the composer's delegate and below to a page; either cast
  // may be null independently of the other.
  composer->setMessageComposeDelegate(std::dynamic_pointer_cast<ui::MessageComposeViewControllerDelegate>(presenter));
  auto page = std::dynamic_pointer_cast<ui::ViewController>(presenter);
  if (page && page->presentViewController(composer, true)) return true;
  // The top page is tried only if it is a different one, since asking the page that has just
  // refused would gain nothing.
  if (auto top = qzrmsg::topPage(); top && top != page) top->presentViewController(composer, true);
  return true;
}

// ---- QZRSendMsgView

void QZRSendMsgView::setFrame(gfx::Rect frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  qzrBaseTradeView::setFrame(frame);
  const double w = bounds().size.width;
  if (!lbTip_) {
    lbTip_ = std::make_shared<ui::Label>();
    lbTip_->setBackgroundColor(gfx::Color::clear());
    lbTip_->setTextColor(gfx::Color::rgb255(255, 125, 0));
    lbTip_->setText(kTip);
    addSubview(lbTip_);
  }
  lbTip_->setFrame(gfx::Rect(10, 0, w - 20, kTipHeight));
  // The form keeps its fixed height below the tip whatever the height of the frame; only its width
  // follows the view.
  const gfx::Rect formFrame(0, kTipHeight, w, kFormHeight);
  if (!qzrTableView_) {
    qzrTableView_ = qzrUIVCBaseView::create(formFrame);
    qzrTableView_->setQzrDelegate(weak_from_this());
    qzrTableView_->setTableConfig(kForm);
    addSubview(qzrTableView_);
  } else {
    qzrTableView_->setFrame(formFrame);
  }
  bringSubviewToFront(qzrTableView_.get());
}

void QZRSendMsgView::OnButtonClick(qzrUIButton& button) {
  const int64_t tag = sys::intValue(button.qzrtagcode());
  // Accepts the tags 4000 to 4002. The check must precede the subtraction, because a smaller tag
  // would turn into a huge unsigned index. With the built-in list, 4001 becomes index 1 and so
  // "10690002".
  if (tag < kSendMsgFirstButton || tag >= kSendMsgFirstButton + kSendMsgButtonCount) return;
  onSendMessage(qzrSmsServiceNumber(static_cast<std::size_t>(tag - kSendMsgFirstButton)));
}

void QZRSendMsgView::onSendMessage(const std::string& number) {
  if (qzrPresentSmsComposer(delegate(), number)) return;
  auto link = qzrSmsLink(number);
  // The message box covers both failures: a number without digits, and a link the system does not
  // open.
  if (!link || !ui::Application::shared().openURL(*link)) showMessageBox(*this, "此设备不支持该功能！", 0, 0);
}

// ---- QZRSendMsgViewController

void QZRSendMsgViewController::show(const std::shared_ptr<QZRSendMsgViewController>& page,
                                    const std::shared_ptr<sys::Object>& owner) {
  // On a tablet the page becomes a centred pop-over on the top page, and owner is not used;
  // elsewhere it is pushed from owner.
  if (!page) return;
  if (ui::isPad()) {
    qzrmsg::PagePtr top;
    if (auto nav = qzrmsg::currentNav(); nav && nav->topViewController())
      top = std::dynamic_pointer_cast<ui::ViewController>(nav->topViewController()->shared_from_this());
    if (!top) top = qzrmsg::appTopViewController();
    if (top) qzrmsg::popoverWithoutArrow(*top, page, qzrmsg::centreRect(*top, {kPopoverWidth, kPopoverHeight}));
    return;
  }
  auto presenter = std::dynamic_pointer_cast<ui::ViewController>(owner);
  // Stored before the push because OnPopSelf later hands this same controller to the pop.
  page->setPParentVC(presenter);
  QZRUIBaseVCMsg::IPadPushViewController(presenter, page);
}

void QZRSendMsgViewController::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  // Runs at each appearance, so LoadLayoutView has to be repeatable: it creates pView_ once and
  // afterwards only moves it.
  LoadLayoutView();
}

void QZRSendMsgViewController::LoadLayoutView() {
  const bool pad = ui::isPad();
  setNsTitle("短信注册");
  onSetQzrTitleView(std::string("短信注册"), pad ? 4096 : 257);
  if (auto bar = qzrTitleView(); bar && pad) {
    bar->setBHasCloseBtn(true);
    bar->setBShowSearchBar(false);
    bar->setNType(4096);
    bar->setFrame(bar->frame());
  }
  const gfx::Rect b = view()->bounds();
  // Read after the title bar has been set up above, since the form starts where the bar ends.
  const double top = titleBarBottom();
  // If the page is lower than the bar, the height is held at 0 instead of going negative, and
  // QZRSendMsgView::setFrame ignores such an empty frame.
  const gfx::Rect frame(0, top, b.size.width, std::max(0.0, b.size.height - top));
  if (!pView_) {
    pView_ = std::make_shared<QZRSendMsgView>();
    pView_->setDelegate(weak_from_this());
    pView_->setFrame(frame);
    if (auto base = qzrBaseView()) base->addSubview(pView_);
    else view()->addSubview(pView_);
  } else {
    pView_->setFrame(frame);
  }
  // The form view was added after the bar and would lie over it, so the bar is raised again.
  if (auto bar = qzrTitleView()) {
    if (auto* parent = bar->superview()) parent->bringSubviewToFront(bar.get());
  }
}

void QZRSendMsgViewController::OnPopSelf() { QZRUIBaseVCMsg::IPadPopViewController(pParentVC()); }

void QZRSendMsgViewController::OnReturnBack() { OnPopSelf(); }

// Adds OnReturnBack to what the base class reports; a caller that asks before it calls would
// otherwise pass over the handler above.
bool QZRSendMsgViewController::responds(qzrOwnerOp op) const {
  return op == qzrOwnerOp::OnReturnBack || QZRUIBaseViewController::responds(op);
}

bool QZRSendMsgViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return o == ui::InterfaceOrientation::Portrait;
}

// The result is not examined: the composer closes in the same way whether the text was sent,
// cancelled or failed.
void QZRSendMsgViewController::messageComposeViewControllerDidFinishWithResult(ui::MessageComposeViewController& composer,
                                                                             ui::MessageComposeResult) {
  composer.dismissViewControllerAnimated(true);
}
