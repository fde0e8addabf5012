/*
 * Keeps one update prompt for the process and turns its stored sign, tip and address into an
 * alert. The setters must have run before CheckUpdate. The dismissed alert comes back to
 * didDismissWithButtonIndex, which recognises it by its tag and hands the address to the
 * application if the scheme passes.
 */
#include "shell/qzr_update.h"

#include <optional>
#include <vector>

#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/ui/application.h"

namespace {

sys::SharedInstance<qzrUpdate>& sharedUpdate() {
  static sys::SharedInstance<qzrUpdate> shared("qzrUpdate");
  return shared;
}

}  // namespace

std::shared_ptr<qzrUpdate> qzrUpdate::getShareInstance() { return sharedUpdate().get(); }

std::shared_ptr<qzrUpdate> qzrUpdate::existing() { return sharedUpdate().peek(); }

bool qzrUpdate::isOpenableUpdateURL(std::string_view url) {
  const std::string lower = sys::toLower(url.substr(0, 8));
  return lower.starts_with("http://") || lower.starts_with("https://");
}

void qzrUpdate::CheckUpdate() {
  if (nUpdateSign_ < 1 || nsUpdateURL_.empty()) return;
  // shared_from_this needs the object to be held by a shared_ptr, as getShareInstance provides.
  std::weak_ptr<qzrUpdate> self = std::static_pointer_cast<qzrUpdate>(shared_from_this());
  std::shared_ptr<ui::AlertView> alert;
  if (nUpdateSign_ == 1) {
    if (nsTips_.empty()) nsTips_ = kOptionalText;
    alert = std::make_shared<ui::AlertView>(kOptionalTitle, nsTips_, self, std::nullopt,
                                            std::vector<std::string>{"确定", "取消"});
    alert->setTag(kOptionalTag);
  } else {
    if (nsTips_.empty()) nsTips_ = kForcedText;
    alert = std::make_shared<ui::AlertView>(kForcedTitle, nsTips_, self, std::nullopt,
                                            std::vector<std::string>{"确定"});
    alert->setTag(kForcedTag);
  }
  alert->show();
}

void qzrUpdate::didDismissWithButtonIndex(ui::AlertView& alert, long index) {
  if (index != 0 || (alert.tag() != kOptionalTag && alert.tag() != kForcedTag)) return;
  if (nUpdateSign_ == 2) CheckUpdate();
  if (isOpenableUpdateURL(nsUpdateURL_)) ui::Application::shared().openURL(nsUpdateURL_);
}
