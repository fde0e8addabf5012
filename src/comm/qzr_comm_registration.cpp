#include "comm/qzr_comm_registration.h"

#include <mutex>

#include "comm/qzr_comm_head.h"
#include "comm/qzr_server_list_deal.h"

void qzrRegisterCommClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    qzrInstallCommHeadHooks();
    qzrInstallServerListConfigHooks();
  });
}
