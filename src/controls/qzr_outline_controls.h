// Small controls of outline-table rows: the check box (`QZRUICheckBox`), the push button
// with a background image and a centred icon-and-title group (`QZRUIButtonView`), and a
// one-column choice list shown in an action sheet (`QZRCMyComboxView`).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/view.h"

class QZRUICheckBox;
class QZRUIButtonView;

class QZRUICheckBoxDelegate {
public:
  virtual ~QZRUICheckBoxDelegate() = default;
  virtual void QZRUICheckBoxClicked(QZRUICheckBox* /*box*/, bool /*bCheck*/) {}
};

// Receives the taps of button views.
class QZRUIButtonViewDelegate {
public:
  virtual ~QZRUIButtonViewDelegate() = default;
  virtual void OnButton(QZRUIButtonView* button) = 0;
};

// A check box: three check images, or a title that follows the state.
class QZRUICheckBox : public ui::View {
public:
  // A box with its inner button; call after construction through `create`.
  static std::shared_ptr<QZRUICheckBox> create(gfx::Rect frame, const std::string& title,
                                               const std::string& checkedTitle);
  QZRUICheckBox();
  std::string className() const override { return "QZRUICheckBox"; }

  void setFrame(gfx::Rect frame) override;
  // The inner button's selected state and the title for it; m_bChecked is left alone.
  void setSelected(bool selected);
  void setTitleText(const std::optional<std::string>& text);
  // The inner button's tap: inverts the value and reports it.
  void checkboxButton();

  ui::Button* m_pButton() const { return button_.get(); }
  bool m_bChecked() const { return checked_; }
  void setM_bChecked(bool v) { checked_ = v; }
  void setM_pDelegate(std::weak_ptr<QZRUICheckBoxDelegate> d) { delegate_ = std::move(d); }
  const std::string& m_nsTitle() const { return title_; }
  const std::string& m_nsTitleChecked() const { return titleChecked_; }
  bool m_bNeedCheckValue() const { return needCheck_; }
  void setM_bNeedCheckValue(bool v) { needCheck_ = v; }
  const std::string& m_nsMsgInfo() const { return msgInfo_; }
  void setM_nsMsgInfo(std::string v) { msgInfo_ = std::move(v); }

private:
  std::shared_ptr<ui::Button> button_;
  bool checked_ = false;
  std::weak_ptr<QZRUICheckBoxDelegate> delegate_;
  std::string title_;
  std::string titleChecked_;
  bool needCheck_ = false;
  std::string msgInfo_;
};

// A push button: a full-size background image and, centred in it, an icon and a title.
class QZRUIButtonView : public ui::Button {
public:
  static constexpr long kGroupTag = 30600;
  static constexpr long kIconTag = 34969;
  static constexpr long kTitleTag = 39287;

  // The form creators use: grey title at 15 points, no check, clear background.
  static std::shared_ptr<QZRUIButtonView> CreateButtonViewWithFrame(gfx::Rect frame,
                                                                    std::string imgBack,
                                                                    std::string image,
                                                                    std::string title);
  QZRUIButtonView();
  std::string className() const override { return "QZRUIButtonView"; }

  // Lays the inner buttons out; an empty or null rectangle is ignored.
  void setFrame(gfx::Rect frame) override;
  void setTitle(std::optional<std::string> title, unsigned state);
  void setTitleColor(std::optional<gfx::Color> color, unsigned state);
  std::optional<std::string> titleForState(unsigned state) const;
  // Replaces the inner button's background (always for the normal state).
  void setBackgroundImage(gfx::ImagePtr image, unsigned state);
  void setBackgroundImageView(const std::string& iconName);

  void OnClickBtnDown();
  void OnClickBtnUp();
  void OnClickBtn();

  ui::Button* m_pButton() const { return inner_.get(); }
  const std::string& m_nsImgBack() const { return imgBack_; }
  void setM_nsImgBack(std::string v) { imgBack_ = std::move(v); }
  const std::string& m_nsImage() const { return image_; }
  const std::string& m_nsTitle() const { return title_; }
  void setM_nsTitle(std::string v) { title_ = std::move(v); }
  const gfx::Color& m_pColor() const { return color_; }
  void setM_pColor(gfx::Color c) { color_ = c; }
  int m_nFontSize() const { return fontSize_; }
  void setM_nFontSize(int v) { fontSize_ = v; }
  bool bNeedCheck() const { return needCheck_; }
  void setBNeedCheck(bool v) { needCheck_ = v; }
  void setM_pDelegate(std::weak_ptr<QZRUIButtonViewDelegate> d) { delegate_ = std::move(d); }
  std::int64_t m_nNumberOfRow() const { return numberOfRow_; }
  void setM_nNumberOfRow(std::int64_t v) { numberOfRow_ = v; }

private:
  double fontSizeInUse() const { return fontSize_ < 1 ? 15 : fontSize_; }
  ui::Button* group() const;
  ui::Button* icon() const;
  ui::Button* titleButton() const;
  void addTouchTargets(ui::Button& button);

  std::shared_ptr<ui::Button> inner_;
  std::string imgBack_;
  std::string image_;
  std::string title_;
  gfx::Color color_ = gfx::Color::grey();
  int fontSize_ = 15;
  bool needCheck_ = false;
  std::weak_ptr<QZRUIButtonViewDelegate> delegate_;
  std::int64_t numberOfRow_ = 0;
};

class QZRMyComboxSelect {
public:
  virtual ~QZRMyComboxSelect() = default;
  virtual void OnComboxSel(std::uint32_t comboxId, std::int64_t sel, const std::string& text) = 0;
};

// An invisible anchor that shows an action sheet with a one-column picker and the buttons
// "确定" and "取消"; the chosen row goes to the delegate.
class QZRCMyComboxView : public ui::View,
                         public ui::ActionSheetDelegate,
                         public ui::PickerViewDataSource,
                         public ui::PickerViewDelegate {
public:
  static std::shared_ptr<QZRCMyComboxView> create(gfx::Rect frame);
  QZRCMyComboxView();
  std::string className() const override { return "QZRCMyComboxView"; }

  // Builds the sheet and picker once and shows the sheet on the next pass of the main loop.
  void CreateSheetAndPicker(gfx::Rect rect);
  void ShowInView();
  // The list number, rows and default row. A default outside the rows is clamped to them;
  // with no rows nothing is selected.
  void SetCombox(std::uint32_t comboxId, std::vector<std::string> data, std::int32_t nDefault);
  void setTitle(const std::string& title);
  void OnOK();
  void OnCancel() {}

  void clickedButtonAtIndex(ui::ActionSheet& sheet, long index) override;
  std::optional<long> numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
  std::optional<long> numberOfRowsInComponent(ui::PickerView&, long) override;
  std::optional<std::string> titleForRow(ui::PickerView&, long row, long) override;
  void didSelectRow(ui::PickerView&, long row, long) override;

  std::uint32_t m_nComboxID() const { return comboxId_; }
  std::int64_t m_nSelectIndex() const { return selectIndex_; }
  const std::optional<std::string>& m_nsSelectText() const { return selectText_; }
  ui::PickerView* m_PickerView() const { return picker_.get(); }
  ui::ActionSheet* m_baseSheet() const { return sheet_.get(); }
  const std::vector<std::string>& m_pickerData() const { return data_; }
  void setDelegate(std::weak_ptr<QZRMyComboxSelect> d) { delegate_ = std::move(d); }
  void setM_rcShowRect(gfx::Rect r) { showRect_ = r; }

private:
  std::uint32_t comboxId_ = 0xFFFFFFFFu;
  std::int64_t selectIndex_ = -1;
  std::optional<std::string> selectText_;
  std::shared_ptr<ui::PickerView> picker_;
  std::vector<std::string> data_;
  std::shared_ptr<ui::ActionSheet> sheet_;
  std::weak_ptr<QZRMyComboxSelect> delegate_;
  gfx::Rect showRect_;
};
