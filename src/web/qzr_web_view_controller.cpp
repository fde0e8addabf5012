/*
 * Runs a page around a single web view, adds a small test page, and registers both so they can be
 * created by name. Setters may run before any view exists: they store the URL, HTML text, type and
 * tag, and LoadLayoutView makes the web view on its first usable pass and loads what was stored.
 * The page holds the web view only weakly, while the base view keeps it alive as a subview.
 * Tool-bar taps go to the web view first and then to the base page. The web view's questions come
 * back to this page as its delegate, which passes some on to its own owner, by type or by method
 * name.
 */
#include "web/qzr_web_view_controller.h"

#include <string>

#include "core/image_ext.h"
#include "core/qzr_device_facts.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_text.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/font.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/file.h"
#include "platform/sys/hooks.h"
#include "platform/sys/text.h"
#include "platform/sys/url.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"

namespace {

constexpr int64_t kWebPageMsgSetButton = 3227;
constexpr int64_t kWebPageMsgFunction = 13401;
constexpr int64_t kWebPageMsgClose = 3599;
constexpr int32_t kWebPageTitlePlain = 1;
constexpr int32_t kWebPageTitleFunction = 1281;
constexpr int32_t kWebPageTitleTestPage = 1025;

// An empty text stands for a missing configuration, so callers need no null check.
std::string webPageMainTitle() {
  auto config = QZRCSystermConfig::existingShareClass();
  return config ? config->strMainTitle() : std::string();
}

// With position 0, rfind can match only at the start, so a scheme further inside the text does not
// count. The comparison is exact in case.
bool webPageHasScheme(std::string_view url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

// ---- qzrWebViewController

qzrWebViewController::qzrWebViewController() {
  nHasToolbar_ = 1;
  // A starting value only: LoadLayoutView picks another title type for some page types in a local
  // variable and leaves this field as it is.
  nTitleType_ = qzrDeviceIsPad() ? 4097 : 257;
}

// Relies on shared_from_this, so a shared_ptr must already own the page; the constructor cannot
// use it.
std::shared_ptr<qzrWebViewController> qzrWebViewController::webPageSelf() {
  return std::static_pointer_cast<qzrWebViewController>(shared_from_this());
}

// Null when the owner is of another type or is this page. Without the second test, DealToolClick
// and its siblings would call themselves without end.
std::shared_ptr<qzrWebViewDelegate> qzrWebViewController::webOwner() const {
  auto owner = std::dynamic_pointer_cast<qzrWebViewDelegate>(qzrDelegate());
  // The page answers its own web view; it never forwards to itself.
  if (owner.get() == static_cast<const qzrWebViewDelegate*>(this)) return nullptr;
  return owner;
}

void qzrWebViewController::setWebURL(std::optional<std::string> url) {
  if (url && !url->empty()) {
    nsURL_ = *url;
    if (!webPageHasScheme(nsURL_)) nsURL_ = "http://" + *url;
  }
  if (auto web = pWebView()) {
    if (url) web->setWebURL(std::string_view(*url));
    else web->setWebURL(std::nullopt);
  }
}

void qzrWebViewController::setLocalWebURL(const std::string& url) {
  // An invalid URL clears nsURL_, so a first layout that follows finds nothing to load.
  nsURL_ = sys::isValidUrl(url) ? url : std::string();
  if (auto web = pWebView()) web->setLocalWebURL(nsURL_);
}

// Skin index 0 takes the black template, 1 and above the white one. Each failure (no resource,
// unreadable, empty or not UTF-8, wrong marks) ends in the bare text, so the content is shown even
// without its styling.
std::string qzrWebViewController::htmlPage(const std::string& title, const std::string& html) {
  const bool light = qzrSkinIndex() >= 1;
  const auto path = qzrBundleResourcePath(light ? "qzrhtmlwhite" : "qzrhtmlblack", "html", "plist");
  if (!path) return html;
  const auto text = sys::readFile(*path);
  if (!text || text->empty() || !sys::isValidUtf8(*text)) return html;
  // The template is filled by its marks, never used as a format: a "%" in the template or
  // the text stays as written; a template without exactly two marks is not used.
  return qzrFillTemplateMarks(*text, {title, html}).value_or(html);
}

void qzrWebViewController::LoadHtmlData(const std::string& html) {
  // The type must change along with nsURL_, which now holds page text: LoadLayoutView uses it to
  // choose showHtml instead of loading nsURL_ as an address. The raw text stays in html_ so that
  // the page can be built again.
  nWebType_ = kTypeHtml;
  html_ = html;
  nsURL_ = htmlPage(nsTitle(), html);
  if (auto web = pWebView()) showHtml(*web);
}

void qzrWebViewController::showHtml(qzrWebView& web) {
  // Text given as a finished page (no LoadHtmlData) is shown as it is.
  if (html_.empty()) {
    web.LoadHtmlData(nsURL_);
    return;
  }
  // The web view gets a function instead of a text, so each call builds the page from the title
  // and skin of that moment. The weak capture avoids a cycle of page, base view, web view and
  // function; once the page is gone the result is empty.
  std::weak_ptr<qzrWebViewController> weak = webPageSelf();
  web.LoadSkinHtmlData([weak] {
    auto page = weak.lock();
    if (!page) return std::string();
    page->nsURL_ = htmlPage(page->nsTitle(), page->html_);
    return page->nsURL_;
  });
}

void qzrWebViewController::showTitle(const std::string& title) {
  if (auto bar = qzrTitleView()) bar->setTitle(title.empty() ? webPageMainTitle() : title);
}

void qzrWebViewController::setTitle(std::string title) {
  // Returns before the base class is told, so an empty title changes only the bar and leaves the
  // base page's own title alone.
  if (title.empty()) {
    showTitle(title);
    return;
  }
  QZRUIBaseViewController::setTitle(std::move(title));
}

bool qzrWebViewController::IsHaveWebView() const {
  auto web = pWebView();
  return web && web->IsHaveWebView();
}

// Flag and type are copied into the web view only here. A later setBQianShu or setNWebType changes
// the page's field but not a web view that already exists.
void qzrWebViewController::makeWebView(gfx::Rect frame) {
  auto base = qzrBaseView();
  if (!base) return;
  auto web = qzrWebView::initWithFrame(frame);
  web->setBackgroundColor(webBackground_.colour());
  // The light skin's pages have no black page background.
  if (qzrSkinIndex() == 1) web->bblackground = false;
  web->setQzrDelegate(std::static_pointer_cast<qzrHTTPWebViewDelegate>(webPageSelf()));
  web->setTag(viewTag_);
  web->bQianShu = bQianShu_;
  web->nWebType = nWebType_;
  // The member is weak, so until addSubview the local pointer is the only thing keeping the web
  // view alive.
  pWebView_ = web;
  base->addSubview(web);
}

// Frame and tag are read before the old view is taken out, and the local pointer keeps it alive
// through closing and removal. The new view starts blank: nsURL_ is kept but not loaded here.
void qzrWebViewController::CleanWebURL() {
  auto old = pWebView();
  auto base = qzrBaseView();
  if (!old || !base) return;
  const gfx::Rect frame = old->frame();
  const long tag = old->tag();
  old->closeAllHTTPWebView();
  old->removeFromSuperview();
  makeWebView(frame);
  // makeWebView has set the page's viewTag_; this restores the tag the old view really had, which
  // may differ.
  if (auto web = pWebView()) web->setTag(tag);
}

gfx::Rect qzrWebViewController::webViewFrame() const {
  auto base = qzrBaseView();
  if (!base) return {};
  auto bar = qzrTitleView();
  const double titleHeight = bar ? bar->frame().size.height : 0;
  const gfx::Rect b = base->bounds();
  // On a 320 x 480 base view with a 64-point title bar and the tool bar on, the height is 480 - 64
  // - 44 = 372 and the frame starts at y 64. A base view too short for both bars gives height 0,
  // not a negative one.
  const double height = b.size.height - titleHeight - (nHasToolbar_ ? kToolBarHeight : 0);
  return gfx::Rect(0, titleHeight, b.size.width, height > 0 ? height : 0);
}

void qzrWebViewController::setFunctionButton() {
  auto bar = qzrTitleView();
  ui::Button* button = bar ? bar->fourthBtn() : nullptr;
  if (!button) return;
  button->setImage(nullptr, ui::ControlStateNormal);
  button->setBackgroundImage(nullptr, ui::ControlStateNormal);
  // Layout runs this again and again, so targets from before are dropped first and a tap leads to
  // OnFunction alone.
  button->removeAllTargets();
  button->setBackgroundImage(imageQzrNamed("qzrNavBarBtnBg.png"), ui::ControlStateNormal);
  std::weak_ptr<qzrWebViewController> weak = webPageSelf();
  button->addTarget(
      std::weak_ptr<void>(weak), "OnFunction:",
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->OnFunction();
      },
      ui::ControlEventTouchUpInside);
  button->titleLabel()->setFont(gfx::Font::named("HelveticaNeue", 14));
  button->setTitle(std::string("功能"), ui::ControlStateNormal);
}

void qzrWebViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  // If the bounds are still empty here, nothing is made and a later layout call does the work.
  LoadLayoutView();
}

void qzrWebViewController::viewWillAppear(bool animated) {
  // The base page's appearance hides the navigation bars and records the content area,
  // which the tablet's layout before each appearance reads.
  QZRUIBaseViewController::viewWillAppear(animated);
  if (qzrDeviceIsPad()) LoadLayoutView();
}

void qzrWebViewController::viewDidAppear(bool animated) {
  QZRUIBaseViewController::viewDidAppear(animated);
  // The base page sizes its base view by the page area once it appeared; on a tablet the
  // base view keeps the page's bounds and the web view follows.
  if (qzrDeviceIsPad()) LoadLayoutView();
}

// Runs many times over the page's life: the title bar is set anew on each pass, but the web view
// is made once and afterwards only resized. Until the page is loaded with non-empty bounds it
// returns early, which also puts off the first load.
void qzrWebViewController::LoadLayoutView() {
  ui::View* page = viewIfLoaded();
  if (!page) return;
  const gfx::Rect bounds = page->bounds();
  if (bounds.isNull() || bounds.isEmpty()) return;
  auto base = qzrBaseView();
  if (!base) return;
  const bool pad = qzrDeviceIsPad();
  if (pad) base->setFrame(bounds);

  int32_t titleType = nTitleType_;
  bool closeButton = false;
  switch (nWebType_) {
    case kTypeService:
      closeButton = true;
      titleType = kWebPageTitlePlain;
      break;
    case kTypePlain:
      titleType = kWebPageTitlePlain;
      break;
    case kTypeFull:
      // This clears the field itself, not just this pass. webViewFrame then leaves no room for a
      // tool bar, and a page switched to another type later needs setNHasToolbar to get its bar
      // back.
      nHasToolbar_ = 0;
      closeButton = true;
      if (!pad) titleType = kWebPageTitlePlain;
      break;
    default:
      // The message type affects the title type only for page types without a case above; for
      // those it replaces nTitleType_.
      if (nMsgType() == kMsgFunctionButton) titleType = kWebPageTitleFunction;
      break;
  }
  const std::string title = nsTitle().empty() ? webPageMainTitle() : nsTitle();
  onSetQzrTitleView(title, titleType);
  if (auto bar = qzrTitleView()) {
    if (closeButton || pad) bar->setBHasCloseBtn(true);
    if (pad) bar->setBShowSearchBar(false);
    if (closeButton || pad) bar->setFrame(bar->frame());
  }
  if (nMsgType() == kMsgFunctionButton) setFunctionButton();

  // Must follow the title bar setup and the switch, since the bar's height and nHasToolbar_ both
  // enter the frame.
  const gfx::Rect frame = webViewFrame();
  if (auto web = pWebView()) {
    web->setFrame(frame);
    // After a skin change: the background the skin gave it, unless another was set since.
    if (auto colour = webBackground_.renewed(web->backgroundColor())) web->setBackgroundColor(*colour);
  } else {
    makeWebView(frame);
    // Only a web view made in this pass loads the stored content. Loading on every layout would
    // throw the user back to the first page whenever the size or skin changes.
    if (auto made = pWebView(); made && !nsURL_.empty()) {
      if (nWebType_ == kTypeHtml) showHtml(*made);
      else made->setWebURL(std::string_view(nsURL_));
    }
  }
  CreateToolBar();
}

// The number after the bar becomes the button's tag, which OnToolbarMenuClick acts on. The tablet
// lists for the express, inbox and favourites pages leave out 首页 and 关闭; the other types have the
// same buttons on both devices.
std::vector<std::string> qzrWebViewController::toolBarTexts(int32_t webType, bool pad) {
  switch (webType) {
    case kTypeService: return {"常见问题|3314", "全部提问|3307", "我的提问|3308", "客服热线|3309"};
    case kTypeExpress:
      if (pad) return {"收件箱|3210", "收藏夹|3211"};
      return {"首页|3200", "收件箱|3210", "收藏夹|3211", "关闭|1234"};
    case kTypeInBox:
    case kTypeCollect:
      if (pad) return {"快递|3209", "清空|6803"};
      return {"首页|3200", "快递|3209", "清空|6803", "关闭|1234"};
    case kTypeSign: return {"签署|6818", "取消|1234"};
    default: return {"首页|3200", "关闭|1234"};
  }
}

void qzrWebViewController::CreateToolBar() {
  // The type is tested as well because nHasToolbar_ of a kTypeFull page is cleared only once
  // LoadLayoutView has run.
  if (!nHasToolbar_ || nWebType_ == kTypeFull) return;
  const bool pad = qzrDeviceIsPad();
  const auto texts = toolBarTexts(nWebType_, pad);
  std::weak_ptr<qzrWebViewController> weak = webPageSelf();
  auto action = [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  };
  if (pad) {
    // The base page's tool bar is set up before it is handed on to be filled. A phone puts its
    // buttons straight into the base view instead.
    QZRUIBaseViewController::CreateToolBar();
    qzrUIBarButtonItem::GetToolBarItemByArray(texts, weak, action, toolBar().get());
    return;
  }
  if (auto base = qzrBaseView()) qzrUIBarButtonItem::getTradeBottomItemByArray(texts, weak, action, *base);
}

bool qzrWebViewController::OnToolbarMenuClick(ui::View* sender) {
  auto web = pWebView();
  // Without a web view or a sender there is no one to ask or no tag to read, and the tap goes to
  // the base page.
  if (web && sender && web->OnToolbarMenuClick(sender->tag())) return true;
  return QZRUIBaseViewController::OnToolbarMenuClick(sender);
}

void qzrWebViewController::OnReturnBack() {
  // Closing may release the last outside reference to the page, so this one keeps it alive until
  // the method ends.
  auto keep = webPageSelf();
  auto web = pWebView();
  // The web view is asked first, so it steps back even for kMsgAlwaysClose; the message type only
  // decides that the page closes all the same.
  if (web && web->OnReturnBack() && nMsgType() != kMsgAlwaysClose) {
    setTitle(web->getWebTitle());
    return;
  }
  if (qzrDeviceIsPad() && pParentVC()) {
    qzrPageHub::IPadPopViewController(pParentVC());
    return;
  }
  QZRUIBaseViewController::OnReturnBack();
}

void qzrWebViewController::OnSetButton(ui::View*) { qzrPageHub::OnMsg(kWebPageMsgSetButton, {}, {}); }

void qzrWebViewController::OnFunction() { qzrPageHub::OnMsg(kWebPageMsgFunction, {}, {}); }

bool qzrWebViewController::responds(qzrOwnerOp op) const {
  // Lists the operation this class handles itself; the base page answers for the rest.
  return op == qzrOwnerOp::OnSetButton || QZRUIBaseViewController::responds(op);
}

std::optional<bool> qzrWebViewController::qzrWebViewIsRoot(qzrHTTPWebView&) {
  // Only the exact show type "-3" makes the page a root; a page without a show type answers no.
  return getVcShowType(*this).value_or("") == "-3";
}

void qzrWebViewController::qzrWebViewWithTitle(qzrHTTPWebView& web, const std::string& title) {
  // A web view already replaced by CleanWebURL may still report a title; only the current one may
  // change the bar.
  if (&web != pWebView().get()) return;
  setTitle(title);
}

std::shared_ptr<sys::Object> qzrWebViewController::namedOwner(std::string_view name) const {
  auto owner = qzrDelegate();
  if (!owner || owner.get() == static_cast<const sys::Object*>(this)) return nullptr;
  // Owners of the delegate type are left to webOwner, so no owner is reached by both routes.
  if (dynamic_cast<qzrWebViewDelegate*>(owner.get())) return nullptr;
  return sys::Hooks::responds(*owner, name) ? owner : nullptr;
}

std::optional<bool> qzrWebViewController::DealToolClick(qzrWebView& web) {
  // A typed owner's answer is returned as it is, even when it is nothing; the route by name is
  // then not tried.
  if (auto owner = webOwner()) return owner->DealToolClick(web);
  // An owner in a library above this one (the fund risk check) answers by name.
  if (auto owner = namedOwner("DealToolClick:")) {
    sys::perform(*owner, "DealToolClick:", {sys::Param(web.weak_from_this())});
    // The named call's result is not read, so having such an owner counts as handled.
    return true;
  }
  return std::nullopt;
}

// Tests the same two routes in the same order as DoSendFXCP, so a yes means the score will find a
// taker. Change the two together.
bool qzrWebViewController::answersDoSendFXCP() const {
  auto owner = webOwner();
  return (owner && owner->answersDoSendFXCP()) || namedOwner("DoSendFXCP:");
}

void qzrWebViewController::DoSendFXCP(int64_t score) {
  if (auto owner = webOwner(); owner && owner->answersDoSendFXCP()) owner->DoSendFXCP(score);
  else if (auto named = namedOwner("DoSendFXCP:")) sys::perform(*named, "DoSendFXCP:", {score});
}

std::optional<bool> qzrWebViewController::setRiskSign(const std::string& sign) {
  // Only a typed owner is asked; unlike the two operations above, there is no route by name.
  if (auto owner = webOwner()) return owner->setRiskSign(sign);
  return std::nullopt;
}

// ---- QzrViewController

void QzrViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto page = view();
  page->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColor());
  const double width = page->bounds().size.width;
  auto self = std::static_pointer_cast<QzrViewController>(shared_from_this());
  std::weak_ptr<QzrViewController> weak = self;

  titleView_ = std::make_shared<QZRUIBaseTitleView>(gfx::Rect(0, 0, width, kTitleHeight));
  titleView_->setPDelegate(std::static_pointer_cast<sys::Object>(self));
  titleView_->setNType(kWebPageTitleTestPage);
  titleView_->setTitle(kTitle);
  titleView_->setFrame(gfx::Rect(0, 0, width, kTitleHeight));
  page->addSubview(titleView_);

  addressLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  addressLabel_->setBackgroundColor(gfx::Color::clear());
  addressLabel_->setTextColor(qzrThemeColor::qzrThemeTextColorLabel());
  // OnLoad reads this text back to build its address, so it is working data as well as display.
  addressLabel_->setText("127.0.0.1:" + std::to_string(qzrmsg::localServerPort()));
  page->addSubview(addressLabel_);

  addressField_ = std::make_shared<ui::TextField>(gfx::Rect());
  addressField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
  addressField_->layer().borderColor = gfx::Color::white();
  addressField_->layer().borderWidth = 0.5;
  addressField_->layer().cornerRadius = 5;
  addressField_->setBackgroundColor(gfx::Color::white());
  addressField_->setKeyboardType(ui::KeyboardType::URL);
  addressField_->setText(kDefaultPage);
  // A long address shrinks a little before it is cut.
  addressField_->setAdjustsFontSizeToFitWidth(true);
  addressField_->setMinimumFontSize(11);
  page->addSubview(addressField_);

  // Takes a member function so that both buttons share one setup. The handler holds the page
  // weakly, because the page owns the buttons and a strong capture would form a cycle.
  auto makeButton = [&](const char* title, void (QzrViewController::*op)()) {
    auto button = ui::Button::buttonWithType(ui::ButtonTypeRoundedRect);
    button->setTintColor(qzrThemeColor::qzrThemeTintColor());
    button->setTitle(std::string(title), ui::ControlStateNormal);
    button->addTarget(
        std::weak_ptr<void>(weak), title,
        [weak, op](ui::Control&) {
          if (auto p = weak.lock()) ((*p).*op)();
        },
        ui::ControlEventTouchUpInside);
    page->addSubview(button);
    return button;
  };
  loadButton_ = makeButton("确定", &QzrViewController::OnLoad);
  backButton_ = makeButton("返回", &QzrViewController::OnBack);

  webView_ = qzrBaseUIWebView::initWithFrame(gfx::Rect());
  webView_->setQzrDelegate(std::static_pointer_cast<qzrHTTPWebViewDelegate>(self));
  // The hidden flag doubles as the page's state: hidden means the address form is in use, shown
  // means the web view covers it. OnBack reads it.
  webView_->setHidden(true);
  page->addSubview(webView_);
  // layoutSubviews checks only titleView_ and then uses the other views unchecked, so it must come
  // after the last of them is made.
  layoutSubviews();
}

void QzrViewController::viewWillLayoutSubviews() {
  ui::ViewController::viewWillLayoutSubviews();
  layoutSubviews();
}

void QzrViewController::layoutSubviews() {
  ui::View* page = viewIfLoaded();
  if (!page || !titleView_) return;
  const gfx::Rect b = page->bounds();
  const double y = kTitleHeight + 8;
  titleView_->setFrame(gfx::Rect(0, 0, b.size.width, kTitleHeight));
  addressLabel_->setFrame(gfx::Rect(10, y, b.size.width - 20, 30));
  // The field takes what two 40-point buttons, their 5-point gaps and the 10-point margins leave.
  // At width 320 that is 320 - 20 - 90 = 210, so the buttons start at 225 and 270 and end at 310.
  // Below width 170 the 60-point minimum applies and the buttons run past the margin.
  const double fieldWidth = b.size.width - 20 - 2 * (40 + 5);
  addressField_->setFrame(gfx::Rect(10, y + 36, fieldWidth > 60 ? fieldWidth : 60, 30));
  loadButton_->setFrame(gfx::Rect(addressField_->frame().maxX() + 5, y + 36, 40, 30));
  backButton_->setFrame(gfx::Rect(loadButton_->frame().maxX() + 5, y + 36, 40, 30));
  webView_->setFrame(gfx::Rect(0, kTitleHeight, b.size.width, b.size.height - kTitleHeight > 0 ? b.size.height - kTitleHeight : 0));
}

void QzrViewController::OnLoad() {
  addressField_->resignFirstResponder();
  std::string address = addressField_->text();
  if (address.empty()) return;
  if (address.rfind("http://", 0) != 0) address = "http://" + addressLabel_->text() + "/" + address;
  webView_->setHidden(false);
  webView_->setWebURL(std::string_view(address));
}

// On the web view's first page, one press uncovers the address form and the next closes the page,
// because the hidden flag has changed in between.
void QzrViewController::OnBack() {
  if (webView_->OnReturnBack()) {
    titleView_->setTitle(webView_->getWebTitle());
    return;
  }
  if (webView_->isHidden()) {
    qzrPageHub::OnMsg(kWebPageMsgClose, {}, {});
    return;
  }
  OnSetButton();
}

void QzrViewController::OnSetButton(ui::View*) {
  // Hides the web view without unloading it; OnLoad shows it again with a new address.
  webView_->setHidden(true);
  titleView_->setTitle(kTitle);
}

void QzrViewController::qzrWebViewWithTitle(qzrHTTPWebView&, const std::string& title) {
  if (titleView_) titleView_->setTitle(title);
}

// ---- registration

void qzrRegisterWebViewControllerClasses() {
  using Page = qzrWebViewController;
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin(
      Page::kClassName, [] { return std::static_pointer_cast<sys::Object>(std::make_shared<Page>()); },
      "QZRUIBaseViewController");
  registry.addBuiltin(
      QzrViewController::kClassName,
      [] { return std::static_pointer_cast<sys::Object>(std::make_shared<QzrViewController>()); }, "UIViewController");
  // These hooks let code that knows only a method's name drive the page. A name ending in a colon
  // takes one parameter, the others none; only qzrWebViewController gets hooks here.
  const std::string cls = Page::kClassName;
  auto number = [](const sys::Param& p) { return static_cast<int32_t>(p.asInt()); };
  sys::Hooks::addBuiltin<Page>(cls, "setNWebType:", [number](Page& p, const sys::Param& v) { p.setNWebType(number(v)); });
  // Folds any non-zero number to 1, so the flag set by name is 0 or 1.
  sys::Hooks::addBuiltin<Page>(cls, "setNHasToolbar:",
                               [number](Page& p, const sys::Param& v) { p.setNHasToolbar(number(v) ? 1 : 0); });
  sys::Hooks::addBuiltin<Page>(cls, "setNTitleType:",
                               [number](Page& p, const sys::Param& v) { p.setNTitleType(number(v)); });
  sys::Hooks::addBuiltin<Page>(cls, "setTitle:", [](Page& p, const sys::Param& v) { p.setTitle(v.asText()); });
  sys::Hooks::addBuiltin<Page>(cls, "setViewTag:", [](Page& p, const sys::Param& v) { p.setViewTag(static_cast<long>(v.asInt())); });
  sys::Hooks::addBuiltin<Page>(cls, "setWebURL:", [](Page& p, const sys::Param& v) {
    // A parameter that is no text becomes nothing, which keeps the stored URL and has an existing
    // web view load its last one again.
    p.setWebURL(v.isText() ? std::optional<std::string>(v.asText()) : std::nullopt);
  });
  sys::Hooks::addBuiltin<Page>(cls, "setLocalWebURL:", [](Page& p, const sys::Param& v) { p.setLocalWebURL(v.asText()); });
  sys::Hooks::addBuiltin<Page>(cls, "LoadHtmlData:", [](Page& p, const sys::Param& v) { p.LoadHtmlData(v.asText()); });
  sys::Hooks::addBuiltin<Page>(cls, "CleanWebURL", [](Page& p) { p.CleanWebURL(); });
  sys::Hooks::addBuiltin<Page>(cls, "setDictWebParams:", [](Page& p, const sys::Param& v) {
    auto value = v.valueRef();
    // A parameter without a value stores an empty one, so earlier web parameters do not linger.
    p.setDictWebParams(value ? *value : sys::Value());
  });
  sys::Hooks::addBuiltin<Page>(cls, "IsHaveWebView",
                               [](Page& p) { return sys::Param(static_cast<int64_t>(p.IsHaveWebView() ? 1 : 0)); });
  sys::Hooks::addBuiltin<Page>(cls, "nWebType", [](Page& p) { return sys::Param(static_cast<int64_t>(p.nWebType())); });
}
