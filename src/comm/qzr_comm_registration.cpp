#include "comm/qzr_comm_registration.h"

#include <mutex>
#include <string>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_user_info_deal.h"

void qzrRegisterCommServices() {
  static std::once_flag once;
  std::call_once(once, [] {
    QZRUserInfoDeal::setLogUploadHandler([](const std::string& text) { qzrNewMSParse::UpLoadLogInfo(text); });
    // Start-up's connections step: the information, quote and trade objects are made, then
    // every existing link (re)connects.
    QZRAppObj::setLinkStarter([] {
      qzrMoblieStockComm::getSharezxInstance();
      qzrMoblieStockComm::getSharehqInstance();
      qzrMoblieStockComm::getShareInstance();
      qzrMoblieStockComm::getAllInstance();
    });
  });
}
