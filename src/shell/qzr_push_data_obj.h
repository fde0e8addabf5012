// qzrPushDataObj: the shared push-data object in its least form: it keeps what the
// application delegate and the application object hand it (the registration request, the
// device token, received payloads, detail requests of push attachments), so the push
// subsystem can take over each of these calls where they arrive.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/value.h"

class qzrPushDataObj : public sys::Object {
public:
  static std::shared_ptr<qzrPushDataObj> getShareInstance();
  static void freeShareInstance();
  std::string className() const override { return "qzrPushDataObj"; }

  // Asks for remote notifications (recorded: the platform layer has no push service).
  void qzrRegistPush() { ++registrations_; }
  // Registration succeeded with this device token.
  void qzrRegistPushSucc(std::string token) { deviceToken_ = std::move(token); }
  // A push arrived while running.
  void qzrDidRecivePushData(const sys::Value& payload) { received_.push_back(payload); }
  // Asks for the detail of a push attachment text ("<kind>|<id>|...").
  void qzrRequestDetailOfPushInfo(const std::string& text) { detailRequests_.push_back(text); }

  int registrations() const { return registrations_; }
  const std::string& deviceToken() const { return deviceToken_; }
  const std::vector<sys::Value>& received() const { return received_; }
  const std::vector<std::string>& detailRequests() const { return detailRequests_; }

private:
  int registrations_ = 0;
  std::string deviceToken_;
  std::vector<sys::Value> received_;
  std::vector<std::string> detailRequests_;
};
