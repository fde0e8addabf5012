// QZRUIBaseTableView: an outline shown as an expandable list or a small form. In the plain
// style every top-level node is a section whose header is a full row with a tap button over
// it, and the node's children are its rows; in the grouped style the rows alone carry the
// outline. Rows and headers carry controls made from their definitions' control
// descriptions; a page reads and writes their values by view tag.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_outline_cell.h"
#include "controls/qzr_outline_controls.h"
#include "framework/qzr_outline_data.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_text_field.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"

class QZRUIBaseTableView;

// The owning page's side. Every operation is optional: each answers whether the delegate
// handles it, so the table can take its fallback when it does not.
class QZRUIBaseTableViewDelegate {
public:
  virtual ~QZRUIBaseTableViewDelegate() = default;
  // The controls of the rows on screen exist: the page may fill them.
  virtual bool SetDefaultData() { return false; }
  // A header of a node without children was tapped.
  virtual bool sendActionFromId(int /*msgType*/) { return false; }
  // A leaf row was tapped (message type, parameter, the definition's fields).
  virtual bool DealWithMenu(int /*msgType*/, const std::string& /*param*/,
                            const std::vector<std::string>& /*fields*/) {
    return false;
  }
  virtual bool OpenSubMenuInNewWindow(const QZROutlineNodePtr& /*node*/) { return false; }
  // A button view of the table was tapped (after the input check when it asks for one).
  virtual bool OnButton(QZRUIButtonView* /*button*/) { return false; }
  // After each text change in a text field of the table.
  virtual bool DealWithSysTextField(QZRUITextField* /*field*/) { return false; }
  // Passed on unchanged from the table.
  virtual bool SetNextComBoxTitle(const std::string& /*title*/, const std::string& /*fontTitle*/) {
    return false;
  }
  // A page that also implements qzrUIDroplistViewDelegate hears the drop lists' data
  // requests, selections and deletions.
};

// The picker a date or hour drop list of the table opens; it writes into that drop list.
class QZRDatePicker : public ui::DatePicker {
public:
  using ui::DatePicker::DatePicker;
  std::string className() const override { return "QZRDatePicker"; }
  // The drop list whose text the picker writes.
  std::shared_ptr<ui::View> m_pDelegate;
};

// The inner table: plain table behaviour.
class QZRMyTableView : public ui::TableView {
public:
  using ui::TableView::TableView;
  std::string className() const override { return "QZRMyTableView"; }
};

class QZRUIBaseTableView : public ui::View,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public QZRUIButtonViewDelegate,
                           public qzrUIBaseViewTextDelegate,
                           public qzrUIDroplistViewDelegate,
                           public ui::ActionSheetDelegate,
                           public ui::GestureRecognizerDelegate {
public:
  static constexpr long kHeaderCellTag = 1024;
  static constexpr long kHeaderContainerTag = 2048;
  static constexpr long kHeaderButtonTag = 4096;

  // Style 0 plain (headers), 1 grouped; a rounded table is inset 10 points on every side.
  static std::shared_ptr<QZRUIBaseTableView> create(gfx::Rect frame, std::int64_t style,
                                                    bool bRoundRect,
                                                    std::weak_ptr<QZRUIBaseTableViewDelegate> delegate);
  QZRUIBaseTableView();
  std::string className() const override { return "QZRUIBaseTableView"; }

  void setFrame(gfx::Rect frame) override;
  void setTableBackgroundColor(gfx::Color color);
  void setBorderStyle(int width, gfx::Color color);
  void setM_bScrollEnable(bool v);
  void reloadTableData();
  void setNeedsDisplay();

  // ---- data
  void setTableData(std::string_view plistName);
  void setTableDataNoReset(std::string_view plistName);
  void setTableDataEx(const sys::Value* dict);
  void setTableData(const std::vector<std::string>& titles, const std::vector<std::string>* contents);
  void setTableData(const std::vector<std::string>& titles, const std::vector<std::string>* contents,
                    int buttonTag, bool bShowAdd = true);
  // Sizes the view to its rows.
  void ResetTableStatus();
  void setRowShow(bool show, std::int64_t index);
  void setRowEnabled(bool enabled, std::int64_t index);
  void SetCellBackground(gfx::Color color, const std::optional<ui::IndexPath>& path);
  std::optional<std::string> GetCurrentCellTitle(const std::optional<std::string>& key) const;
  std::optional<std::string> GetHQMenuFirstMarket(const std::optional<std::string>& key) const;
  std::optional<std::string> GetHQMenuParentMarket(const std::optional<std::string>& key) const;
  std::optional<std::vector<std::string>> GetMenuDataByID(const std::optional<std::string>& key) const;
  // Rows shown: shown top-level nodes plus the children of open nodes.
  std::int64_t getSectionCount() const;
  void GetExpandedNum(const QZROutlineNodePtr& node, std::int64_t& count) const;
  std::int64_t GetNextShowCell(std::int64_t index) const;
  void setCurrentSelected(const std::string& key);
  QZROutlineNodePtr GetSubDictTitle(const QZROutlineNodePtr& node, const std::string& lowerKey,
                                    std::int64_t& pos) const;

  // ---- taps
  void OnClickBtnDown(ui::Button* button);
  void OnClickBtnUp(ui::Button* button);
  void BtnHeaderClick(ui::Button* button);
  void OnSelected(const QZROutlineNodePtr& node);
  // The rows shown below an open item; closes every open descendant on the way.
  void collapseBranchAtIndex(const QZROutlineNodePtr& item, std::int64_t row, std::int64_t& count);

  // ---- controls and values by tag
  std::shared_ptr<ui::View> CreateControlForTable(const std::string& description, std::uint64_t row);
  std::shared_ptr<ui::View> CreateLabelControl(std::uint64_t row, const QZROutlineControlDesc& desc);
  std::shared_ptr<ui::View> CreateButtonControl(std::uint64_t row, const QZROutlineControlDesc& desc);
  std::shared_ptr<ui::View> CreateCheckBoxControl(std::uint64_t row, const QZROutlineControlDesc& desc);
  std::shared_ptr<ui::View> CreateSwitchControl(std::uint64_t, const QZROutlineControlDesc&) { return nullptr; }
  std::shared_ptr<ui::View> CreateEditorControlSys(std::uint64_t row, const QZROutlineControlDesc& desc);
  void SetSysEditorText(const std::optional<std::string>& text, long tag);
  void SetEditorText(const std::optional<std::string>& text, long tag) { SetSysEditorText(text, tag); }
  std::optional<std::string> GetSysEditorTextWithTag(long tag);
  std::optional<std::string> GetEditorTextWithTag(long tag) { return GetSysEditorTextWithTag(tag); }
  void SetSysEditorEditable(bool editable, long tag);
  void SetEditorEditable(bool editable, long tag) { SetSysEditorEditable(editable, tag); }
  void SetLabelText(const std::optional<std::string>& text, long tag);
  std::optional<std::string> GetLabelTextWithTag(long tag);
  std::shared_ptr<ui::View> CreateComBoxControl(std::uint64_t row, const QZROutlineControlDesc& desc);
  // Fills the drop list with the tag: `titles` become its entries' values (ayData), `contents`
  // its shown texts (ayValue), `index` its selection (0 when outside `titles`); arrays of
  // different lengths change nothing. With `show` the list opens.
  void SetComBoxDataWith(long tag, const std::optional<std::vector<std::string>>& titles,
                         const std::optional<std::vector<std::string>>& contents, std::int64_t index,
                         bool show = false);
  void SetComBoxTitleWithTag(const std::optional<std::string>& text, long tag);
  // Sets or clears the editable bit of a typed drop list and redraws its text.
  void SetComBoxEditable(bool editable, long tag);
  std::optional<std::string> GetComBoxTextWithTag(long tag, std::int64_t& selectIndex);
  std::int64_t GetComBoxSelectedIndex(long tag);
  // Selects the first shown text equal to `text`.
  void SetComBoxSelectWithValue(const std::optional<std::string>& text, long tag);
  std::optional<std::string> GetComBoxSelectedCellDataWithTag(long tag);
  void ShowData(qzrUIDroplistView& list, const std::string& text, const std::vector<std::string>& values);
  void SetNextComBoxTitle(const std::string& title, const std::string& fontTitle);
  void SetCheckBoxValue(bool value, long tag);
  bool GetCheckBoxValueWithTag(long tag);
  // The input check of a view and everything below it; a failure shows the control's
  // prompt in the message box and answers false.
  bool CheckInput(ui::View& view);
  void OnButton(QZRUIButtonView* button) override;
  // Closes the keyboard of every control under the delegate's view.
  void OnCloseKeybord();
  static bool OnCloseKeybord(ui::View& view);

  // ---- text fields and keyboard
  // A full field closes the keyboard, then the page hears of the change.
  void qzrUIBaseView_textchange(ui::View& control, const std::string& text) override;
  // The field whose keyboard shows (or nullptr when it hides); the tables move out of its way.
  void showSysKeyboard(QZRUITextField* field, bool show);
  void keyboardWillShow();
  void keyboardWillHide();
  int keyboardHeight() const { return keyboardHeight_; }
  bool TouchInInputField(gfx::Point point, ui::View& view) const;
  bool TouchInButton(gfx::Point point, ui::View& view) const;
  std::optional<bool> gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) override;
  void handelSingleTap();
  // Hides the open lists of drop lists under `view` that `point` (in the table) is outside of.
  void CheckSlidView(ui::View& view, gfx::Point point, int& count);

  // ---- drop lists
  std::optional<gfx::Point> qzrDroplistView_point(qzrUIDroplistView& list, gfx::Point point) override;
  std::optional<bool> qzrDroplistView_showlistview(qzrUIDroplistView& list, ui::View& listView) override;
  void qzrDroplistViewGetData(qzrUIDroplistView& list) override;
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, std::int64_t index) override;
  std::optional<bool> qzrDroplistView_didDeleteIndex(qzrUIDroplistView& list, std::int64_t index) override;
  qzrUIDroplistView* m_pFocuesSlider() const { return focusSlider_.lock().get(); }
  // A date or hour drop list opened: a sheet with a picker that starts from the list's text
  // ("yyyyMMdd", or "HH:mm" for an hour list) and writes every change back into it.
  void qzrDroplistViewWithDataview(qzrUIDroplistView& list) override;
  void shouldDatePickerChanged(QZRDatePicker& picker);
  // Takes the picker away and moves the inner table back down by the keyboard shift.
  void animationDidStop();
  QZRDatePicker* m_qzrDatePicker() const { return datePicker_.get(); }

  // ---- inner table data source and delegate
  std::optional<long> numberOfSectionsInTableView(ui::TableView&) override;
  long numberOfRowsInSection(ui::TableView&, long section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  std::optional<long> indentationLevelForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, long section) override;
  std::optional<std::shared_ptr<ui::View>> viewForHeaderInSection(ui::TableView&, long section) override;
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;

  // ---- fields
  QZRMyTableView* m_pTableView() const { return table_.get(); }
  const std::shared_ptr<QZROutLineData>& qzrOutlineData() const { return outline_; }
  std::shared_ptr<QZRUIBaseTableViewDelegate> m_pDelegate() const { return delegate_.lock(); }
  void setM_pDelegate(std::weak_ptr<QZRUIBaseTableViewDelegate> d) { delegate_ = std::move(d); }
  std::int64_t m_pViewStyle() const { return style_; }
  bool m_bRoundRect() const { return roundRect_; }
  bool m_bOnlyRead() const { return onlyRead_; }
  void setM_bOnlyRead(bool v) { onlyRead_ = v; }
  bool m_bShowImage() const { return showImage_; }
  void setM_bShowImage(bool v) { showImage_ = v; }
  bool m_bSeperatorLine() const { return seperatorLine_; }
  void setM_bSeperatorLine(bool v) { seperatorLine_ = v; }
  bool m_bNeedSelected() const { return needSelected_; }
  void setM_bNeedSelected(bool v) { needSelected_ = v; }
  int m_nRowHeight() const { return rowHeight_; }
  void setM_nRowHeight(int v) { rowHeight_ = v; }
  int m_nSectionHeight() const { return sectionHeight_; }
  void setM_nSectionHeight(int v) { sectionHeight_ = v; }
  std::int64_t m_nTableMaxHeight() const { return tableMaxHeight_; }
  void setM_nTableMaxHeight(std::int64_t v) { tableMaxHeight_ = v; }
  int m_nTitleWidth() const { return titleWidth_; }
  void setM_nTitleWidth(int v) { titleWidth_ = v; }
  int m_nFirstControlWidth() const { return firstControlWidth_; }
  void setM_nFirstControlWidth(int v) { firstControlWidth_ = v; }
  int m_nCellMargin() const { return cellMargin_; }
  void setM_nCellMargin(int v) { cellMargin_ = v; }
  const gfx::Color& m_pBackColor() const { return backColor_; }
  const QZROutlineNodePtr& m_pCurrentSelect() const { return currentSelect_; }
  const std::optional<ui::IndexPath>& m_pCurrentSelected() const { return currentSelected_; }
  int m_nCurrentSelected() const { return currentSelectedHeader_; }
  bool bOpenSubMenuNew() const { return openSubMenuNew_; }
  void setBOpenSubMenuNew(bool v) { openSubMenuNew_ = v; }

private:
  QZROutlineNodePtr topNode(std::int64_t index) const;
  std::int64_t nodeCount() const;
  int rowHeightInUse() const { return rowHeight_ < 1 ? 44 : rowHeight_; }
  // The node a row shows; nullptr for none.
  QZROutlineNodePtr rowNode(ui::IndexPath path) const;
  std::vector<std::shared_ptr<ui::View>> controlsFor(const std::string& key, std::uint64_t row);
  void countBuilt(std::int64_t batch);
  void dispatchLeaf(const QZROutlineNodePtr& item);
  void setImageBackground(ui::TableViewCell* cell, const char* image);
  ui::View* delegateView() const;
  std::vector<QZRUIBaseTableView*> tablesToMove() const;
  void moveTables(double dy);
  void observeKeyboard();
  void replaceOutline(std::shared_ptr<QZROutLineData> outline, bool reset);
  // The prompt of the first control below the view that fails its input check.
  std::optional<std::string> inputFailure(ui::View& view);
  void showPrompt(const std::string& text);
  qzrUIDroplistView* dropList(long tag);
  std::shared_ptr<qzrUIDroplistViewDelegate> pageDropDelegate() const;
  // A leaf that neither delegate operation took goes to the message hub.
  void dispatchToHub(int msgType, const std::string& param);

  std::weak_ptr<QZRUIBaseTableViewDelegate> delegate_;
  std::shared_ptr<QZRMyTableView> table_;
  std::shared_ptr<QZROutLineData> outline_;
  std::int64_t style_ = 0;
  bool roundRect_ = false;
  bool onlyRead_ = false;
  bool showImage_ = false;
  bool seperatorLine_ = true;
  bool needSelected_ = true;
  int rowHeight_ = 0;
  int curHeight_ = 0;
  int sectionHeight_ = 0;
  std::int64_t tableMaxHeight_ = 0;
  int titleWidth_ = 0;
  int firstControlWidth_ = 0;
  int cellMargin_ = 0;
  gfx::Color backColor_;
  int hideNum_ = 0;
  int currentNum_ = 0;
  QZROutlineNodePtr currentSelect_;
  std::optional<ui::IndexPath> currentSelected_;
  int currentSelectedHeader_ = 0;
  bool openSubMenuNew_ = false;
  std::weak_ptr<QZRUITextField> currentTextField_;
  std::weak_ptr<qzrUIDroplistView> focusSlider_;
  std::shared_ptr<QZRDatePicker> datePicker_;
  int keyboardHeight_ = 0;
  sys::ObserverToken showToken_;
  sys::ObserverToken hideToken_;
  sys::ObserverToken systemShowToken_;
  sys::ObserverToken systemHideToken_;
};
