// qzrUIVCBaseView: the form page. A scroll view that shows one named page definition (a
// property list in the bundle's "plist" folder) as form tables of property-string controls,
// lets its owner read and write the controls by tag code, checks the input, passes the
// controls' events to its delegate, keeps the edited control above the keyboard, places
// opened drop lists and shows the date and hour pickers of date drop lists.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/object.h"
#include "platform/sys/value.h"
#include "platform/gfx/image.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/scroll_view.h"

class qzrUIBaseControlsView;
class qzrUIBaseControlsCell;
class qzrUIDroplistView;

class qzrUIVCBaseView : public ui::ScrollView,
                        public qzrUIDroplistViewDelegate,
                        public qzrUIBaseViewTextDelegate,
                        public qzrUIBaseViewCheckDelegate,
                        public qzrUIButtonDelegate,
                        public ui::ActionSheetDelegate {
public:
  // Date texts of date and hour lists, read and written in Beijing time.
  static constexpr const char* kDateFormat = "yyyyMMdd";
  static constexpr const char* kHourFormat = "HH:mm";
  static constexpr const char* kTimeZone = "Asia/Shanghai";

  qzrUIVCBaseView();
  ~qzrUIVCBaseView() override;
  // initWithFrame: observers, margins 5, then a build pass (nothing until a name is set).
  static std::shared_ptr<qzrUIVCBaseView> create(gfx::Rect frame);
  std::string className() const override { return "qzrUIVCBaseView"; }

  // ---- configuration
  const std::string& tableConfig() const { return tableConfig_; }
  void setTableConfig(const std::string& name);
  // The page's owner: a view or a view controller hosts pickers and large lists.
  std::shared_ptr<sys::Object> qzrDelegate() const { return delegate_.lock(); }
  void setQzrDelegate(std::weak_ptr<sys::Object> d) { delegate_ = std::move(d); }
  void setFrame(gfx::Rect frame) override;
  // Tables keep the frames they were made with when the page moves or resizes (an owner may
  // place them itself). This lays them out across the page's present width again, as a page
  // made at that width has them, keeping their controls, what they hold, their heights and
  // their places down the page.
  void relayTablesAcross() { buildPass(true); }
  void OnRefreshTableView();
  void SetImageHidenFlag(const std::string& cellName, bool show);
  std::int64_t nXMargin = 5;
  std::int64_t nYMargin = 5;
  double keyboardHeight() const { return keyboardHeight_; }
  // The scroll room added at the foot while the keyboard or the phone's date picker covers the
  // page's lower part, so that the last rows can be scrolled above it; 0 while it covers
  // nothing.
  double keyboardCover() const { return keyboardCover_; }
  bool isAMonthAgo = false;
  bool isTodayEnd = false;
  bool isTomorrowBegin = false;
  // The phone's date picker (one per page, made at the first opening), or nullptr.
  ui::DatePicker* qzrDatePicker() const { return phonePicker_.lock().get(); }
  const std::vector<std::shared_ptr<qzrUIBaseControlsView>>& tables() const { return tables_; }
  // The largest height up to `height` at which every row that starts in sight at the present
  // scroll offset is whole: a row crossing that bottom edge is left below it.
  double wholeRowsHeight(double height) const;

  // ---- lookups
  std::shared_ptr<ui::View> getViewWithTag(std::int64_t tagcode) const;
  const std::vector<std::shared_ptr<qzrUIBaseControlsView>>* getBaseControlsWithtableConfig(const std::string& name) const;
  qzrUIBaseControlsCell* getCellWithFlag(const std::string& cellName) const;

  // ---- typed operations by tag code
  void setLabelText(const std::string& text, std::int64_t tag);
  std::optional<std::string> GetLabelText(std::int64_t tag) const;
  void setEditorBecomeFirstResponder(std::int64_t tag);
  void setEditorResignFirstResponder(std::int64_t tag);
  void setEditorDotValue(std::int64_t decimals, std::int64_t tag);
  void setEditorEnable(bool enabled, std::int64_t tag);
  void setEditorText(const std::string& text, const std::optional<std::string>& placeholder, std::int64_t tag,
                     bool notify = true);
  std::optional<std::string> GetEidtorText(std::int64_t tag) const;
  void setCheckBoxValue(bool value, std::int64_t tag);
  bool getCheckBoxValue(std::int64_t tag) const;
  void setComBoxTextField(std::int64_t tag);
  void setComBoxData(const std::optional<std::vector<std::string>>& data,
                     const std::optional<std::vector<std::string>>& content, std::int64_t index, std::int64_t tag,
                     bool drop = false);
  void setComBoxText(const std::string& text, std::int64_t tag);
  void setComBoxPlaceholder(const std::string& text, std::int64_t tag);
  void setComBoxShowType(std::int32_t flags, std::int64_t tag);
  std::int64_t getComBoxSelctedIndex(std::int64_t tag) const;
  std::string getComBoxText(std::int64_t tag) const;
  // The placeholder of the field or drop list with the tag code: how the form asks for what
  // goes there ("请选择股东账号"); "" when it has none.
  std::string GetPlaceholder(std::int64_t tag) const;
  std::shared_ptr<ui::View> getComBoxViewWith(std::int64_t tag) const { return getViewWithTag(tag); }
  void setButtonTitle(const std::string& title, const gfx::Color& color, unsigned state, std::int64_t tag);
  std::optional<std::string> getButtonTitle(std::int64_t tag, unsigned state) const;
  void setButtonBGImage(gfx::ImagePtr image, std::int64_t tag);

  // ---- validation and keyboard
  bool CheckInput();
  void keyboardDidHide() override;
  static bool OnCloseKeybord(ui::View& view);
  void clearControlData() {}
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

  // ---- keyboard avoidance and pickers
  void keyboardWasShown(const sys::Notification& notification);
  void keyboardWasHidden(const sys::Notification& notification);
  std::optional<gfx::Point> qzrDroplistView_point(qzrUIDroplistView& list, gfx::Point point) override;
  std::optional<bool> qzrDroplistView_showlistview(qzrUIDroplistView& list, ui::View& listView) override;
  void qzrDroplistViewWithDataview(qzrUIDroplistView& list) override;
  void qzrDroplistViewWithDataview_Ipad(qzrUIDroplistView& list);
  void qzrDroplistViewWithDataviewHide(qzrUIDroplistView& list) override;
  void shouldDatePickerChanged(ui::DatePicker* picker);
  static std::optional<double> NSStringToDate(const std::string& text);
  void setMinAndMaxDatefor(ui::DatePicker& picker) const;
  // The tablet's picker sheet of the last opening, if still shown.
  std::shared_ptr<ui::ActionSheet> pickerSheet() const { return sheet_.lock(); }

  // ---- events passed on to the delegate
  void OnButtonClick(qzrUIButton& button) override;
  void qzrUIBaseView_checked(ui::View& control, bool checked) override;
  void qzrUIBaseView_textchange(ui::View& control, const std::string& text) override;
  void qzrUIBaseView_focuseChanged(ui::View& control, const std::string& text) override;
  void qzrUIBaseView_beginEditText(ui::View& control, const std::string& text) override;
  void qzrDroplistViewBeginShowData(qzrUIDroplistView& list) override;
  void qzrDroplistViewGetData(qzrUIDroplistView& list) override;
  std::optional<bool> qzrDroplistView_didDeleteIndex(qzrUIDroplistView& list, std::int64_t index) override;
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, std::int64_t index) override;

private:
  void buildPass(bool relayWidth = false);
  void removeTables();
  ui::View* hostView() const;
  template <class T>
  std::shared_ptr<T> controlAs(std::int64_t tag) const {
    return std::dynamic_pointer_cast<T>(getViewWithTag(tag));
  }
  template <class P>
  std::shared_ptr<P> delegateAs() const {
    return std::dynamic_pointer_cast<P>(delegate_.lock());
  }
  void shiftUp(double overlap, std::optional<double> minHeight);
  void setKeyboardCover(double cover);
  // Scroll room at the foot for what covers the screen from `top` (a screen y) down.
  void coverFootFrom(double top);
  // The phone picker at the foot of what the screen shows above the tab bar, as wide as the
  // screen, in its host view; the list it edits moved above it (the page shifted up as for
  // the keyboard) and the page's foot given scroll room under it.
  void placePhonePicker(ui::DatePicker& picker);
  void raiseAbovePicker(ui::View& list, const ui::DatePicker& picker);
  void screenTurned();
  // The bottom edge of the lowest table, in the content, and the spacing kept between tables
  // (the vertical margin, doubled on a tablet).
  double lowestEdge() const;
  double tableSpacing() const;
  void attachPicker(ui::DatePicker& picker, qzrUIDroplistView& list);

  std::string tableConfig_;
  std::weak_ptr<sys::Object> delegate_;
  std::vector<std::shared_ptr<qzrUIBaseControlsView>> tables_;
  // Tables whose rows are all hidden, with the spacing above them taken away.
  std::set<const qzrUIBaseControlsView*> collapsedTables_;
  std::map<std::string, std::vector<std::shared_ptr<qzrUIBaseControlsView>>> tableControls_;
  double keyboardHeight_ = 0;
  double keyboardCover_ = 0;
  std::weak_ptr<ui::DatePicker> phonePicker_;
  std::weak_ptr<ui::ActionSheet> sheet_;
  // The drop list each picker writes to.
  std::map<const ui::DatePicker*, std::weak_ptr<qzrUIDroplistView>> pickerLists_;
  sys::ObserverToken showToken_;
  sys::ObserverToken hideToken_;
  sys::ObserverToken turnToken_;
};
