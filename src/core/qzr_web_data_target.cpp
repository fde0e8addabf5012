#include "core/qzr_web_data_target.h"

#include <string>

#include "platform/sys/shared_instance.h"

namespace {

class WebDataStandIn : public sys::Object {
public:
  std::string className() const override { return "qzrHTTPData"; }
};

struct WebDataTarget {
  std::weak_ptr<sys::Object> installed;
  std::shared_ptr<sys::Object> standIn;
};

WebDataTarget& webDataTarget() {
  static sys::SharedState<WebDataTarget> s("qzr_web_data_target");
  return s.get();
}

}  // namespace

std::shared_ptr<sys::Object> qzrWebDataHookTarget() {
  auto& target = webDataTarget();
  if (auto installed = target.installed.lock()) return installed;
  if (!target.standIn) target.standIn = std::make_shared<WebDataStandIn>();
  return target.standIn;
}

void qzrSetWebDataHookTarget(std::weak_ptr<sys::Object> target) { webDataTarget().installed = std::move(target); }
