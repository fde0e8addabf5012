// qzrUIFountSearchWTVC: the fund query page of phone and tablet. One fund query grid
// (qzrUIFundSearchView) under the title, 44 points always left at the foot for its row of
// bottom buttons, which the message ID chooses. The hub opens it for the fund query IDs, the
// date-range page for the dated ones (with yyyyMMdd dates); it queries once when its view
// has loaded. A button goes to the grid first; what the grid does not handle (and the
// cancel, which also closes an open row detail) goes to the base page and the hub. The title
// bar's arrows step through the rows' details. Portrait only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/qzr_base_view_controller.h"

class qzrUIFundSearchView;

class qzrUIFountSearchWTVC : public QZRUIBaseViewController {
public:
  static constexpr int32_t kTitleType = 257;
  // A tablet's title bar shows the centre title only with its centre field set; the page
  // adds it there, or the pushed page would have no title.
  static constexpr int32_t kTabletTitleType = kTitleType | 0x1000;
  static constexpr double kBottomButtonsHeight = 44;

  std::string className() const override { return "qzrUIFountSearchWTVC"; }

  // The base's, the layout, then the grid's first query.
  void viewDidLoad() override;
  // Title, the grid (made once with the page's ID, dates and filters; later only moved; a
  // tablet's trade tool bar of the grid hidden, the page's row carries its buttons), the
  // bottom buttons, the fourth title button hidden with bNSearchFuncJY.
  void LoadLayoutView() override;
  // The ID's buttons in a row at the foot of the base view, whatever bShowbottomTool says.
  void CreateToolBar() override;
  // The grid first: a tag it handled ends there unless it is the cancel (6807); the rest
  // reaches the base page (back, more, row detail's close, the hub).
  bool OnToolbarMenuClick(ui::View* sender) override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
  // The title bar's arrows: the detail of the previous or next grid row.
  bool responds(qzrOwnerOp op) const override;
  void OnBtnNextStock(ui::View* sender) override;
  void OnBtnPreStock(ui::View* sender) override;

  // The bottom buttons of an ID ("title|tag"), under the configuration's bJJDTWithoutModify.
  static std::vector<std::string> ToolBarEntries(int64_t id);
  // The page title of an ID: the strings table's, else the query catalogue's fixed title.
  static std::string TitleFor(int64_t id);

  const std::string& nsBeginDate() const { return nsBeginDate_; }
  void setNsBeginDate(std::string v) { nsBeginDate_ = std::move(v); }
  const std::string& nsEndDate() const { return nsEndDate_; }
  void setNsEndDate(std::string v) { nsEndDate_ = std::move(v); }
  const std::string& nsJJGSDM() const { return nsJJGSDM_; }
  void setNsJJGSDM(std::string v) { nsJJGSDM_ = std::move(v); }
  const std::string& nsJJCode() const { return nsJJCode_; }
  void setNsJJCode(std::string v) { nsJJCode_ = std::move(v); }
  const std::string& nsJJKind() const { return nsJJKind_; }
  void setNsJJKind(std::string v) { nsJJKind_ = std::move(v); }
  const std::string& nsJJName() const { return nsJJName_; }
  void setNsJJName(std::string v) { nsJJName_ = std::move(v); }
  const std::string& nsJJState() const { return nsJJState_; }
  void setNsJJState(std::string v) { nsJJState_ = std::move(v); }
  const std::shared_ptr<qzrUIFundSearchView>& pSearchView() const { return pSearchView_; }

  // The date and filter setters by name ("setNsBeginDate:" ... "setNsJJState:"), and
  // "pSearchView".
  static void registerHooks();

private:
  std::shared_ptr<qzrUIFundSearchView> pSearchView_;
  std::string nsBeginDate_, nsEndDate_;
  std::string nsJJGSDM_, nsJJCode_, nsJJKind_, nsJJName_, nsJJState_;
};
