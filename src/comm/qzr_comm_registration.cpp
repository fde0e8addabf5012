#include "comm/qzr_comm_registration.h"

#include <mutex>
#include <string>

#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_user_info_deal.h"

void qzrRegisterCommServices() {
  static std::once_flag once;
  std::call_once(once, [] {
    QZRUserInfoDeal::setLogUploadHandler([](const std::string& text) { qzrNewMSParse::UpLoadLogInfo(text); });
  });
}
