// qzrSystemSettingView: the system settings ("qzrUISystemSetting"): the chart settings of the
// K-line and refresh (check box 7000, fields 2000, 2001, 2002, 2005, interval list 3000) and
// the account kind of the quick buy and sell buttons (list 3001, "普通" or "信用", kept as
// "KMKMNormal" in the property list "KMKM"). Values are read in after each layout and when
// the host page appears, and written when it leaves, when a form button is pressed (which
// reports the outcome) and when the view goes. Only changed, valid values are stored.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/qzr_ui_base_set_view.h"

class qzrSystemSettingView : public qzrUIBaseSetView {
public:
  static constexpr const char* kForm = "qzrUISystemSetting";
  static constexpr int64_t kQuickTradeTag = 3001;
  static constexpr const char* kQuickTradeFile = "KMKM";
  static constexpr const char* kQuickTradeKey = "KMKMNormal";

  ~qzrSystemSettingView() override;
  std::string className() const override { return "qzrSystemSettingView"; }

  // Applies "qzrUISystemSetting" and lays out; nothing for a null or empty rectangle.
  void setFrame(gfx::Rect frame) override;
  // YES fills the form; NO stores what changed and reports invalid fields or a failed save.
  void onReadWriteSettingValue(bool read) override;
  // Any form button: stores and reports ("保存成功!", the invalid fields, or "保存失败").
  void OnButtonClick(qzrUIButton& button) override;

  struct WriteResult {
    bool saveFailed = false;
    std::vector<std::string> invalid;
  };
  // Stores the changed, valid values: the chart settings (saved when one changed) and the
  // quick-trade kind (written into "KMKM" beside its other keys when it changed).
  WriteResult writeSettings();

  // The stored quick-trade kind: 0 ordinary, 1 credit ("KMKMNormal" as a truth value).
  static int64_t storedQuickTradeIndex();
};
