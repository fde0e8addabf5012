// qzrUIListDetailViewController: the row-detail page the hub opens with message 6808 (a
// tablet pop-over, or pushed on a phone). It keeps its own copy of the grid page's rows,
// shows one row as title/value pairs, steps through the rows with its tool bar, the title
// bar's arrows and swipes, and offers the row's stock for a quote (3300) or a sell order.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qzr_base_view_controller.h"
#include "platform/sys/value.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"

class qzrListDetailView;

class qzrUIListDetailViewController : public QZRUIBaseViewController, public ui::ScrollViewDelegate {
public:
  // One extra tool-bar entry: a "title|tag" text, or a button (its title and tag are used).
  struct ToolBarEntry {
    std::string text;
    std::shared_ptr<ui::Button> button;
  };

  qzrUIListDetailViewController() = default;
  std::string className() const override { return "qzrUIListDetailViewController"; }

  // Asks for a 400 x 550 pop-over, then the base page's appearance and the layout.
  void viewWillAppear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
  // Title (the page id's function name, else "详情显示") with the stock title bar without
  // search, the detail view under it (made and filled once; refilled when the rows, the
  // index or the titles changed since), then the tool bar.
  void LoadLayoutView() override;
  // "上条" and "下条", on a tablet in the page's tool bar, on a phone in a bottom row
  // followed by the extra entries (buttons of tags 6808, 6809, 6810 and 6802 left out).
  void CreateToolBar() override;
  // Row nCurIndex of the rows; nothing when there are none or the index is outside them.
  std::optional<std::vector<std::string>> GetContent() const;
  void OnBtnPreStock(ui::View* sender) override;
  void OnBtnNextStock(ui::View* sender) override;
  // 6809 / 6810 step, 3300 opens the row's stock quote, 3804 and 12311 a sell order for it;
  // any other tag as the base page handles it.
  bool OnToolbarMenuClick(ui::View* sender) override;
  bool responds(qzrOwnerOp op) const override;

  // The tool-bar entries the page shows (for tests and the phone's bottom row).
  std::vector<std::string> toolBarEntries() const;

  // ---- accessors
  const std::shared_ptr<qzrListDetailView>& pDetailView() const { return pDetailView_; }
  const std::vector<std::vector<std::string>>& pAyData() const { return pAyData_; }
  void setPAyData(std::vector<std::vector<std::string>> rows);
  const std::vector<std::string>& pAyTitle() const { return pAyTitle_; }
  void setPAyTitle(std::vector<std::string> titles);
  const std::vector<std::string>& pAyContent() const { return pAyContent_; }
  const std::vector<ToolBarEntry>& pAyToolBar() const { return pAyToolBar_; }
  void setPAyToolBar(std::vector<ToolBarEntry> entries) { pAyToolBar_ = std::move(entries); }
  const sys::Value& pDictIndex() const { return pDictIndex_; }
  void setPDictIndex(sys::Value dict) { pDictIndex_ = std::move(dict); }
  int64_t nCurIndex() const { return nCurIndex_; }
  void setNCurIndex(int64_t index);
  int64_t nMaxColNum() const { return nMaxColNum_; }
  void setNMaxColNum(int64_t v) { nMaxColNum_ = v; }

  // The class hooks the hub calls by name (setters from the 6808 dictionary's values).
  static void registerHooks();

private:
  void showCurrentRow();
  // The row's cell in the column a pDictIndex entry names; nothing when the entry is
  // missing, empty, negative or outside the row.
  std::optional<std::string> cellOfColumn(const std::vector<std::string>& row, const char* key) const;
  void openRowStock(int64_t msgID, bool withName);

  std::shared_ptr<qzrListDetailView> pDetailView_;
  std::vector<std::vector<std::string>> pAyData_;
  std::vector<std::string> pAyTitle_;
  std::vector<std::string> pAyContent_;
  std::vector<ToolBarEntry> pAyToolBar_;
  sys::Value pDictIndex_ = sys::Value::object();
  int64_t nCurIndex_ = 0;
  int64_t nMaxColNum_ = 0;
  // Rows, index or titles changed after the detail view was filled.
  bool contentChanged_ = false;
};
