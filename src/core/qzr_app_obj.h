// QZRAppObj: the application object, one per process. This is its core: the start-up
// duties the core services rely on, the host application's delegate, and the
// account-opening switch. The application shell completes the class.
#pragma once
#include <memory>
#include <string_view>

#include "platform/sys/object.h"
#include "platform/sys/value.h"

// What a host application that embeds this client answers when it wants to hear about
// events (a trading logout, for instance). A host delegate that does not derive from this
// does not answer.
class qzrHostCallback {
public:
  virtual ~qzrHostCallback() = default;
  virtual void callback(std::string_view senderClass, const sys::Value& params) = 0;
};

class QZRAppObj : public sys::Object {
public:
  // The application object, made on first use: calls qzrBaseExtenInit, makes the shared
  // configuration (an empty theme colour becomes "0") and reads the saved user record.
  static std::shared_ptr<QZRAppObj> getShareInstance();
  static void freeShareInstance();

  QZRAppObj();
  std::string className() const override { return "QZRAppObj"; }

  // The host application's delegate (not retained); nullptr when the client runs alone.
  static std::shared_ptr<sys::Object> hostDelegate();
  static void setHostDelegate(std::weak_ptr<sys::Object> delegate);

  // The account-opening switch: the server list seeds the account-opening address and
  // port from the configuration only when it is on. Off unless the application sets it.
  static bool bKHOpen();
  static void setBKHOpen(bool on);
};
