// qzrUIRZRQCrashRetuenViewController: the direct securities return page. The hub opens a
// new one for 3929 and 15016 behind the credit-login gate; it hosts one qzrRZRQCrashRetuen.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "margin/qzr_rzrq_crash_retuen.h"
#include "margin/qzr_ui_rzrq_base_view_controller.h"

class qzrUIRZRQCrashRetuenViewController : public qzrUIRZRQBaseViewController {
public:
  std::string className() const override { return "qzrUIRZRQCrashRetuenViewController"; }

  std::shared_ptr<qzrRZRQCrashRetuen> pCrashReturn() const;

protected:
  std::string FixedTitle(int64_t) const override { return "直接还券"; }
  std::shared_ptr<qzrBaseTradeView> MakeForm() override;
  std::vector<std::string> ToolBarItems() const override { return {"确定|6801", "刷新|6802", "返回|3599"}; }
};
