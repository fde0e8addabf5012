#include "core/qzr_app_obj.h"

#include "core/qzr_base_exten.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_info_deal.h"
#include "platform/sys/shared_instance.h"

namespace {

struct AppState {
  std::weak_ptr<sys::Object> hostDelegate;
  bool khOpen = false;
};

AppState& state() {
  static sys::SharedState<AppState> s("QZRAppObj.state");
  return s.get();
}

sys::SharedInstance<QZRAppObj>& sharedApp() {
  static sys::SharedInstance<QZRAppObj> app("QZRAppObj");
  return app;
}

}  // namespace

std::shared_ptr<QZRAppObj> QZRAppObj::getShareInstance() { return sharedApp().get(); }

void QZRAppObj::freeShareInstance() { sharedApp().free(); }

QZRAppObj::QZRAppObj() {
  qzrBaseExtenInit();
  auto config = QZRCSystermConfig::getShareClass();
  if (config->themeColor().empty()) config->setThemeColor("0");
  QZRUserInfoDeal::SaveAndLoadLogin(true, 0);
}

std::shared_ptr<sys::Object> QZRAppObj::hostDelegate() { return state().hostDelegate.lock(); }

void QZRAppObj::setHostDelegate(std::weak_ptr<sys::Object> delegate) {
  state().hostDelegate = std::move(delegate);
}

bool QZRAppObj::bKHOpen() { return state().khOpen; }

void QZRAppObj::setBKHOpen(bool on) { state().khOpen = on; }
