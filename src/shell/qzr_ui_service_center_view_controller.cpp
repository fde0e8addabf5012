/*
 * Shows a menu read from a profile and turns each tap on it into a page, a phone call, a
 * confirmation or a hub message. The page controller creates the menu view, hands it the profile
 * name and then a frame; the first usable frame builds the table inside it. Taps come back to the
 * view as a message type with an optional value, and types it doesn't handle itself go on to
 * QZRUIBaseVCMsg::OnMsg. Reactivation takes a detour through a message box, whose answer decides
 * whether the message is sent.
 */
#include "shell/qzr_ui_service_center_view_controller.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/qzr_base_exten.h"
#include "core/qzr_skin.h"
#include "core/qzr_utility.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_function_list.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_theme_color.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/text.h"
#include "platform/sys/url.h"
#include "platform/ui/navigation_controller.h"

namespace {

constexpr int64_t kServiceFunctionList = 1234;
constexpr int64_t kServiceLine = 3217;
constexpr int64_t kServiceReactivate = 5811;
constexpr int64_t kServiceReactivateAlt = 10314;
constexpr const char* kServiceListDefaultTitle = "汇泽坊";

}  // namespace

// ---- the menu view

void qzrUICustomerServiceCenterView::setFrame(gfx::Rect frame) {
  // A null or empty frame changes nothing, so the table is not built until there is room for it,
  // and a later collapse to zero height keeps the last layout.
  if (frame.isNull() || frame.isEmpty()) return;
  QZRUIBaseView::setFrame(frame);
  const gfx::Rect inner{{0, 0}, frame.size};
  if (!pMenuView_) {
    pMenuView_ = qzrUITableListView::create(inner);
    // The profile's own titles: the strings table names some of these types differently.
    pMenuView_->setBLocalTitle(false);
    // The profile name is read only here, when the table is built; a name set after the first
    // usable frame does not reach the table through this method.
    pMenuView_->setPlistfile(nsProfileName_, kMenuList);
    // shared_from_this needs the view to be owned by a shared_ptr already, so this cannot move
    // into a constructor.
    auto self = std::static_pointer_cast<qzrUICustomerServiceCenterView>(shared_from_this());
    pMenuView_->setQzrdelegate(std::shared_ptr<qzrUITableListViewDelegate>(self, self.get()));
    addSubview(pMenuView_);
  }
  // The light skin draws square sections (again on each layout: a skin change runs it).
  pMenuView_->setBRound(qzrSkinIndex() != 1);
  pMenuView_->setFrame(inner);
  pMenuView_->reloadData();
  pMenuView_->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColor());
}

// Answers true for each type, including those passed on to the hub.
std::optional<bool> qzrUICustomerServiceCenterView::qzrUITableListView_withMsgType(
    qzrUITableListView&, int64_t msgType, const std::optional<std::string>& msgValue) {
  switch (msgType) {
    case kServiceFunctionList: openFunctionList(msgValue.value_or(std::string())); break;
    case kServiceLine: OnServiceLine(); break;
    case kServiceReactivate:
    case kServiceReactivateAlt: askReactivate(); break;
    default:
      QZRUIBaseVCMsg::OnMsg(msgType, msgValue ? sys::Param(*msgValue) : sys::Param(), sys::Param());
      break;
  }
  return true;
}

// The value of a 1234 entry: "|"-separated, the second field the title, the fourth the
// profile of the list to open. With two or three fields the profile is missing: nothing
// opens (logged), since a list page without a profile would be empty.
void qzrUICustomerServiceCenterView::openFunctionList(const std::string& value) {
  const auto fields = sys::split(value, "|");
  if (fields.size() >= 2 && fields.size() < 4) {
    qzrWriteLog("service centre: function-list entry without a profile: " + value, qzrLogMask() & kQzrLogToFile);
    return;
  }
  const std::string title = fields.size() >= 2 ? fields[1] : kServiceListDefaultTitle;
  // With four fields, "1234|News|x|list" gives the title "News" and the profile "list"; the third
  // field is ignored.
  const std::string profile = fields.size() >= 4 ? fields[3] : std::string();
  auto page = std::dynamic_pointer_cast<qzrUIFuctionListViewController>(
      qzrmsg::createPage("qzrUIFuctionListViewController"));
  if (!page) return;
  page->setProfileName(profile);
  qzrmsg::pushPage(qzrmsg::currentNav(), page, false);
  page->SetTitle(title);
}

// Keeps digits, plus and hyphen and drops the rest: "(12) 34-5" becomes "tel:1234-5". Nothing is
// returned when no such character is left or the escaping fails.
std::optional<std::string> qzrUICustomerServiceCenterView::telAddress(const std::string& number) {
  std::string kept;
  std::copy_if(number.begin(), number.end(), std::back_inserter(kept),
               [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; });
  if (kept.empty()) return std::nullopt;
  auto escaped = sys::percentEscapeUtf8(kept);
  if (!escaped) return std::nullopt;
  return "tel:" + *escaped;
}

void qzrUICustomerServiceCenterView::OnServiceLine() {
  const std::string number = qzrServicePhoneNumber();
  auto nav = qzrmsg::currentNav();
  ui::ViewController* top = nav ? nav->topViewController() : nullptr;
  // Without a navigation controller top is null, the cast gives null too, and the number is
  // dialled directly. A page that matches gets the number unfiltered.
  if (auto* page = dynamic_cast<QZRUIBaseViewController*>(top)) {
    page->OnShowPhoneList(number);
    return;
  }
  auto address = telAddress(number);
  if (!address) {
    qzrWriteLog("service centre: no service number to dial", qzrLogMask() & kQzrLogToFile);
    return;
  }
  qzrmsg::openOutsideURL(*address);
}

void qzrUICustomerServiceCenterView::askReactivate() {
  auto self = std::static_pointer_cast<qzrUICustomerServiceCenterView>(shared_from_this());
  showMessageBox(*this, "您确定要重新激活吗?", 3, static_cast<int32_t>(kReactivateTag),
                 std::shared_ptr<QZRUIMessageBoxDelegate>(self, self.get()), "重新激活确认");
}

// Both kinds of box end here. The tag keeps out answers to other boxes, and index 0 is the
// confirming button. The message goes straight to the hub, since sending it through this view's
// own switch would ask again. Both reactivation types end as 5811.
void qzrUICustomerServiceCenterView::answerReactivate(long tag, int64_t index) {
  if (tag == kReactivateTag && index == 0) QZRUIBaseVCMsg::OnMsg(kServiceReactivate, sys::Param(), sys::Param());
}

void qzrUICustomerServiceCenterView::QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) {
  answerReactivate(box.tag(), index);
}

void qzrUICustomerServiceCenterView::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  answerReactivate(alert.tag(), index);
}

// ---- the phone page

void qzrUIServiceCenterViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void qzrUIServiceCenterViewController::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  LoadLayoutView();
}

// Runs on load and before each appearance: the first run creates the menu view, later ones only
// refresh the title and frame.
void qzrUIServiceCenterViewController::LoadLayoutView() {
  auto title = qzrLocalizedFunctionName(nMsgType());
  onSetQzrTitleView(title && !title->empty() ? *title : std::string(kDefaultTitle), kTitleType);
  auto base = qzrBaseView();
  ui::View* content = base ? static_cast<ui::View*>(base.get()) : view().get();
  const double top = titleBarBottom();
  const gfx::Size size = content->bounds().size;
  // The menu fills what is left below the title bar: a height of 480 with the bar ending at 64
  // leaves 416. The clamp prevents a negative height.
  const gfx::Rect frame{0, top, size.width, std::max(0.0, size.height - top)};
  if (!pMenuView_) {
    pMenuView_ = std::make_shared<qzrUICustomerServiceCenterView>();
    // Must come before setFrame, which passes the name to the table when it builds it.
    pMenuView_->setNsProfileName(nsProfileName_);
    pMenuView_->setPDelegate(weak_from_this());
    pMenuView_->setFrame(frame);
    content->addSubview(pMenuView_);
  } else {
    pMenuView_->setFrame(frame);
  }
  // The menu is added after the title bar exists and would otherwise lie above it.
  if (auto bar = qzrTitleView()) content->bringSubviewToFront(bar.get());
}

// Changes only the title bar's text, and does nothing while there is no bar.
void qzrUIServiceCenterViewController::setTitle(std::string title) {
  if (auto bar = qzrTitleView()) bar->setTitle(title);
}

bool qzrUIServiceCenterViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return o == ui::InterfaceOrientation::Portrait;
}

unsigned qzrUIServiceCenterViewController::supportedInterfaceOrientations() const {
  return ui::InterfaceOrientationMaskPortrait;
}
