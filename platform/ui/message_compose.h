// ui::MessageComposeViewController: the system's text-message composer as the platform offers
// it. Whether the composer exists and whether the device can send text are settable (a
// desktop has neither until a run sets them); the composer keeps the body and recipients it
// was given, is presented modally by its owner, and tells its delegate how it finished
// (finishWithResult: the user sent, cancelled, or the send failed).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view_controller.h"

namespace ui {

enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

class MessageComposeViewController;

class MessageComposeViewControllerDelegate {
public:
  virtual ~MessageComposeViewControllerDelegate() = default;
  virtual void messageComposeViewControllerDidFinishWithResult(MessageComposeViewController& controller,
                                                               MessageComposeResult result) = 0;
};

class MessageComposeViewController : public ViewController {
public:
  std::string className() const override { return "MFMessageComposeViewController"; }

  // The composer class is present on this platform (settable; off at start).
  static bool isAvailable();
  static void setAvailable(bool available);
  // The device can send text messages (settable; off at start).
  static bool canSendText();
  static void setCanSendText(bool can);

  const std::string& body() const { return body_; }
  void setBody(std::string body) { body_ = std::move(body); }
  const std::vector<std::string>& recipients() const { return recipients_; }
  void setRecipients(std::vector<std::string> recipients) { recipients_ = std::move(recipients); }
  std::shared_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate() const { return delegate_.lock(); }
  void setMessageComposeDelegate(std::weak_ptr<MessageComposeViewControllerDelegate> d) { delegate_ = std::move(d); }

  // The user is done: the delegate hears the result (nothing without a delegate).
  void finishWithResult(MessageComposeResult result);

  void viewDidLoad() override;

private:
  std::string body_;
  std::vector<std::string> recipients_;
  std::weak_ptr<MessageComposeViewControllerDelegate> delegate_;
};

}  // namespace ui
