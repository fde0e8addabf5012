// qzrUIDroplistView: the combo box of forms and outline tables. Closed it is one row: a
// read-only text button (or, in edit type, a text field) and a drop button; a tap opens a
// list of entries under the row. Entries are display texts (ayValue) with hidden values
// (ayData) the owner fills; type flags make it editable, masked, or a date / hour field
// whose owner shows a picker instead of the list.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "framework/qzr_theme_color.h"
#include "controls/qzr_ui_text_field.h"
#include "core/qzr_message_box.h"
#include "platform/ui/button.h"
#include "platform/ui/table_view.h"

class qzrUIDroplistView : public ui::View,
                          public qzrUIBaseViewDelegate,
                          public qzrUIBaseViewTextDelegate,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public QZRUIMessageBoxDelegate {
public:
  enum Type : std::int32_t {
    kListEdit = 0x1,
    kListSecure = 0x10,
    kListDate = 0x100,
    kListHour = 0x1000,
  };
  static constexpr long kRowLabelTag = 999;

  qzrUIDroplistView();
  // initWithFrame: edit type until the creator sets another.
  static std::shared_ptr<qzrUIDroplistView> create(gfx::Rect frame);
  static std::shared_ptr<qzrUIDroplistView> initWithProperty(std::string_view property);
  std::string className() const override { return "qzrUIDroplistView"; }

  void setProperty(std::string_view property);
  void setFrame(gfx::Rect frame) override;
  // The border and background colours taken from the skin are taken again after a skin
  // change.
  void layoutSubviews() override;

  // ---- text and look
  const std::string& text() const { return text_; }
  void setText(std::optional<std::string> text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder);
  void onSetPlaceholder();
  void setTextFieldText();
  // The masked form of a text (stars in the middle).
  std::string securetext(const std::optional<std::string>& text) const;
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);

  // ---- value and tag code
  std::string getqzrUIBaseViewValue() const override { return text_; }
  void setqzrUIBaseViewValue(const std::string& value) override { setText(value); }
  const std::string& qzrtagcode() const override { return tagcode_; }
  void setQzrtagcode(std::string code) override { tagcode_ = std::move(code); }
  std::optional<bool> onCheckdata() const override { return !checkdata_ || isHidden() || !text_.empty(); }
  std::optional<std::string> qzrPlaceholder() const override { return placeholder_; }

  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  // Leaving its window, an open list takes its layer over that window with it.
  void willMoveToWindow(ui::Window* newWindow) override;

  // ---- list
  void doShowList();
  void doShowList(bool show);
  void doHideList();
  void doHideListEx();
  void setSelectindex(std::int64_t index);
  void doDeleteData(long row);

  // ---- members the owners set and read
  std::optional<std::vector<std::string>> ayValue;
  // Shares ayValue's entries when the "listdata" key is missing (see ayDataFollowsValue).
  std::optional<std::vector<std::string>> ayData;
  bool ayDataFollowsValue = false;
  std::string title;
  std::optional<std::string> nsData = std::string();
  gfx::Color textColor = gfx::Color::black();
  std::int64_t selectindex() const { return selectindex_; }
  double listviewwidth = 0;
  bool dropbtnMode = true;
  bool droplistdel = false;
  bool qzrcheckdate() const { return checkdata_; }
  void setQzrcheckdate(bool v) { checkdata_ = v; }
  std::int32_t droplistViewType = kListEdit;
  std::int32_t nTextMaxLen = 0;
  bool nShowSuper = false;
  std::int64_t nShowListRow = 0;
  double fCellHeight = 0;
  std::int64_t deleteindex = 0;
  gfx::Size szDropImg;
  bool bTransfom = false;

  std::shared_ptr<qzrUIDroplistViewDelegate> qzrdelegate() const { return delegate_.lock(); }
  void setQzrdelegate(std::weak_ptr<qzrUIDroplistViewDelegate> d) { delegate_ = std::move(d); }

  ui::View* pBackView() const { return backView_.get(); }
  qzrUITextField* textfield() const { return field_.get(); }
  ui::Button* textbtn() const { return textButton_.get(); }
  ui::Button* dropbtn() const { return dropButton_.get(); }
  ui::TableView* listView() const { return list_.get(); }
  // The delete confirmation on show, if any.
  std::shared_ptr<QZRUIMessageBox> confirmBox() const { return confirm_.lock(); }

  // The display texts of the entries and their hidden values, as the list reads them.
  const std::vector<std::string>* dataList() const;

  // ---- inner text field events
  void qzrUIBaseView_textchange(ui::View& sender, const std::string& text) override;
  void qzrUIBaseView_beginEditText(ui::View& sender, const std::string& text) override;
  void qzrUIBaseView_focuseChanged(ui::View& sender, const std::string& text) override;

  // ---- list table
  long numberOfRowsInSection(ui::TableView&, long section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return fCellHeight; }
  void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath) override;
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;

  // ---- delete confirmation answers
  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override;
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;

private:
  void initdata();
  void initsubframe();
  void answerDelete(int64_t index);
  void setFrameNoLayout(gfx::Rect frame);

  std::shared_ptr<ui::View> backView_;
  std::shared_ptr<qzrUITextField> field_;
  qzrSkinColour borderColour_;      // set when the borders come from the skin
  qzrSkinColour backgroundColour_;  // set when the background comes from the skin
  std::shared_ptr<ui::Button> textButton_;
  std::shared_ptr<ui::Button> dropButton_;
  std::shared_ptr<ui::TableView> list_;
  std::string placeholder_;
  std::string text_;
  std::int64_t selectindex_ = -1;
  bool checkdata_ = false;
  bool enabled_ = true;
  std::string tagcode_;
  std::weak_ptr<qzrUIDroplistViewDelegate> delegate_;
  std::weak_ptr<QZRUIMessageBox> confirm_;
  // Over the window while the list is open: a touch beside the list closes it.
  std::weak_ptr<ui::View> backdrop_;
};
