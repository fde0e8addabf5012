#include "shell/qzr_push_data_obj.h"

#include "platform/sys/shared_instance.h"

namespace {

sys::SharedInstance<qzrPushDataObj>& sharedPushDataObj() {
  static sys::SharedInstance<qzrPushDataObj> shared("qzrPushDataObj");
  return shared;
}

}  // namespace

std::shared_ptr<qzrPushDataObj> qzrPushDataObj::getShareInstance() { return sharedPushDataObj().get(); }

void qzrPushDataObj::freeShareInstance() { sharedPushDataObj().free(); }
