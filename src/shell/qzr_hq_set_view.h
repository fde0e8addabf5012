// The quote and K-line settings views of the settings host page. qzrHQSetView ("行情设置",
// form "qzrUIHQSetting") edits the quote refresh interval (list 3000); on a tablet a choice
// is stored at once. qzrKLineSetView ("K线设置", form "qzrUIHQKLineSetting") edits the
// interval with the K-line options (check box 7000, fields 2000, 2001, 2002, 2005); the
// phone stores them when the page leaves, the tablet only by the save button 5000. Only
// changed, valid values are stored, and the chart settings are saved only when one changed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/qzr_ui_base_set_view.h"

class qzrHQSetView : public qzrUIBaseSetView {
public:
  static constexpr const char* kForm = "qzrUIHQSetting";

  ~qzrHQSetView() override;
  std::string className() const override { return "qzrHQSetView"; }

  void setFrame(gfx::Rect frame) override;
  // YES fills the list; NO stores a changed interval and saves the chart settings.
  void onReadWriteSettingValue(bool read) override;
  // List 3000 on a tablet: stored at once.
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, std::int64_t index) override;

private:
  // Answers whether the chart settings could be saved (true when nothing changed).
  bool storeInterval();
};

class qzrKLineSetView : public qzrUIBaseSetView {
public:
  static constexpr const char* kForm = "qzrUIHQKLineSetting";
  static constexpr int64_t kSaveTag = 5000;

  ~qzrKLineSetView() override;
  std::string className() const override { return "qzrKLineSetView"; }

  void setFrame(gfx::Rect frame) override;
  // YES fills the form; NO stores on a phone (nothing on a tablet).
  void onReadWriteSettingValue(bool read) override;
  // Button 5000: stores, saves and says "行情设置成功！" (or what was wrong).
  void OnButtonClick(qzrUIButton& button) override;

private:
  struct Stored {
    bool saveFailed = false;
    std::vector<std::string> invalid;
  };
  // The changed, valid values into the chart settings; saved when one changed or `always`.
  Stored storeValues(bool always);
};
