/*
 * Shows a stock's information, F10 and finance pages behind a row of tab buttons, with three
 * content views sharing one rectangle. setFrame makes the buttons and views on the first call and
 * moves them afterwards; a tab click then hides all but one view and requests data for it.
 * setStockInfo stores the stock and loads only what is visible, so a hidden view catches up when
 * its tab is opened. The list and the web panel are made by class name and may be absent, so each
 * use tests for them.
 */
#include "quotes/qzr_ui_stock_info_view.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "core/image_ext.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_ui_ext.h"
#include "core/qzr_utility.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_msg_text.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/gfx/font.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/file.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/sys/url.h"
#include "platform/sys/value_text.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "quotes/qzr_finance_view.h"

namespace {

constexpr const char* kInfoTabImage = "QZRTabButtonBg.png";
constexpr const char* kInfoTabSelImage = "QZRTabButtonSelBg.png";
constexpr double kInfoTabTop = 2;
constexpr double kInfoTabHeight = 28;
// The tab row ends at 30 (2 + 28), so 3 points stay free above the content.
constexpr double kInfoContentTop = 33;

const char* infoTabTitle(int32_t tag) {
  switch (tag) {
    case qzrUIStockInfoView::kTabInfoMine: return "信息地雷";
    case qzrUIStockInfoView::kTabF10: return "F10";
    case qzrUIStockInfoView::kTabChartF10: return "图表F10";
    case qzrUIStockInfoView::kTabFinance: return "财务";
    default: return "";
  }
}

}  // namespace

// The order here is the order of the tabs from left to right. bNSupportInfoMine() is a negative
// flag: its tab appears when the flag is false. Without a configuration only F10 and finance
// remain, so the result has at least two entries, which setBtnFrame needs for its division.
std::vector<int32_t> qzrUIStockInfoView::TabTags() {
  auto config = QZRCSystermConfig::existingShareClass();
  std::vector<int32_t> tags;
  if (config && !config->bNSupportInfoMine()) tags.push_back(kTabInfoMine);
  tags.push_back(kTabF10);
  if (config && config->bSupportTBF10()) tags.push_back(kTabChartF10);
  tags.push_back(kTabFinance);
  return tags;
}

bool qzrUIStockInfoView::HasChartF10(int32_t marketType) { return qzrmsg::isInfoStockType(marketType); }

// No value means there is no configuration or no address in it; loadChartF10 then shows the notice
// page.
std::optional<std::string> qzrUIStockInfoView::ChartF10Url(const std::string& code) {
  auto config = QZRCSystermConfig::existingShareClass();
  const std::string format = config ? sys::dictText(config->pDict(), "qzrWebF10") : std::string();
  if (format.empty()) return std::nullopt;
  // The configured text is never a format: its one "%@" takes the code, escaped.
  return qzrFillPlaceholders(format, {sys::percentEscapeExcept(code, "")});
}

// Every failure on the way, from a missing template to an empty one or one that is not valid
// UTF-8, falls back to the bare notice text, so the caller always has something to load. In the
// template the title fills the first placeholder and the text the second.
std::string qzrUIStockInfoView::NoticePage() {
  const std::string text = kNoticeText;
  auto path = qzrBundleResourcePath("qzrhtmlblack", "html", "plist");
  if (!path) return text;
  auto page = sys::readFile(*path);
  if (!page || page->empty() || !sys::isValidUtf8(*page)) return text;
  return qzrFillPlaceholders(*page, {kNoticeTitle, text});
}

std::shared_ptr<qzrUIStockInfoView> qzrUIStockInfoView::create(gfx::Rect frame) {
  auto view = std::make_shared<qzrUIStockInfoView>(frame);
  view->setFrame(frame);
  return view;
}

qzrUIStockInfoView::qzrUIStockInfoView(gfx::Rect frame) : qzrHqBaseView(frame) {}

qzrUIStockInfoView::~qzrUIStockInfoView() { pAyButton_.clear(); }

std::shared_ptr<qzrUIStockInfoView> qzrUIStockInfoView::self() {
  return std::static_pointer_cast<qzrUIStockInfoView>(sharedView());
}

// Null means the button has not been made yet, which is how setBtnFrame chooses between making and
// moving.
ui::Button* qzrUIStockInfoView::tabButton(int32_t tag) const {
  for (auto& b : pAyButton_)
    if (b->tag() == tag) return b.get();
  return nullptr;
}

// ---- layout ---------------------------------------------------------------------------------

void qzrUIStockInfoView::setFrame(gfx::Rect frame) {
  // An empty rect changes nothing, and on a new panel nothing is made until a real frame arrives.
  if (frame.isNull() || frame.isEmpty()) return;
  qzrHqBaseView::setFrame(frame);
  setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  const gfx::Rect B = bounds();
  setBtnFrame(gfx::Rect(B.origin.x, B.origin.y + kInfoTabTop, B.size.width, kInfoTabHeight));
  const gfx::Rect content(B.origin.x, B.origin.y + kInfoContentTop, B.size.width,
                          std::max(0.0, B.size.height - kInfoContentTop));
  // The delegates set below share ownership with this pointer but point at the matching base
  // class, so a shared_ptr must already own the panel when layout runs.
  auto me = self();

  // The information list, made by class name.
  if (!pInfoTableView_) {
    auto made = std::dynamic_pointer_cast<qzrHqBaseView>(sys::ClassRegistry::shared().create(kQzrInfoListClass));
    // infoList_ is a second, plain pointer to the object pInfoTableView_ owns, and the two are set
    // together. If the class is missing or lacks either interface, both stay null and the next
    // layout tries again.
    infoList_ = dynamic_cast<qzrInfoListPanel*>(made.get());
    if (made && infoList_) {
      pInfoTableView_ = made;
      pInfoTableView_->setFrame(content);
      infoList_->setNCellRow(2);
      infoList_->setNsBackImage("QZRReportContentBG.png");
      auto config = QZRCSystermConfig::existingShareClass();
      // With a configuration, the starting list matches the first tab from TabTags: the mine list
      // when that tab exists, otherwise F10.
      infoList_->setHsString(config && config->bNSupportInfoMine() ? kF10ListId : kInfoMineListId);
      pInfoTableView_->setQzrdelegate(std::shared_ptr<qzrHqBaseViewDelegate>(me, static_cast<qzrHqBaseViewDelegate*>(this)));
      infoList_->setInfoListOwner(std::shared_ptr<qzrInfoListOwner>(me, static_cast<qzrInfoListOwner*>(this)));
      addSubview(pInfoTableView_);
    } else {
      infoList_ = nullptr;
    }
  } else {
    pInfoTableView_->setFrame(content);
  }

  // The finance panel, hidden.
  if (!pFinanceView_) {
    pFinanceView_ = qzrFinanceView::create(content);
    pFinanceView_->setQzrdelegate(std::shared_ptr<qzrHqBaseViewDelegate>(me, static_cast<qzrHqBaseViewDelegate*>(this)));
    pFinanceView_->setHidden(true);
    addSubview(pFinanceView_);
  } else {
    pFinanceView_->setFrame(content);
  }

  // The chart F10 web view, made by class name, hidden.
  if (!pF10View_) {
    auto made = std::dynamic_pointer_cast<ui::View>(sys::ClassRegistry::shared().create(kQzrWebPanelClass));
    // The same pairing as for the list: webPanel_ is the loading interface of the view pF10View_
    // owns. When it is null, loadChartF10 does nothing.
    webPanel_ = dynamic_cast<qzrWebPanel*>(made.get());
    if (made && webPanel_) {
      pF10View_ = made;
      pF10View_->setFrame(content);
      pF10View_->setHidden(true);
      addSubview(pF10View_);
    } else {
      webPanel_ = nullptr;
    }
  } else {
    pF10View_->setFrame(content);
  }
}

void qzrUIStockInfoView::setBtnFrame(gfx::Rect rect) {
  const std::vector<int32_t> tags = TabTags();
  const double n = static_cast<double>(tags.size());
  // There is a gap of 6 before, between and after the tabs, so n tabs have n + 1 gaps. For a width
  // of 320 and four tabs: (320 - 30) / 4 = 72.5, cut to 72, with the tabs at 6, 84, 162 and 240.
  // The cut-off fraction is left over at the right end.
  const double width = std::trunc((rect.size.width - (6 * n + 6)) / n);
  double x = rect.origin.x + 6;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const int32_t tag = tags[i];
    const gfx::Rect frame(x, rect.origin.y, std::max(0.0, width), rect.size.height);
    x += width + 6;
    if (ui::Button* existing = tabButton(tag)) {
      existing->setFrame(frame);
      continue;
    }
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame);
    button->setTag(tag);
    // The first tab of the row looks selected.
    const bool first = i == 0;
    // The highlighted image is the opposite of the normal one, so a press shows on either kind of
    // tab.
    button->setBackgroundImage(imageQzrNamed(first ? kInfoTabSelImage : kInfoTabImage), ui::ControlStateNormal);
    button->setBackgroundImage(imageQzrNamed(first ? kInfoTabImage : kInfoTabSelImage), ui::ControlStateHighlighted);
    if (auto* label = button->titleLabel()) {
      label->setFont(gfx::Font::named("HelveticaNeue", 15));
      label->setAdjustsFontSizeToFitWidth(true);
      label->setMinimumScaleFactor(0.5);
    }
    setQzrTitle(*button, infoTabTitle(tag));
    setQzrTitleColor(*button, qzrThemeColor::qzrThemeTextColorTabButton());
    // The chart F10 tab has its own handler because OnBtnClick shows the web view but does not
    // load it.
    if (tag == kTabChartF10) button->addTarget(self(), &qzrUIStockInfoView::OnBtnF10, ui::ControlEventTouchUpInside);
    else button->addTarget(self(), &qzrUIStockInfoView::OnBtnClick, ui::ControlEventTouchUpInside);
    addSubview(button);
    pAyButton_.push_back(button);
    // pAyButton_ owns the buttons; these plain pointers are valid only as long as it keeps them.
    switch (tag) {
      case kTabInfoMine: pBtnXXDL_ = button.get(); break;
      case kTabF10: pBtnF10_ = button.get(); break;
      case kTabChartF10: pBtnTBF10_ = button.get(); break;
      case kTabFinance: pBtnFinance_ = button.get(); break;
      default: break;
    }
  }
}

// ---- tabs -----------------------------------------------------------------------------------

void qzrUIStockInfoView::OnBtnClick(ui::View* sender) {
  auto* b = dynamic_cast<ui::Button*>(sender);
  // The tag alone chooses the content, so a sender that is not a button still switches the view
  // but leaves no tab looking selected.
  const int32_t tag = sender ? static_cast<int32_t>(sender->tag()) : 0;
  // 1. Images.
  const gfx::ImagePtr normal = imageQzrNamed(kInfoTabImage);
  // All tabs are reset first and then one is marked, so no earlier selection has to be remembered.
  for (auto& button : pAyButton_) button->setBackgroundImage(normal, ui::ControlStateNormal);
  if (b) b->setBackgroundImage(imageQzrNamed(kInfoTabSelImage), ui::ControlStateNormal);
  // 2. The content view of the tab.
  const bool list = tag == kTabF10 || tag == kTabInfoMine;
  if (pInfoTableView_) pInfoTableView_->setHidden(!list);
  if (pFinanceView_) pFinanceView_->setHidden(tag != kTabFinance);
  if (pF10View_) pF10View_->setHidden(tag != kTabChartF10);
  // 3. The list and the finance panel ask for the stock.
  if (tag == kTabF10 && infoList_) {
    // The id is set before the request because it is what tells the two lists apart. The list is
    // then scrolled back to the top, as it may still be scrolled from its previous content.
    infoList_->setHsString(kF10ListId);
    infoList_->setStockInfo_Request(pStockInfo(), true);
    infoList_->scrollToFirstRow();
  } else if (tag == kTabInfoMine && infoList_) {
    infoList_->setHsString(kInfoMineListId);
    infoList_->setStockInfo_Request(pStockInfo(), true);
  } else if (tag == kTabFinance && pFinanceView_) {
    pFinanceView_->setStockInfo(pStockInfo(), 1);
  }
}

void qzrUIStockInfoView::OnBtnF10(ui::View* sender) {
  // The click must come first: it makes the web view the only visible one, so setStockInfo loads
  // that view alone. The other way round, the web view would still be hidden and be passed over,
  // and the previous tab would be requested again.
  OnBtnClick(sender);
  setStockInfo(pStockInfo(), 1);
}

// ---- stock ----------------------------------------------------------------------------------

void qzrUIStockInfoView::setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) {
  // The stock is kept even when request is 0, and the tab handlers use it later. With a request,
  // only the visible views are asked.
  setPStockInfo(stock);
  if (!request) return;
  if (pInfoTableView_ && !pInfoTableView_->isHidden() && infoList_) infoList_->setStockInfo_Request(stock, true);
  if (pFinanceView_ && !pFinanceView_->isHidden()) pFinanceView_->setStockInfo(stock, 1);
  if (pF10View_ && !pF10View_->isHidden()) loadChartF10(stock);
}

void qzrUIStockInfoView::loadChartF10(const std::shared_ptr<qzrStockInfo>& stock) {
  if (!webPanel_) return;
  // A non-empty code also proves that stock is not null, which the stockType() call in the next
  // condition depends on. A missing stock or code ends at the notice page.
  const std::string code = stock && stock->stockCode() ? *stock->stockCode() : std::string();
  if (!code.empty() && HasChartF10(stock->stockType())) {
    if (auto url = ChartF10Url(code)) {
      webPanel_->setWebURL(*url);
      return;
    }
  }
  // Kinds without a chart F10 page, and a configuration without its address.
  webPanel_->LoadHtmlData(NoticePage());
}

void qzrUIStockInfoView::onSetViewRequest(bool request) {
  // Only the finance panel receives the flag; the list and the web panel are not told.
  if (pFinanceView_) pFinanceView_->onSetViewRequest(request);
}

// The answer comes from the list, not from the stock stored here, and is null when the list was
// not made.
std::shared_ptr<qzrStockInfo> qzrUIStockInfoView::GetCurrentStock() const {
  return pInfoTableView_ ? pInfoTableView_->GetCurrentStock() : nullptr;
}

void qzrUIStockInfoView::SetInfoItem(ui::View& list, const std::shared_ptr<sys::Object>& item) {
  // Accepts only this panel's own list, compared by address, and passes the item on together with
  // that list as the second parameter.
  if (!item || &list != pInfoTableView_.get()) return;
  QZRUIBaseVCMsg::OnMsg(3602, sys::Param(item), sys::Param(pInfoTableView_));
}
