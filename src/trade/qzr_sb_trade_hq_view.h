// The tablet's third-board quotes: qzrSBTradeHQView, a trade view with the selector bar
// qzrSBTradeTopHQSelectView (quote type through a chooser, stock code, query button) on top
// and the quote list qzrSBTradeSearchView below it. The bar hands code and type code to its
// delegate by name ("SetSelectType:_nsType:"), which queries the list.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "controls/qzr_outline_controls.h"
#include "platform/ui/view.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_sb_trade_search_view.h"

class qzrUIVCBaseView;
class QZRCMyComboxView;

inline constexpr int64_t kQzrSBBarType = 1000;
inline constexpr int64_t kQzrSBBarCode = 1001;
inline constexpr const char* kQzrSBSelectTypeHook = "SetSelectType:_nsType:";

class qzrSBTradeTopHQSelectView : public ui::View, public qzrUIButtonDelegate, public QZRMyComboxSelect {
public:
  static constexpr double kHeight = 50;

  qzrSBTradeTopHQSelectView();
  std::string className() const override { return "qzrSBTradeTopHQSelectView"; }

  // A non-empty frame: the form qzrUISBHQSelectSetting over the bounds (made once), then
  // SetDefaultData.
  void setFrame(gfx::Rect frame) override;
  // A transparent button over field 1000 opens the chooser; the field shows "查询全部".
  void SetDefaultData();
  void OnSelectAccount();
  // The chooser over the type texts (list number, title) with the remembered index chosen.
  void ShowComboxView(uint32_t listId, const std::string& title);
  // List 0: remembers the index; one inside the list shows its text in field 1000.
  void OnComboxSel(uint32_t comboxId, int64_t sel, const std::string& text) override;
  // The query button: code and type code to the delegate.
  void OnButtonClick(qzrUIButton& button) override;

  const std::shared_ptr<qzrUIVCBaseView>& qzrSBHQView() const { return qzrSBHQView_; }
  const std::vector<std::string>& pAySelectType() const { return pAySelectType_; }
  const std::vector<std::string>& pAyType() const { return pAyType_; }
  int32_t m_nSelectType() const { return m_nSelectType_; }
  std::shared_ptr<sys::Object> pDelegate() const { return pDelegate_.lock(); }
  void setPDelegate(std::weak_ptr<sys::Object> d) { pDelegate_ = std::move(d); }
  // The chooser last shown (nullptr when none).
  std::shared_ptr<QZRCMyComboxView> comboxView() const { return combox_.lock(); }

private:
  std::shared_ptr<qzrUIVCBaseView> qzrSBHQView_;
  std::shared_ptr<ui::View> selectButton_;
  std::vector<std::string> pAySelectType_;
  std::vector<std::string> pAyType_;
  int32_t m_nSelectType_ = 0;
  std::weak_ptr<sys::Object> pDelegate_;
  std::weak_ptr<QZRCMyComboxView> combox_;
};

class qzrSBTradeHQView : public qzrBaseTradeView {
public:
  qzrSBTradeHQView() = default;
  std::string className() const override { return "qzrSBTradeHQView"; }

  // The bar over the top 50 points, the list below it (each made once); the list takes this
  // view's page id on every layout.
  void setFrame(gfx::Rect frame) override;
  // The list asks again with the code and type code.
  void SetSelectType(const std::optional<std::string>& code, const std::optional<std::string>& type);
  void OnRequestData() override;

  const std::shared_ptr<qzrSBTradeTopHQSelectView>& pHQView() const { return pHQView_; }
  const std::shared_ptr<qzrSBTradeSearchView>& pSearchView() const { return pSearchView_; }

  // "SetSelectType:_nsType:", called by name by the bar.
  static void registerHooks();

private:
  std::shared_ptr<qzrSBTradeTopHQSelectView> pHQView_;
  std::shared_ptr<qzrSBTradeSearchView> pSearchView_;
};
