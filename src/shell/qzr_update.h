// qzrUpdate: the update prompt, one object per process. The start-up screen fills it from
// the balancing answer (sign, tip, address); once start-up has finished the application
// object runs CheckUpdate, which suggests (sign 1) or forces (sign 2 or more) the update and
// opens the update address outside the application.
//
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sys/object.h"
#include "platform/ui/alert_view.h"

class qzrUpdate : public sys::Object, public ui::AlertViewDelegate {
public:
  static constexpr long kOptionalTag = 34952;
  static constexpr long kForcedTag = 39321;
  static constexpr const char* kOptionalTitle = "建议升级";
  static constexpr const char* kForcedTitle = "强制升级";
  static constexpr const char* kOptionalText = "软件有更新，建议升级!按“确定“升级，按“取消”继续使用!";
  static constexpr const char* kForcedText = "软件有更新，需要强制升级! 请按”确定“升级!";

  // The shared object, made when missing; existing() never makes it.
  static std::shared_ptr<qzrUpdate> getShareInstance();
  static std::shared_ptr<qzrUpdate> existing();

  qzrUpdate() = default;
  std::string className() const override { return "qzrUpdate"; }

  // Nothing for a sign below 1 or an empty address. Sign 1: an alert "建议升级" with
  // "确定" and "取消" (tag 34952); sign 2 or more: "强制升级" with "确定" only (tag 39321).
  // The message is the stored tip, or the built-in text of its kind when that is empty.
  void CheckUpdate();
  // "确定" (index 0) of either alert: with sign 2 the prompt comes back at once, then the
  // address is opened when it is an http or https URL. "取消" closes the optional prompt.
  void didDismissWithButtonIndex(ui::AlertView& alert, long index) override;

  int32_t nUpdateSin() const { return nUpdateSign_; }
  void setNUpdateSin(int32_t sign) { nUpdateSign_ = sign; }
  const std::string& nsTips() const { return nsTips_; }
  void setNsTips(std::string tips) { nsTips_ = std::move(tips); }
  const std::string& nsUpdateURL() const { return nsUpdateURL_; }
  void setNsUpdateURL(std::string url) { nsUpdateURL_ = std::move(url); }

  // Whether an update address may be opened: http and https only.
  static bool isOpenableUpdateURL(std::string_view url);

private:
  int32_t nUpdateSign_ = 0;
  std::string nsTips_;
  std::string nsUpdateURL_;
};
