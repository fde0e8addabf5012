/*
 * Lays a web view under the title bar, dresses the bar's two buttons from nFirstType_ and
 * nSecondType_, and turns their taps into page scripts, hub messages or a return. LoadLayoutView
 * prepares the bar first, because the web view starts at the bar's lower edge. A tap on the right
 * button runs through OnToolbarMenuClick to OnBtnClickDeal, while OnReturnBack decides what going
 * back means. Both read the page's web parameters through param. The setters only store their
 * values, so a type changed after a layout shows at the next one.
 */
#include "web/qzr_web_info_content_view_controller.h"

#include <string>

#include "core/image_ext.h"
#include "core/qzr_http_file_path.h"
#include "core/qzr_http_private.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_ui_message.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_theme_color.h"
#include "framework/qzr_ui_base_vc_other_msg.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/file.h"
#include "platform/sys/hooks.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "web/qzr_http_server.h"

namespace {

constexpr std::string_view kInfoActionPrefix = "http://action:";
constexpr int32_t kInfoTitlePlain = 1;
constexpr int32_t kInfoTitleWithRight = 769;

// Searching backwards from position 0 can match only at the start, so a long URL is not scanned.
bool infoStartsWith(std::string_view text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

std::string infoMainTitle() {
  auto config = QZRCSystermConfig::existingShareClass();
  return config ? config->strMainTitle() : std::string();
}

}  // namespace

// The URL goes last and is appended as it stands, without escaping.
std::string qzrWebInfoContentViewController::pageLinkFor(const std::string& url) {
  return "10061/?type=9&&fullscreen=1&&url=" + url;
}

std::string qzrWebInfoContentViewController::param(const char* key) const { return sys::dictText(dictWebParams(), key); }

// A URL of a button: an action link goes to the hub as it stands, any other opens a page of
// this kind showing it.
void qzrWebInfoContentViewController::sendLink(const std::string& url) {
  // Only a page with a parentVC_ names itself as the message's host; otherwise that value is
  // empty.
  const sys::Param host = parentVC_ ? sys::Param(std::static_pointer_cast<sys::Object>(webPageSelf())) : sys::Param();
  if (infoStartsWith(url, kInfoActionPrefix)) {
    qzrPageHub::OnMsg(3100, sys::Param(url.substr(kInfoActionPrefix.size())), host);
    return;
  }
  qzrPageHub::OnMsg(3100, sys::Param(pageLinkFor(url)), host);
}

void qzrWebInfoContentViewController::viewWillAppear(bool animated) {
  qzrWebViewController::viewWillAppear(animated);
  // The web view's strJsGoBack script runs at each appearance, not just after a return. With no
  // web view yet, the step is skipped.
  if (auto web = pWebView()) web->qzrStringByEvaluatingJavaScriptFromString(web->strJsGoBack);
}

void qzrWebInfoContentViewController::viewWillDisappear(bool animated) {
  qzrWebViewController::viewWillDisappear(animated);
  // Only right type 8 announces its leaving. The notification carries the strJsGoBack text, or an
  // empty text when there is no web view.
  if (nSecondType_ != 8) return;
  auto web = pWebView();
  sys::NotificationCenter::shared().post("QZRNotifi_ChangeShortCut", sys::Param(web ? web->strJsGoBack : std::string()));
}

// May run repeatedly: the first run with a usable size makes the web view and loads it, later runs
// only resize it, so a new layout does not reload the page.
void qzrWebInfoContentViewController::LoadLayoutView() {
  ui::View* page = viewIfLoaded();
  if (!page) return;
  const gfx::Rect bounds = page->bounds();
  // Without a real size nothing is made, and the work is left to a later layout.
  if (bounds.isNull() || bounds.isEmpty()) return;
  DealTitleView();
  auto bar = qzrTitleView();
  const double top = bar ? bar->frame().origin.y + bar->frame().size.height : 0;
  // The height is held at 0 or more: a page 480 high with a bar ending at 64 gives 416, and a bar
  // reaching below the page gives 0.
  const gfx::Rect frame(0, top, bounds.size.width, bounds.size.height - top > 0 ? bounds.size.height - top : 0);
  if (auto web = pWebView()) {
    web->setFrame(frame);
  } else {
    makeWebView(frame);
    if (auto made = pWebView()) {
      made->bblackground = false;
      made->bScalesPageToFit = true;
      // An empty address leaves the new web view unloaded. Otherwise the page kind decides between
      // showHtml and a normal load.
      if (!nsURL().empty()) {
        if (nWebType() == kTypeHtml) showHtml(*made);
        else made->setWebURL(std::string_view(nsURL()));
      }
    }
  }
  // Empty in this class, so the call matters only to a subclass that overrides it.
  CreateToolBar();
  if (ui::View* holder = bar ? bar->superview() : nullptr) holder->bringSubviewToFront(bar.get());
}

void qzrWebInfoContentViewController::DealTitleView() {
  // The tablet's own bar has no title and no right button for these kinds; the page's
  // buttons are its functions, so its bar keeps the phone's fields on a tablet too.
  if (auto made = qzrTitleView()) made->setBPhoneFields(true);
  onSetQzrTitleView(nsTitle(), nSecondType_ < 1 ? kInfoTitlePlain : kInfoTitleWithRight);
  auto bar = qzrTitleView();
  if (!bar) return;
  // Types below 1 leave their button undressed. Dressing comes before the width changes below,
  // because those depend on the title it sets.
  if (nSecondType_ >= 1) DealNavButton(bar->fourthBtn(), nSecondType_, false);
  if (nFirstType_ >= 1) DealNavButton(bar->firstBtn(), nFirstType_, true);
  if (ui::Button* left = bar->firstBtn(); left && nFirstType_ == 99) {
    // The length counts UTF-16 units, so a title of four Chinese characters already gets the wide,
    // left-aligned button.
    if (sys::utf16Length(left->currentTitle()) >= 4) {
      gfx::Rect f = left->frame();
      f.size.width = 100;
      left->setFrame(f);
      left->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    }
  }
  if (ui::Button* right = bar->fourthBtn(); right && nSecondType_ == 99 && !right->currentTitle().empty()) {
    gfx::Rect f = right->frame();
    // Placed from the bar's width, not from the button's old place, so repeated layouts give the
    // same result: in a bar 320 wide the button runs from 205 to 305, 15 short of the edge.
    f.origin.x = bar->frame().size.width - 100 - 15;
    f.size.width = 100;
    right->setFrame(f);
    right->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
  }
}

void qzrWebInfoContentViewController::DealNavButton(ui::Button* button, int32_t type, bool left) {
  auto bar = qzrTitleView();
  if (!button || !bar) return;
  button->setHidden(false);
  // Cleared first, so a type that sets no image, such as 7 or 99, does not keep one from an
  // earlier call.
  button->setBackgroundImage(nullptr, ui::ControlStateNormal);
  // A null title leaves the button's present title alone.
  auto dress = [&](const char* image, const char* title) {
    button->setBackgroundImage(imageQzrNamed(image), ui::ControlStateNormal);
    if (title) button->setTitle(std::string(title), ui::ControlStateNormal);
  };
  // A right button 50 wide at x 260 becomes 80 wide at x 230, ending at 310 both times. When the
  // width is already reached the shift is 0, so a second call does not move it.
  auto widen = [&](double width) {
    gfx::Rect f = button->frame();
    const double old = f.size.width;
    f.size.width = width;
    // The right edge stays where it was.
    if (nSecondType_ == type) f.origin.x -= width - old;
    button->setFrame(f);
  };
  switch (type) {
    case 0:
    case 1: dress("QZRNoAccount.png", nullptr); break;
    case 2: dress("qzrNavBarBtnBg.png", "订阅"); break;
    case 3: dress("qzrNavBarModify.png", nullptr); break;
    case 4: dress("qzrNavBarBtnBg.png", "我要开户"); widen(80); break;
    case 5: dress("qzrNavBarBtnBg.png", "在线客服"); widen(80); break;
    case 6: dress("qzrNavBarBtnBg.png", "筛选"); break;
    case 7: break;
    case 10: dress("QZRnavbarbackbg.png", nullptr); break;
    case 11: {
      dress("qzrNavBarBtnBg.png", "退出");
      gfx::Rect f = button->frame();
      f.origin.y -= 6;
      f.size.height = 35;
      button->setFrame(f);
      break;
    }
    case 15: dress("qzrNavBarBtnBg.png", "查看地图"); widen(80); break;
    case 16: dress("qzrNavBarBtnBg.png", "一键清除"); widen(80); break;
    // Types 98 and 99 read the same parameter differently: for 98 it names an image, for 99 it is
    // the title. An empty one changes nothing.
    case 98: {
      const std::string image = param(left ? "firsttext" : "secondtext");
      if (!image.empty()) button->setBackgroundImage(imageQzrNamed(image), ui::ControlStateNormal);
      break;
    }
    case 99: {
      const std::string title = param(left ? "firsttext" : "secondtext");
      if (!title.empty()) button->setTitle(title, ui::ControlStateNormal);
      break;
    }
    // A right type without a case, such as 8 or 9, ends here, and the button shown above is hidden
    // again.
    default:
      if (ui::Button* right = bar->fourthBtn()) right->setHidden(true);
      break;
  }
  // The right button answers to this page.
  if (ui::Button* right = bar->fourthBtn()) {
    // This runs once for each button dressed, so the old target must go first or one tap would act
    // twice.
    right->removeAllTargets();
    // Held weakly, so the button cannot keep its page alive and a tap after the page is gone does
    // nothing.
    std::weak_ptr<qzrWebInfoContentViewController> weak =
        std::static_pointer_cast<qzrWebInfoContentViewController>(webPageSelf());
    right->addTarget(
        std::weak_ptr<void>(weak), "OnToolbarMenuClick:",
        [weak](ui::Control& sender) {
          if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
        },
        ui::ControlEventTouchUpInside);
  }
}

bool qzrWebInfoContentViewController::OnToolbarMenuClick(ui::View* sender) {
  if (!sender) return false;
  if (sender->tag() == kRightButtonTag) {
    OnBtnClickDeal();
    return true;
  }
  // The tag itself is the hub's message number, sent with empty parameters.
  qzrPageHub::OnMsg(sender->tag(), {}, {});
  return true;
}

// Types 1, 6 and 16 are finished inside the switch. Every other type falls through to the
// "secondurl" and "secondjsfuncname" parameters.
void qzrWebInfoContentViewController::OnBtnClickDeal() {
  auto web = pWebView();
  switch (nSecondType_) {
    case 1: OnMore(); return;
    case 6: {
      auto root = qzrRootTabBarController();
      if (!root) return;
      // The address is loaded before the right-hand controller is shown.
      root->LoadWebURL(qzrlocalHTTPServer::getLocalHttpUrl(nsSecondURL_), false);
      root->ShowRightVC();
      return;
    }
    case 16:
      // Here nsSecondURL_ is only a switch: it is not loaded, but when it is empty the script does
      // not run.
      if (!nsSecondURL_.empty() && web) web->qzrStringByEvaluatingJavaScriptFromString("clearKey();");
      return;
    default: break;
  }
  const std::string url = param("secondurl");
  const std::string script = param("secondjsfuncname");
  // The URL wins: the script runs only when no URL is given, and with neither the tap does
  // nothing.
  if (url.empty() && !script.empty()) {
    if (web) web->qzrStringByEvaluatingJavaScriptFromString(script);
    return;
  }
  if (!url.empty()) sendLink(url);
}

void qzrWebInfoContentViewController::OnReturnBack() {
  // Going back may drop the last outside reference to this page, and its parameters are still read
  // afterwards, so it holds itself until the method ends.
  auto keep = webPageSelf();
  if (parentVC_) {
    // The parent receives the page's parameters before the pop.
    sys::perform(*parentVC_, "OnDealReturn:", {sys::Param::dictionary(dictWebParams())});
    qzrPageHub::IPadPopViewController(parentVC_);
    return;
  }
  // With a URL or a script of its own, the left button does not close the page. Only when both are
  // empty does the normal return follow, and then the message kept for later is not sent.
  if (nFirstType_ == 98 || nFirstType_ == 99) {
    const std::string url = param("firsturl");
    const std::string script = param("firstjsfuncname");
    if (url.empty() && !script.empty()) {
      if (auto web = pWebView()) web->qzrStringByEvaluatingJavaScriptFromString(script);
      return;
    }
    if (!url.empty()) {
      sendLink(url);
      return;
    }
    qzrWebViewController::OnReturnBack();
    return;
  }
  // The return comes first, so the message below is handled after it.
  qzrWebViewController::OnReturnBack();
  // A message kept for after the return (a trading page that needed a login).
  if (sys::intValue(param("clientistradelogin")) != 0 && sys::intValue(param("clientmsgid")) >= 1) {
    auto message = std::make_shared<QZRUIMessage>();
    // The check above admits only ids of 1 or more, so the unsigned cast cannot wrap a negative
    // number.
    message->setM_nMsgType(static_cast<uint64_t>(sys::intValue(param("clientmsgid"))));
    message->setM_wParam(sys::Param(static_cast<int64_t>(sys::intValue(param("clientwparam")))));
    message->setM_lParam(sys::Param(static_cast<int64_t>(sys::intValue(param("clientlparam")))));
    if (auto other = qzrUIBaseVCOtherMsg::getShareInstance())
      sys::perform(*other, "qzrDoNextStep:", {sys::Param(std::static_pointer_cast<sys::Object>(message))});
  }
}

void qzrWebInfoContentViewController::OnMore() {
  auto config = QZRCSystermConfig::existingShareClass();
  if (!config || !config->pDict().is_object()) return;
  ui::View* page = viewIfLoaded();
  if (!page) return;
  // The tag marks an open menu, which makes this method a toggle: a second call removes the panel
  // instead of stacking another.
  if (ui::View* open = page->viewWithTag(kQzrTagMorePanel)) {
    open->removeFromSuperview();
    return;
  }
  // The panel is made by its registered name and set up through named calls, so its type is not
  // needed here. If the class is not registered, no menu opens.
  auto panel = std::dynamic_pointer_cast<ui::View>(sys::ClassRegistry::shared().create("qzrToolbarMoreView"));
  if (!panel) return;
  // Position, cell height, colour and cells are all handed over before setFrame, because setting
  // the frame makes the grid.
  panel->setTag(kQzrTagMorePanel);
  sys::perform(*panel, "setNPosition:", {sys::Param(2)});
  sys::perform(*panel, "setFCellHeight:", {sys::Param(kMenuCellHeight)});
  const gfx::Color back = qzrThemeColor::qzrThemeBackgroundColorTitle();
  sys::perform(*panel, "setBgColor:", {sys::Param(static_cast<int64_t>(back.toRGB()))});
  // The number in each cell is a text size in percent. Keep new ones between kSizeSmall and
  // kSizeBig, or setTextSize replaces them with 100.
  const sys::Value cells = sys::Value::array({"qzrFontSmall.png||75|", "qzrFontMiddle.png||100|", "qzrFontBig.png||125|"});
  sys::perform(*panel, "SetAyGridCell:", {sys::Param::dictionary(cells)});
  panel->setFrame(page->frame());
  // The grid (made by the frame) draws the panel colour, not its tiled image.
  if (auto grid = sys::perform(*panel, "pNineGridView"); grid && grid->isObject())
    if (auto made = grid->asObject<sys::Object>()) sys::perform(*made, "setNsBackImage:", {sys::Param(std::string())});
  sys::perform(*panel, "setPDelegate:", {sys::Param(std::static_pointer_cast<sys::Object>(webPageSelf()))});
  if (auto base = qzrBaseView()) base->addSubview(panel);
  else page->addSubview(panel);
}

void qzrWebInfoContentViewController::setTextSize(int64_t size) {
  // This checks a range, not the three menu values: 90 stays 90, while 60 or 200 becomes 100.
  if (size < kSizeSmall || size > kSizeBig) size = kSizeMiddle;
  const std::string script =
      "document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust= '" + std::to_string(size) + "%'";
  if (auto web = pWebView()) web->qzrStringByEvaluatingJavaScriptFromString(qzrencodeURLString(script));
}

void qzrWebInfoContentViewController::qzrNineGridView_clickCellData(ui::View* gridView, int64_t cmdid) {
  // The cell's command number is used directly as the size.
  setTextSize(cmdid);
  // The menu closes once a size is chosen.
  if (ui::View* page = viewIfLoaded())
    if (ui::View* open = page->viewWithTag(kQzrTagMorePanel)) open->removeFromSuperview();
}

void qzrWebInfoContentViewController::qzrWebViewWithTitle(qzrHTTPWebView& web, const std::string& title) {
  if (nSecondType_ == 1) {
    // The file holds a complete script, not a number. If it is missing, empty or not valid UTF-8,
    // nothing runs and the page keeps its own size.
    const std::string kept = sys::readFile(qzrHttpfilepath("qzrFontSize")).value_or("");
    if (!kept.empty() && sys::isValidUtf8(kept))
      if (auto own = pWebView()) own->qzrStringByEvaluatingJavaScriptFromString(kept);
  }
  // A page without a title gets the configured main title, which is itself empty when there is no
  // configuration.
  qzrWebViewController::qzrWebViewWithTitle(web, title.empty() ? infoMainTitle() : title);
}

// Both kinds of message box end here. Only button 0 of the box tagged kCloseBox pops the page;
// other boxes and buttons are ignored.
void qzrWebInfoContentViewController::closeOnConfirm(int64_t tag, int64_t index) {
  if (tag != kCloseBox || index != 0) return;
  if (auto nav = qzrCurrentNavigationController()) nav->popViewControllerAnimated(true);
}

void qzrWebInfoContentViewController::QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) {
  closeOnConfirm(box.tag(), index);
}

void qzrWebInfoContentViewController::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  closeOnConfirm(alert.tag(), index);
}

void qzrWebInfoContentViewController::registerClass() {
  using Page = qzrWebInfoContentViewController;
  sys::ClassRegistry::shared().addBuiltin(
      kClassName, [] { return std::static_pointer_cast<sys::Object>(std::make_shared<Page>()); },
      qzrWebViewController::kClassName);
  // Accepts a number given as text or as an integer, so "99" and 99 both store 99.
  auto number = [](const sys::Param& p) { return static_cast<int32_t>(p.isText() ? sys::intValue(p.asText()) : p.asInt()); };
  // The hooks are found by class and selector name, so these strings must match what callers send.
  sys::Hooks::addBuiltin<Page>(kClassName, "setNSecondType:", [number](Page& p, const sys::Param& v) { p.setNSecondType(number(v)); });
  sys::Hooks::addBuiltin<Page>(kClassName, "setNFirstType:", [number](Page& p, const sys::Param& v) { p.setNFirstType(number(v)); });
  sys::Hooks::addBuiltin<Page>(kClassName, "setNFullScreen:", [number](Page& p, const sys::Param& v) { p.setNFullScreen(number(v)); });
  sys::Hooks::addBuiltin<Page>(kClassName, "setNsCurrenctURL:", [](Page& p, const sys::Param& v) { p.setNsCurrenctURL(v.asText()); });
  sys::Hooks::addBuiltin<Page>(kClassName, "setNsSecondURL:", [](Page& p, const sys::Param& v) { p.setNsSecondURL(v.asText()); });
  sys::Hooks::addBuiltin<Page>(kClassName, "setNsFirstURL:", [](Page& p, const sys::Param& v) { p.setNsFirstURL(v.asText()); });
}
