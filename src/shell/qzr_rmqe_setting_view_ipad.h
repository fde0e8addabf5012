// qzrRMQESettingView_iPad: the tablet's push-news receive window: "接收速递时间:" with a begin
// and an end time button ("HH:mm"), the service address, and "确定". A time button opens a
// time picker (zh_Hans_CN, Asia/Shanghai): from system 8 in a 270 x 250 pop-over sheet
// anchored under the button, before that in an action sheet. It queries the window at every
// layout and sets it with "确定".
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"
#include "shell/qzr_rmqe_setting_view.h"

// The sheet the picker shows in from system 8: an alert of the sheet style whose message
// (eleven line breaks) makes room for the picker, presented as a pop-over.
class qzrRMQEPickerSheet : public ui::ViewController {
public:
  static constexpr double kWidth = 270, kHeight = 250;
  explicit qzrRMQEPickerSheet(std::shared_ptr<ui::DatePicker> picker) : picker_(std::move(picker)) {}
  std::string className() const override { return "qzrRMQEPickerSheet"; }
  void loadView() override;
  const std::shared_ptr<ui::DatePicker>& picker() const { return picker_; }
  const std::string& message() const;

private:
  std::shared_ptr<ui::DatePicker> picker_;
};

class qzrRMQESettingView_iPad : public qzrRMQEWindowRequester, public ui::ActionSheetDelegate {
public:
  qzrRMQESettingView_iPad() = default;
  ~qzrRMQESettingView_iPad() override;
  // init: joins the trading link; pIsEnd NO.
  static std::shared_ptr<qzrRMQESettingView_iPad> create();
  std::string className() const override { return "qzrRMQESettingView_iPad"; }

  // Lays its views out (made once), then queries the window; every non-empty frame does.
  void setFrame(gfx::Rect frame) override;
  void OnButton(ui::Button* button);
  void ShowDateView(ui::Button* button);
  void shouldDatePickerChanged(ui::DatePicker* picker);
  // The button's time as "HHmm" (08:00 / 20:00 for a missing or short title).
  std::string GetBegDate() const;
  std::string GetEndDate() const;
  static std::optional<double> NSStringToDate(const std::string& text);
  static std::string DateToNSString(double date, const std::string& format);
  void SetPushTime();
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;

  // ---- accessors
  const std::shared_ptr<ui::Label>& pPreLable() const { return pPreLable_; }
  const std::shared_ptr<ui::Label>& pNextLable() const { return pNextLable_; }
  const std::shared_ptr<ui::Label>& pServiceLocate() const { return pServiceLocate_; }
  const std::shared_ptr<ui::ImageView>& pPreBG() const { return pPreBG_; }
  const std::shared_ptr<ui::ImageView>& pNextBG() const { return pNextBG_; }
  const std::shared_ptr<ui::ImageView>& pPreSelectBG() const { return pPreSelectBG_; }
  const std::shared_ptr<ui::ImageView>& pNextSelectBG() const { return pNextSelectBG_; }
  const std::shared_ptr<ui::Button>& pBtnBegDate() const { return pBtnBegDate_; }
  const std::shared_ptr<ui::Button>& pBtnEndDate() const { return pBtnEndDate_; }
  const std::shared_ptr<ui::Button>& pBtnOnOK() const { return pBtnOnOK_; }
  bool pIsEnd() const { return pIsEnd_; }
  // The picker of the last opening and the sheet it shows in (either form), while they live.
  std::shared_ptr<ui::DatePicker> datePicker() const { return picker_.lock(); }
  std::shared_ptr<qzrRMQEPickerSheet> pickerSheet() const { return sheet_.lock(); }
  std::shared_ptr<ui::ActionSheet> actionSheet() const { return actionSheet_.lock(); }

private:
  std::shared_ptr<ui::Button> makeButton(ui::ButtonType type);

  std::shared_ptr<ui::Label> pPreLable_, pNextLable_, pServiceLocate_;
  std::shared_ptr<ui::ImageView> pPreBG_, pNextBG_, pPreSelectBG_, pNextSelectBG_;
  std::shared_ptr<ui::Button> pBtnBegDate_, pBtnEndDate_, pBtnOnOK_;
  bool pIsEnd_ = false;
  std::weak_ptr<ui::DatePicker> picker_;
  std::weak_ptr<qzrRMQEPickerSheet> sheet_;
  std::weak_ptr<ui::ActionSheet> actionSheet_;
};
