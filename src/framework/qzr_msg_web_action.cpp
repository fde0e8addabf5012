// Web page actions: links "http://action:<number>/?<parameters>" in embedded pages reach the
// hub as message 3100; a fixed table turns action numbers into hub messages.
#include "core/qzr_notification_names.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_msg_text.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/hooks.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/text.h"
#include "platform/sys/url.h"
#include "platform/sys/value_text.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

using sys::Param;
using namespace qzrmsg;

namespace {

// Actions that stand for a hub message of their own (wParam and lParam none).
int64_t forwardedMessage(int64_t action) {
  static const std::pair<int64_t, int64_t> kForward[] = {
      {1000, 3200},  {1009, 3204},  {1013, 5809},  {1018, 5806},  {1026, 5810},  {1034, 5807},  {1062, 8805},
      {1063, 8812},  {1064, 8808},  {1065, 8809},  {1066, 8810},  {1067, 8811},  {1068, 8804},  {1071, 8802},
      {1072, 8813},  {1140, 5817},  {1200, 5801},  {1206, 3201},  {1284, 5808},  {1515, 5811},  {1516, 3202},
      {1527, 3701},  {1536, 5813},  {1609, 3215},  {1612, 3601},  {1614, 5814},  {1968, 5818},  {2101, 3818},
      {2500, 4000},  {3413, 3599},  {4000, 3921},  {12301, 3818}, {12302, 12302}, {12701, 4000},
  };
  for (auto& [a, m] : kForward)
    if (a == action) return m;
  return 0;
}

Param stockWithCode(std::string code, std::shared_ptr<qzrStockInfo>& keep) {
  keep = qzrStockInfo::create();
  keep->setStockCode(std::move(code));
  return Param(keep);
}

int64_t selectIndex(const sys::Value& params) {
  std::string text = sys::dictText(params, "selectindex");
  return text.empty() ? -1 : sys::intValue(text);
}

// The web page back of action 10002.
void webPageBack(const sys::Value& params) {
  auto nav = currentNav();
  ui::ViewController* p = nav ? nav->topViewController() : nullptr;
  auto last = [](ui::ViewController* page) {
    while (page && page->presentedViewController()) page = page->presentedViewController();
    return page;
  };
  ui::ViewController* d = p ? last(p) : nullptr;
  if (NavPtr panel = openPanelNav()) {
    p = panel->topViewController();
    d = p;
  }
  if (p && p->presentedViewController()) d = last(p);
  if (d) {
    if (isPageOfClass(*d, "qzr_vb_km_LeftViewController")) {
      call(*d, "OnWebReturnBack");
    } else if (isPageOfClass(*d, "qzrWebViewController")) {
      set(*d, "setDictWebParams:", Param::dictionary(params));
      call(*d, "OnReturnBack");
    }
  }
  if (isPad()) QZRUIBaseVCMsg::IPadPopViewController(nullptr);
}

// The load indicator of action 10049 over the web container that sent it: show=1 puts a
// spinner in its middle while its page loads, show=2 takes it away. A page is otherwise a
// blank area until the engine has drawn it.
constexpr long kWebLoadIndicatorTag = 10049;

void webLoadIndicator(const sys::Value& params, const Param& l) {
  auto container = std::dynamic_pointer_cast<ui::View>(l.asObject());
  if (!container) return;
  const std::string show = sys::dictText(params, "show");
  ui::View* shown = nullptr;
  for (const auto& child : container->subviews()) {
    if (child->tag() == kWebLoadIndicatorTag && dynamic_cast<ui::ActivityIndicatorView*>(child.get())) shown = child.get();
  }
  if (show == "1") {
    if (shown) {
      container->bringSubviewToFront(shown);
      return;
    }
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    spinner->setTag(kWebLoadIndicatorTag);
    const gfx::Size size = spinner->sizeThatFits({});
    const gfx::Rect b = container->bounds();
    spinner->setFrame(gfx::Rect(b.midX() - size.width / 2, b.midY() - size.height / 2, size.width, size.height));
    spinner->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin |
                                 ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleBottomMargin);
    spinner->setUserInteractionEnabled(false);
    spinner->startAnimating();
    container->addSubview(spinner);
  } else if (show == "2" && shown) {
    shown->removeFromSuperview();
  }
}

}  // namespace

bool QZRUIBaseVCMsg::OnAjaxAction(int64_t, const Param& w, const Param& l) {
  const std::string& text = w.asText();
  auto action = qzrParseActionText(text);
  sys::Value params = qzrActionParamDict(action.params);
  const int64_t n = action.nId;

  // "10049?show=N": the character before "?" is dropped from the number like any other's
  // (the hub goes on with message 1004), so the indicator is known by its whole text.
  if (text.rfind("10049?", 0) == 0) webLoadIndicator(params, l);
  if (int64_t m = forwardedMessage(n)) {
    OnMsg(m);
    return true;
  }
  std::shared_ptr<qzrStockInfo> stock;  // kept alive for the hub call
  if (inRanges({{4049, 4051}, 12310, 12311, 12318, {13610, 13613}, 15030, {18010, 18012}}, n)) {
    std::string code = params.empty() ? std::string() : sys::dictText(params, "stockcode");
    OnMsg(n, stockWithCode(code, stock));
    return true;
  }
  if (inRanges({{4058, 4060}, {12710, 12712}, {12740, 12742}}, n)) {
    stock = qzrStockInfo::create();
    if (std::string code = sys::dictText(params, "fundcode"); !code.empty()) stock->setStockCode(code);
    else stock->setStockCode(std::nullopt);
    OnMsg(n, Param(stock), l);
    return true;
  }
  switch (n) {
    case 1074: OnMsg(8814, Param(), l); return false;
    case 1617: OnMsg(3609); return false;
    case 1533:
      IPadPopViewController(nullptr);
      didSelectNavController(kQzrTabHome);
      OnMsg(3207);
      return true;
    case 1964: {
      // The address follows "1964/?url=" (ten characters); a shorter text has none.
      std::string rest = sys::utf16Length(text) > 10 ? sys::utf16SubstringFrom(text, 10) : std::string();
      OnMsg(3230, Param(qzrdecodeURLStringOrText(rest)), l);
      return true;
    }
    case 1965: OnMsg(3226, Param(action.params)); return true;
    case 2001: OnMsg(3308, Param(text)); return true;
    case 2050:
      if (!isPad()) IPadPopViewController(nullptr, false);
      OnMsg(3801);
      return true;
    case 2103: {
      // Without parameters the stock has an empty code (not the action text).
      OnMsg(3803, stockWithCode(sys::dictText(params, "stockcode"), stock));
      return true;
    }
    case 2608: OnMsg(4036, selectIndex(params), 1); return true;
    case 2615: OnMsg(4042, selectIndex(params), 0); return true;
    case 10002: webPageBack(params); return true;
    case 10054: classCall("QZRAppObj", "qzrDownloadFile:", {action.params}); return true;
    case 10061: OnMsg(10061, Param(action.params), l); return true;
    case 10063: OnMsg(10063, Param(text), l); return true;
    case 10071:
      ui::Application::shared().setApplicationIconBadgeNumber(0);
      sys::NotificationCenter::shared().post(kQzrGetPushMessage);
      return true;
    case 10090: OnMsg(10090, Param(text), l); return true;
    case 10320: OnMsg(10320, Param::dictionary(params)); return true;
    case 10330: {
      std::string url = sys::dictText(params, "url");
      if (!url.empty())
        if (auto escaped = sys::percentEscapeUtf8(url)) openOutsideURL(*escaped);
      return true;
    }
    default: return false;
  }
}
