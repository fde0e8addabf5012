/*
 * Puts a query bar above the third-board quote list on the tablet and connects the two. The bar
 * keeps the chosen type as an index into two parallel lists, one of texts to show and one of
 * request codes. Its query button sends stock code and type code to the delegate through a named
 * hook, which registerHooks must have registered beforehand. The quote view's hook turns both
 * values into optionals, stores them in the list and starts the request.
 */
#include "trade/qzr_sb_trade_hq_view.h"

#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_foundation_ext.h"
#include "platform/gfx/color.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

constexpr const char* kSBBarAllTypes = "查询全部";
constexpr int64_t kSBBarQuery = 6000;

}  // namespace

// ---- selector bar

qzrSBTradeTopHQSelectView::qzrSBTradeTopHQSelectView()
    : pAySelectType_{kSBBarAllTypes, "定价买入", "定价卖出", "意向买入", "意向卖出"},
      pAyType_{"", "OB", "OS", "HB", "HS"} {}

// The form is made at the first non-empty frame and resized after that. SetDefaultData runs on
// each such layout, so the transparent button follows field 1000 when the form moves it.
void qzrSBTradeTopHQSelectView::setFrame(gfx::Rect frame) {
  ui::View::setFrame(frame);
  if (frame.isEmpty()) return;
  const gfx::Rect formFrame(0, 0, frame.size.width, frame.size.height);
  if (!qzrSBHQView_) {
    qzrSBHQView_ = qzrUIVCBaseView::create(formFrame);
    qzrSBHQView_->setQzrDelegate(weak_from_this());
    qzrSBHQView_->setTableConfig("qzrUISBHQSelectSetting");
    addSubview(qzrSBHQView_);
  } else {
    qzrSBHQView_->setFrame(formFrame);
  }
  SetDefaultData();
}

void qzrSBTradeTopHQSelectView::SetDefaultData() {
  if (!qzrSBHQView_) return;
  auto field = qzrSBHQView_->getViewWithTag(kQzrSBBarType);
  if (!field) return;
  // Made once and reused. The target and the action hold the bar weakly, since the bar owns this
  // button and a strong reference would form a cycle.
  if (!selectButton_) {
    auto button = std::make_shared<ui::Button>();
    button->setBackgroundColor(gfx::Color::clear());
    std::weak_ptr<qzrSBTradeTopHQSelectView> weak =
        std::static_pointer_cast<qzrSBTradeTopHQSelectView>(shared_from_this());
    button->addTarget(
        weak, "OnSelectAccount",
        [weak](ui::Control&) {
          if (auto bar = weak.lock()) bar->OnSelectAccount();
        },
        ui::ControlEventTouchUpInside);
    selectButton_ = button;
  }
  // Over the field, wherever the form placed it.
  if (auto* parent = field->superview()) {
    // The field's frame is in its superview's coordinates, so the button must be added to that
    // same superview to lie exactly over the field.
    selectButton_->setFrame(field->frame());
    parent->addSubview(selectButton_);
  }
  qzrSBHQView_->setEditorText(kSBBarAllTypes, std::nullopt, kQzrSBBarType, false);
}

void qzrSBTradeTopHQSelectView::OnSelectAccount() { ShowComboxView(0, "选择查询类型"); }

void qzrSBTradeTopHQSelectView::ShowComboxView(uint32_t listId, const std::string& title) {
  // An earlier chooser is removed first, so repeated taps do not stack them. The bar keeps only a
  // weak reference; the view tree owns the chooser.
  if (auto old = combox_.lock()) old->removeFromSuperview();
  auto combox = QZRCMyComboxView::create(bounds());
  combox->setDelegate(std::dynamic_pointer_cast<QZRMyComboxSelect>(shared_from_this()));
  combox->SetCombox(listId, pAySelectType_, m_nSelectType_);
  combox->setTitle(title);
  addSubview(combox);
  combox_ = combox;
}

void qzrSBTradeTopHQSelectView::OnComboxSel(uint32_t comboxId, int64_t sel, const std::string&) {
  if (comboxId != 0) return;
  m_nSelectType_ = static_cast<int32_t>(sel);
  // The range check protects the text lookup; an index outside the list leaves the field's text as
  // it is.
  if (sel >= 0 && sel < static_cast<int64_t>(pAySelectType_.size()) && qzrSBHQView_)
    qzrSBHQView_->setEditorText(pAySelectType_[static_cast<std::size_t>(sel)], std::nullopt, kQzrSBBarType, false);
}

void qzrSBTradeTopHQSelectView::OnButtonClick(qzrUIButton& button) {
  const int64_t tag = !button.qzrtagcode().empty() ? sys::intValue(button.qzrtagcode()) : button.tag();
  if (tag != kSBBarQuery) return;
  const std::string code = qzrSBHQView_ ? qzrSBHQView_->GetEidtorText(kQzrSBBarCode).value_or("") : std::string();
  // Stays none when the index is out of range, which the hook turns into "no type". Otherwise the
  // index picks from the code list in the order of the texts: index 2, "定价卖出", gives "OS".
  sys::Param type;
  if (m_nSelectType_ >= 0 && m_nSelectType_ < static_cast<int32_t>(pAyType_.size()))
    type = sys::Param(pAyType_[static_cast<std::size_t>(m_nSelectType_)]);
  auto delegate = pDelegate_.lock();
  // The delegate is known only as a general object, so it is asked for the hook first; one that is
  // gone or lacks the hook gets no call.
  if (delegate && sys::Hooks::responds(*delegate, kQzrSBSelectTypeHook))
    qzrperformSelector(*delegate, kQzrSBSelectTypeHook, sys::Param(code), type);
}

// ---- tablet quote view

void qzrSBTradeHQView::setFrame(gfx::Rect frame) {
  qzrBaseTradeView::setFrame(frame);
  if (frame.isEmpty()) return;
  const double w = frame.size.width;
  const double barHeight = qzrSBTradeTopHQSelectView::kHeight;
  if (!pHQView_) {
    pHQView_ = std::make_shared<qzrSBTradeTopHQSelectView>();
    pHQView_->setPDelegate(weak_from_this());
    addSubview(pHQView_);
  }
  pHQView_->setFrame(gfx::Rect(0, 0, w, barHeight));
  if (!pSearchView_) {
    pSearchView_ = std::make_shared<qzrSBTradeSearchView>();
    pSearchView_->setDelegate(weak_from_this());
    addSubview(pSearchView_);
  }
  // The page id is passed before the frame, on each layout, because it decides which action the
  // list requests.
  pSearchView_->setNMsgType(nMsgType());
  // The list takes what the bar leaves, never less than zero: a height of 600 gives it 550.
  pSearchView_->setFrame(gfx::Rect(0, barHeight, w, std::max(0.0, frame.size.height - barHeight)));
  // The bar and the list may have been added after the tool bar, which would then lie beneath
  // them.
  if (pTradeToolBar()) bringSubviewToFront(pTradeToolBar().get());
}

void qzrSBTradeHQView::SetSelectType(const std::optional<std::string>& code, const std::optional<std::string>& type) {
  if (!pSearchView_) return;
  // Both filters are overwritten on each query, including with nullopt, so none remains from the
  // query before. They must be in place before OnRequestData, as AddSearchInfo reads them.
  pSearchView_->setNsStock(code);
  pSearchView_->setNsHQType(type);
  pSearchView_->setNMsgType(nMsgType());
  pSearchView_->OnRequestData();
}

void qzrSBTradeHQView::OnRequestData() {
  if (pSearchView_) pSearchView_->OnRequestData();
}

void qzrSBTradeHQView::registerHooks() {
  sys::Hooks::addBuiltin<qzrSBTradeHQView>(
      "qzrSBTradeHQView", kQzrSBSelectTypeHook,
      [](qzrSBTradeHQView& view, const sys::Param& code, const sys::Param& type) {
        // Keeps "not given" apart from a given text: a none parameter becomes nullopt, anything
        // else its text.
        auto text = [](const sys::Param& p) -> std::optional<std::string> {
          if (p.isNone()) return std::nullopt;
          return p.asText();
        };
        view.SetSelectType(text(code), text(type));
      });
}
