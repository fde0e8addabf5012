/*
 * Runs the tablet service centre as a fixed menu column beside one content view, and registers the
 * service-centre classes by name. A menu choice comes in through the list's delegate call and goes
 * to DealWithMenu, which asks the login gate, looks the type up in a content table, has
 * makeContent build a view and lets showContent swap it in. LoadLayoutView has to create the
 * content area first, since showContent does nothing without it. Page addresses taken from
 * settings are checked before a web view gets them. m_nType_ holds the last recorded type, while
 * bQueryAfterLogin_ marks a login form standing in for the trade query.
 */
#include "shell/qzr_ui_service_center_view_controller_ipad.h"

#include <algorithm>

#include "core/color_ext.h"
#include "core/qzr_base_exten.h"
#include "core/qzr_http_private.h"
#include "core/qzr_keychain.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_text.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/file.h"
#include "platform/sys/hooks.h"
#include "platform/sys/text.h"
#include "platform/sys/timer.h"
#include "platform/sys/url.h"
#include "platform/sys/value_text.h"
#include "framework/qzr_msg_tables.h"
#include "shell/qzr_ui_service_center_view_controller.h"
#include "trade/qzr_trade_search_view.h"
#include "web/qzr_http_web_view.h"

namespace {

using Page = qzrUIServiceCenterViewController_iPad;
using Content = Page::Content;

constexpr int64_t kTradeQueryType = 5808;
constexpr int64_t kWebActionMsg = 3100;
constexpr int64_t kSysLoginPageMsg = 10301;
// In seconds. The timer is started while the login form is still being made, before showContent
// has framed it and added it to the page, so the automatic login has to wait a little.
constexpr double kQueryAutoLoginDelay = 0.5;
constexpr const char* kNotConfiguredText = "该服务暂未开通。";

// Either id of a row selects it, so 5805 and 10315 both lead to the about page. The last column
// depends on the content kind: a registered class name for View, a settings key for WebSetting,
// null for the others. A new View row therefore needs its class in the registry under exactly that
// name.
const Page::ContentRow kServiceContentRows[] = {
    {{5802, 5802}, Content::View, false, true, "qzrHQSetView"},
    {{5803, 10313}, Content::View, false, true, "qzrKLineSetView"},
    {{5805, 10315}, Content::About, true, true, nullptr},
    {{5806, 10317}, Content::Disclaimer, true, true, nullptr},
    {{5807, 5807}, Content::View, false, false, "qzrSendToFriendView"},
    {{5808, 5808}, Content::TradeQuery, false, false, nullptr},
    {{5810, 10311}, Content::View, false, true, "qzrServerSettingView"},
    {{5811, 10314}, Content::Reactivate, false, false, nullptr},
    {{5813, 5813}, Content::WebSetting, true, true, "qzrServiceHelpURL"},
    {{5815, 10312}, Content::View, true, true, "qzrCheckServerListView"},
    {{kQzrPushNewsSettingsMsg, kQzrPushNewsSettingsMsg}, Content::View, true, true, "qzrRMQESettingView_iPad"},
    {{10353, 10353}, Content::BranchMap, true, true, nullptr},
    {{52006, 52006}, Content::WebSetting, true, true, "qzrReservationURL"},
    {{52007, 52007}, Content::WebSetting, true, true, "qzrBranchListURL"},
};

// Without a configuration object the result is empty text, which aboutAddress and
// webSettingAddress take as a setting that was not made.
std::string serviceConfigText(const char* key) {
  auto config = QZRCSystermConfig::existingShareClass();
  return config ? sys::dictText(config->pDict(), key) : std::string();
}

void serviceLog(const std::string& text) { qzrWriteLog("service centre: " + text, qzrLogMask() & kQzrLogToFile); }

// A clear, non-opaque embedded web view; none when the web library is not built.
std::shared_ptr<qzrHTTPWebView> serviceWebView() {
  // The cast also gives null when the registered class is no qzrHTTPWebView. That null passes
  // through makeContent to DealWithMenu, which then leaves the present content standing.
  auto web = std::dynamic_pointer_cast<qzrHTTPWebView>(sys::ClassRegistry::shared().create("qzrBaseUIWebView"));
  if (!web) return nullptr;
  web->clBackground = gfx::Color::clear();
  web->setBackgroundColor(gfx::Color::clear());
  web->setOpaque(false);
  return web;
}

std::shared_ptr<ui::View> serviceWebPage(const std::string& address) {
  auto web = serviceWebView();
  if (web) web->setWebURL(address);
  return web;
}

// A text in the skin's page template, made again in the new skin after a skin change.
std::shared_ptr<ui::View> serviceHtmlPage(const std::string& title, const std::string& text) {
  auto web = serviceWebView();
  // The lambda owns copies of both texts because it can run again long after this call has
  // returned. templateHtml reads the skin index on each run, so the page follows the skin in use
  // then.
  if (web) web->LoadSkinHtmlData([title, text] { return Page::templateHtml(title, text); });
  return web;
}

// The path and query of a loopback address of this process's web server; none for another
// address.
std::optional<std::string> ownServerPath(const sys::UrlParts& parts) {
  if (parts.scheme != "http" || parts.host != "127.0.0.1" || parts.port != qzrmsg::localServerPort())
    return std::nullopt;
  return parts.path + (parts.hasQuery ? "?" + parts.query : std::string());
}

}  // namespace

// The result points into the static table, so it stays valid for the life of the program and must
// not be freed.
const Page::ContentRow* Page::contentRowFor(int64_t type) {
  for (const ContentRow& row : kServiceContentRows)
    if (row.ids[0] == type || row.ids[1] == type) return &row;
  return nullptr;
}

std::optional<std::string> Page::aboutAddress(const std::string& format) {
  if (format.empty()) return std::nullopt;
  // The format's one placeholder is the port; a text with another count comes back
  // unchanged from the filling (and is logged there), and is then no usable address.
  std::string url = format;
  if (qzrCountPlaceholders(format) > 0) {
    url = qzrFillPlaceholders(format, {std::to_string(qzrmsg::localServerPort())});
    if (qzrCountPlaceholders(url) > 0) return std::nullopt;
  }
  auto parts = sys::parseUrl(url);
  if (!parts || (parts->scheme != "http" && parts->scheme != "https")) {
    serviceLog("about address is no web address: " + url);
    return std::nullopt;
  }
  if (auto path = ownServerPath(*parts)) return qzrmsg::localHttpUrl(*path);
  return url;
}

std::optional<std::string> Page::webSettingAddress(const std::string& value) {
  if (value.empty()) return std::nullopt;
  // A value that parses as an address is judged by its scheme alone and does not fall through to
  // the path case below. Only a value that is no full address is tried as a path of the local
  // server.
  if (auto parts = sys::parseUrl(value)) {
    if (parts->scheme == "http" || parts->scheme == "https") {
      if (auto path = ownServerPath(*parts)) return qzrmsg::localHttpUrl(*path);
      return value;
    }
    serviceLog("page address of a refused scheme: " + value);
    return std::nullopt;
  }
  // A path of the loopback server's web content.
  const auto question = value.find('?');
  // Without a question mark the position is npos and the whole value is the path. For
  // "/help/a.htm?id=3" only "/help/a.htm" is checked, but the full value with its query goes into
  // the final address.
  const std::string path = value.substr(0, question);
  if (!qzrHttpPathIsConfined(path)) {
    serviceLog("page path outside the web content: " + value);
    return std::nullopt;
  }
  return qzrmsg::localHttpUrl(value);
}

std::string Page::templateHtml(const std::string& title, const std::string& text) {
  // Skin index 1 and above takes the white template, anything lower the black one. A missing,
  // empty or non-UTF-8 template, or one whose marks cannot be filled, yields the bare text, so the
  // reader still sees the content.
  auto path = qzrBundleResourcePath(qzrSkinIndex() >= 1 ? "qzrhtmlwhite" : "qzrhtmlblack", "html", "plist");
  if (!path) return text;
  auto file = sys::readFile(*path);
  if (!file || file->empty() || !sys::isValidUtf8(*file)) return text;
  return qzrFillTemplateMarks(*file, {title, text}).value_or(text);
}

std::string Page::branchMapAction() {
  // The two marks in parentheses leave here as literal text. With "/map.htm" configured the action
  // is "10062/?url=/map.htm?gpsx=($qzrgpsx)&gpsy=($qzrgpsy)".
  return "10062/?url=" + serviceConfigText("qzrBranchMapPath") + "?gpsx=($qzrgpsx)&gpsy=($qzrgpsy)";
}

// ---- layout

void Page::viewDidAppear(bool animated) {
  QZRUIBaseViewController::viewDidAppear(animated);
  LoadLayoutView();
}

void Page::LoadLayoutView() {
  auto base = qzrBaseView();
  const gfx::Rect B = qzrBounds();
  // Before the page has a real size nothing is created; a later call with usable bounds does the
  // full setup.
  if (!base || B.isNull() || B.isEmpty()) return;
  auto title = qzrLocalizedFunctionName(nMsgType());
  setNsTitle(title && !title->empty() ? *title : std::string(kDefaultTitle));
  onSetQzrTitleView(nsTitle(), kTitleType);
  if (auto bar = qzrTitleView()) {
    // The left part gets the menu's width so that the bar's division lines up with the column
    // below it.
    bar->setNLeftViewWidth(static_cast<int32_t>(kMenuWidth));
    bar->setFrame(bar->frame());
  }
  // The content starts below the title bar, but not above the page's own top edge. For bounds of
  // 1024 by 768 at the origin and a bar ending at 64, the menu is 210 by 704 and the content is
  // 814 by 704 at x 210.
  const double top = std::max(titleBarBottom(), B.origin.y);
  const double height = std::max(0.0, B.maxY() - top);
  const gfx::Rect menuFrame(B.origin.x, top, kMenuWidth, height);
  const gfx::Rect contentFrame(B.origin.x + kMenuWidth, top, std::max(0.0, B.size.width - kMenuWidth), height);

  // Views are created on the first pass only. As viewDidAppear runs this method at every
  // appearance, later passes just re-frame them and keep the menu's state.
  if (!pTableView_) {
    pTableView_ = qzrUITableListView::create(menuFrame);
    // The profile's own titles: the strings table names some of these types differently.
    pTableView_->setBLocalTitle(false);
    pTableView_->setPlistfile(kMenuProfile, kMenuList);
    // The loop works on the sections of the profile set just above, so it must stay after
    // setPlistfile. Sections without children are not marked as expanded.
    for (auto& section : pTableView_->aylist())
      if (!section->cellayChild().empty()) section->setCellExpand(true);
    auto self = std::static_pointer_cast<Page>(shared_from_this());
    pTableView_->setQzrdelegate(std::shared_ptr<qzrUITableListViewDelegate>(self, self.get()));
    pTableView_->setBExpandALL(true);
    pTableView_->setIsMarketMenu(false);
    const gfx::Color back = colorWithQzrRGBStr(kMenuBackground);
    pTableView_->setBackgroundColor(back);
    pTableView_->tableview()->setBackgroundColor(back);
    base->addSubview(pTableView_);
  } else {
    pTableView_->setFrame(menuFrame);
  }
  pTableView_->reloadData();

  if (!pContentView_) {
    pContentView_ = std::make_shared<ui::View>(contentFrame);
    base->addSubview(pContentView_);
  } else {
    pContentView_->setFrame(contentFrame);
    // The shown view was framed when it was put in, so it is given the new bounds after the
    // content area has changed size.
    if (auto shown = currentContent()) shown->setFrame(pContentView_->bounds());
  }
  // The menu and content views were added after the bar and would otherwise lie over it.
  if (auto bar = qzrTitleView()) base->bringSubviewToFront(bar.get());
  // This comes last because selecting the entry calls back into DealWithMenu, which needs the
  // content area to exist.
  SetDefaultData();
}

void Page::SetDefaultData() {
  if (pTableView_) pTableView_->SetMsgType(kAboutType);
}

std::shared_ptr<ui::View> Page::currentContent() const {
  if (!pContentView_ || pContentView_->subviews().empty()) return nullptr;
  return pContentView_->subviews().back();
}

// ---- content changes

std::optional<bool> Page::qzrUITableListView_withMsgType(qzrUITableListView& list, int64_t msgType,
                                                         const std::optional<std::string>&) {
  // Calls from a list other than the page's own and entries of type 1234 are dropped, yet the
  // answer is still true, so the caller sees each of them as handled.
  if (&list == pTableView_.get() && msgType != 1234) DealWithMenu(msgType, std::string(), std::nullopt);
  return true;
}

void Page::DealWithMenu(int64_t type, const std::string&, const std::optional<std::vector<std::string>>& row) {
  // When the gate takes the type over, nothing changes yet. A successful login comes back through
  // OnDealLoginSucc, which enters this method again with the type it is given.
  if (QZRUIBaseVCMsg::IsSystermLoginMsg(type) &&
      QZRUIBaseVCMsg::SystermLogin(type, sys::Param(), sys::Param(), selfObject(), true))
    return;
  const ContentRow* found = contentRowFor(type);
  if (!found) return;
  // The question leaves m_nType_ and the content as they are. The box carries kReactivateTag, by
  // which the answer methods recognise it.
  if (found->content == Content::Reactivate) {
    auto self = std::static_pointer_cast<Page>(shared_from_this());
    showMessageBox("您确定要重新激活吗?", 3, static_cast<int32_t>(kReactivateTag),
                   std::shared_ptr<QZRUIMessageBoxDelegate>(self, static_cast<QZRUIMessageBoxDelegate*>(self.get())),
                   std::string("重新激活确认"));
    return;
  }
  // The test compares with the last recorded type, so choosing the same web page twice does not
  // load it again.
  if (found->once && m_nType_ == type) return;
  if (found->content == Content::BranchMap) {
    // The type is recorded although no view is made. Choosing the map again is then stopped by the
    // test above, while the entry chosen before it is built afresh when selected again.
    m_nType_ = type;
    QZRUIBaseVCMsg::OnMsg(kWebActionMsg, sys::Param(branchMapAction()), sys::Param());
    return;
  }
  // The view is made before anything is recorded, so a failure leaves m_nType_, nsMenuID_ and the
  // visible content unchanged.
  auto view = makeContent(*found, type);
  if (!view) return;
  if (row && !row->empty()) nsMenuID_ = row->front();
  showContent(view);
  if (found->setsType) m_nType_ = type;
  // The request starts only once the list is in place. If makeContent returned the login form
  // instead, the cast gives null and OnLoginSucc starts the request later.
  if (auto query = std::dynamic_pointer_cast<qzrTradeSearchView>(view)) query->OnRequestData();
}

std::shared_ptr<ui::View> Page::makeContent(const ContentRow& row, int64_t type) {
  // New content abandons a waiting trade query. Were the flag left set, a later login would put
  // the query list over whatever the user has opened since.
  bQueryAfterLogin_ = false;
  autoLogin_.reset();
  switch (row.content) {
    case Content::View: {
      auto view = std::dynamic_pointer_cast<ui::View>(sys::ClassRegistry::shared().create(row.detail));
      // Only views derived from QZRUIBaseView get the page as their delegate, and through a weak
      // reference, as the page already holds them in its view tree.
      if (auto owned = std::dynamic_pointer_cast<QZRUIBaseView>(view)) owned->setPDelegate(weak_from_this());
      return view;
    }
    case Content::About:
      if (auto address = aboutAddress(serviceConfigText("qzrAboutURL"))) return serviceWebPage(*address);
      return serviceHtmlPage(nsTitle(), QZRCSystermConfig::getShareClass()->strAboutCopyright());
    case Content::Disclaimer:
      return serviceHtmlPage(nsTitle(), QZRCSystermConfig::getShareClass()->strMZTK());
    case Content::TradeQuery: {
      auto config = QZRCSystermConfig::existingShareClass();
      return config && config->bNeedRegist() ? makeQueryLogin() : makeTradeQuery();
    }
    case Content::WebSetting:
      // A missing or refused address still changes the content: the user sees the notice that the
      // service is not open instead of an unchanged page.
      if (auto address = webSettingAddress(serviceConfigText(row.detail))) return serviceWebPage(*address);
      serviceLog("no page configured for " + std::to_string(type));
      return serviceHtmlPage(nsTitle(), kNotConfiguredText);
    // DealWithMenu deals with both kinds before it comes here; the cases only complete the switch.
    case Content::Reactivate:
    case Content::BranchMap: return nullptr;
  }
  return nullptr;
}

// No request is sent here. Both callers first show the list and then call OnRequestData.
std::shared_ptr<ui::View> Page::makeTradeQuery() {
  auto query = std::dynamic_pointer_cast<qzrTradeSearchView>(sys::ClassRegistry::shared().create("qzrTradeSearchView"));
  if (!query) return nullptr;
  query->setDelegate(weak_from_this());
  query->setNMsgType(kTradeQueryType);
  return query;
}

// With registration required, the trade query waits behind the mobile-number login form in
// the content area; a stored number logs in by itself after a moment.
std::shared_ptr<ui::View> Page::makeQueryLogin() {
  auto login = std::dynamic_pointer_cast<qzrUISysLoginView>(sys::ClassRegistry::shared().create("qzrUISysLoginView"));
  // Without the login class the query opens directly and bQueryAfterLogin_ stays false.
  if (!login) return makeTradeQuery();
  login->setDelegate(weak_from_this());
  login->setBIsServiceVC(true);
  bQueryAfterLogin_ = true;
  auto stored = qzrKeyChain::load(qzrKeyChainMobileCodeName());
  // A stored text shorter than 11 UTF-16 units is no full mobile number, and then the form just
  // waits for input. This also covers the empty text the login form stores after a failed login.
  if (stored && stored->is_string() && sys::utf16Length(stored->get<std::string>()) >= 11) {
    // The timer must not keep the form alive; if other content has replaced it by then, the
    // callback does nothing.
    std::weak_ptr<qzrUISysLoginView> weak = login;
    autoLogin_ = sys::Timer::once(nullptr, kQueryAutoLoginDelay, [weak] {
      if (auto form = weak.lock()) form->OnAutoLogin();
    });
  }
  return login;
}

void Page::showContent(const std::shared_ptr<ui::View>& view) {
  if (!pContentView_) return;
  gfx::Rect frame = pContentView_->bounds();
  if (auto previous = currentContent()) {
    // The new view takes over the old one's exact frame. The old view is removed first, which
    // keeps currentContent right when it takes the last subview as the one shown.
    frame = previous->frame();
    previous->removeFromSuperview();
  }
  view->setFrame(frame);
  pContentView_->addSubview(view);
}

// ---- logins and re-activation

void Page::OnDealLoginSucc(int64_t type) { DealWithMenu(type, std::string(), std::nullopt); }

void Page::OnLoginSucc() {
  // The embedded form's success replaces the form with the query list. The flag is cleared first,
  // so a second report would go the ordinary way, which runs the current type through DealWithMenu
  // again.
  if (bQueryAfterLogin_) {
    bQueryAfterLogin_ = false;
    autoLogin_.reset();
    if (auto query = makeTradeQuery()) {
      showContent(query);
      std::static_pointer_cast<qzrTradeSearchView>(query)->OnRequestData();
    }
    return;
  }
  DealWithMenu(m_nType_, std::string(), std::nullopt);
}

void Page::onReRegist() {
  // The order matters: the data is reset before the record is written, so the record holds the
  // emptied state when the login page opens.
  qzrUserData::getShareClass()->reSetUserData();
  QZRUserInfoDeal::SaveAndLoadLogin(false, 0);
  QZRUIBaseVCMsg::OnMsg(kSysLoginPageMsg, sys::Param(), sys::Param());
}

void Page::QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) {
  // Only the first button of the tagged box confirms; any other button changes nothing.
  if (box.tag() == kReactivateTag && index == 0) onReRegist();
}

void Page::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  if (alert.tag() == kReactivateTag && index == 0) onReRegist();
}

std::shared_ptr<sys::Object> Page::selfObject() { return std::static_pointer_cast<sys::Object>(shared_from_this()); }

// ---- registration

void qzrRegisterServiceCenterClasses() {
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin("qzrUIServiceCenterViewController", [] {
    return std::static_pointer_cast<sys::Object>(std::make_shared<qzrUIServiceCenterViewController>());
  }, "QZRUIBaseViewController");
  registry.addBuiltin("qzrUIServiceCenterViewController_iPad", [] {
    return std::static_pointer_cast<sys::Object>(std::make_shared<Page>());
  }, "QZRUIBaseViewController");
  registry.addBuiltin("qzrUICustomerServiceCenterView", [] {
    return std::static_pointer_cast<sys::Object>(std::make_shared<qzrUICustomerServiceCenterView>());
  }, "QZRUIBaseView");
  registry.addBuiltin("qzrUISysLoginView", [] {
    return std::static_pointer_cast<sys::Object>(std::make_shared<qzrUISysLoginView>());
  }, "UIView");
  sys::Hooks::addBuiltin<qzrUIServiceCenterViewController>(
      "qzrUIServiceCenterViewController", "setNsProfileName:",
      [](qzrUIServiceCenterViewController& page, const sys::Param& name) { page.setNsProfileName(name.asText()); });
  // Callers reach the page by this class and method text, so both must stay as spelled. The first
  // argument carries the message type, and a target of another class or a call without arguments
  // gets no result.
  sys::Hooks::addBuiltinFn("qzrUIServiceCenterViewController_iPad", "OnDealLoginSucc:wParam_:lParam_:",
                           [](sys::Object& target, const std::vector<sys::Param>& args) -> std::optional<sys::Param> {
                             auto* page = dynamic_cast<Page*>(&target);
                             if (!page || args.empty()) return std::nullopt;
                             page->OnDealLoginSucc(args[0].asInt());
                             return sys::Param();
                           });
  // A cancelled login leaves the page as it is; the hook only answers the call for a target of the
  // right class.
  sys::Hooks::addBuiltinFn("qzrUIServiceCenterViewController_iPad", "OnDealLoginCancel:wParam_:lParam_:",
                           [](sys::Object& target, const std::vector<sys::Param>&) -> std::optional<sys::Param> {
                             if (!dynamic_cast<Page*>(&target)) return std::nullopt;
                             return sys::Param();
                           });
}
