// qzrFundBaseTradeView: the base of the fund order forms. Every request goes on the trading
// link with the form's next request number, wrapping after the limit the request names
// (65534 or 65535); an answer counts only when it is the form's latest (the shared answer
// rule), a session-ended answer logs out and shows its message, any other failure shows its
// message. Lists come as grids whose columns answer fields name ("JJDMIndex"); drop-list
// entries are "code(name)"; confirmations are boxes of type 3 with the tag 4369; the back
// button pops the current stack. The form's controls are one page definition
// (qzrTradeTable), made on the first frame.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/value.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_trade_confirm_box.h"

class qzrNewMSParse;
class qzrUIVCBaseView;

class qzrFundBaseTradeView : public qzrBaseTradeView, public qzrTradeConfirmBoxes {
public:
  using qzrBaseTradeView::OnCommNotify;
  using qzrBaseTradeView::OnRequestData;
  using qzrTradeConfirmBoxes::clickedButtonAtIndex;

  // The confirmation tag of the fund forms.
  static constexpr int32_t kConfirmTag = 4369;
  // The limit of requests numbered 1 .. 65535 (the others wrap after kReqnoLimit, 65534).
  static constexpr uint16_t kWideReqnoLimit = 65535;

  std::string className() const override { return "qzrFundBaseTradeView"; }

  // ---- what the page hands a new form
  // The code the opener preset (the page passes it only when non-empty).
  virtual void setCurStockCode(const std::string& code) {}
  // Fills the form once it is made; empty here.
  virtual void SetDefaultData() {}

  // ---- the form's controls
  const std::shared_ptr<qzrUIVCBaseView>& qzrTradeTable() const { return qzrTradeTable_; }
  // The checks and the confirmation; YES when the confirmation box was shown.
  virtual bool CheckInput() { return false; }
  // 6801 -> CheckInput (NO without a form); for forms that refresh and clear from the tool
  // bar, 6802 -> OnRefresh and 6803 -> ClearData (YES); other tags as the base.
  bool OnToolbarMenuClick(ui::View* sender) override;

  // ---- requests and answers
  // Adds Reqno (counter advanced within the limit) and sends the action on the trading
  // link; answers the link's result (0: the socket refused it).
  int64_t SendFundRequest(const std::string& action, sys::Value fields, uint16_t limit = kReqnoLimit);
  // The answer rule (a session-ended answer's message is shown by it). YES when the form
  // should use the answer.
  bool TakeFundAnswer(qzrNewMSParse& answer);
  // A message box of the form over the top page; nothing for an empty text.
  void ShowFundMessage(const std::string& text);
  // The OK/cancel box of a fund order with the confirmation tag (ShowMoneyConfirm: the box holds
  // this form until it is answered).
  void ShowFundConfirm(const std::string& text, const std::string& title, const std::string& ok,
                       const std::string& cancel);

  // ---- the back button
  // Pops the current stack without animation and turns the network indicator off; when the
  // page now on top is no base page, the navigation bar and the menu bar show again.
  static void OnFundBack();

  // ---- answer grids and drop lists
  // The column an index field names: -1 when the field is absent or empty.
  static int FundIndexField(qzrNewMSParse& answer, std::string_view name);
  // The cell at a column, or nullptr when the column lies outside the row.
  static const std::string* FundCell(const std::vector<std::string>& row, int column);
  // The usable money of a money list answer (132): the first row of both columns whose
  // currency is "人民币"; nothing without one.
  static std::optional<std::string> FundUsableMoney(qzrNewMSParse& answer);
  // A drop-list entry: "code(name)".
  static std::string FundListEntry(const std::string& code, const std::string& name);
  // The code of an entry: the text before "(" when "(" occurs after the first character.
  static std::optional<std::string> FundCodeOfEntry(const std::string& entry);

  // ---- form controls
  // The tag code of a control (its qzrtagcode, else its view tag).
  static int64_t FundTagOf(ui::View& control);
  // The value a control holds (empty for a view that is no form control).
  static std::string FundValueOf(ui::View& control);
  // Text of the form's text field or label by tag: empty when there is no form or no such
  // control.
  std::string FundEditorText(int64_t tag) const;
  std::string FundLabelText(int64_t tag) const;

protected:
  // A new frame: ignored when empty or null (nothing); the base view's frame, then the form
  // made from the definition on the first frame (YES) or only resized (NO). The form leaves
  // the tablet tool bar's height free while that bar shows, unless it takes the whole bounds.
  // A width share below 1 makes the form that share of the width, centred.
  std::optional<bool> SetFundFrame(gfx::Rect frame, const std::string& tableConfig, bool wholeBounds = false,
                                   double widthShare = 1.0);
  // The form's tool bar also refreshes (6802) and clears (6803).
  virtual bool FundRefreshAndClear() const { return false; }

  std::shared_ptr<qzrUIVCBaseView> qzrTradeTable_;
};
