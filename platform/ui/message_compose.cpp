/*
 * Builds a plain text-message sheet and reports how it ended. Two switches, whether the composer
 * exists and whether texts can be sent, live in one state shared by all composers. The switches
 * are only stored here: neither building the sheet nor finishing it consults them.
 */
#include "platform/ui/message_compose.h"

#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/sys/shared_instance.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace ui {

namespace {

struct MessageComposeAbilities {
  bool available = false;
  bool canSendText = false;
};

MessageComposeAbilities& composeAbilities() {
  static sys::SharedState<MessageComposeAbilities> abilities("ui.messageCompose");
  return abilities.get();
}

}  // namespace

bool MessageComposeViewController::isAvailable() { return composeAbilities().available; }
void MessageComposeViewController::setAvailable(bool available) { composeAbilities().available = available; }
bool MessageComposeViewController::canSendText() { return composeAbilities().canSendText; }
void MessageComposeViewController::setCanSendText(bool can) { composeAbilities().canSendText = can; }

void MessageComposeViewController::finishWithResult(MessageComposeResult result) {
  // The locked pointer keeps the delegate alive until the call returns, even if its owner lets go
  // of it meanwhile.
  if (auto d = messageComposeDelegate()) d->messageComposeViewControllerDidFinishWithResult(*this, result);
}

// A plain sheet: the recipients on top, the body under them.
void MessageComposeViewController::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(gfx::Color::white());
  const gfx::Rect b = root->bounds();
  std::string to = "收件人:";
  // The labels copy the recipients and body once, at load; the setters only store, so a value set
  // later does not reach the sheet.
  for (const auto& r : recipients_) to += " " + r;
  auto toLabel = std::make_shared<Label>();
  // Ten points are left free on each side: a 320-point-wide view gives labels 300 wide.
  toLabel->setFrame(gfx::Rect(10, 30, b.size.width - 20, 30));
  toLabel->setText(to);
  toLabel->setFont(gfx::Font::named("HelveticaNeue", 15));
  toLabel->setTextColor(gfx::Color::black());
  root->addSubview(toLabel);
  auto bodyLabel = std::make_shared<Label>();
  bodyLabel->setFrame(gfx::Rect(10, 70, b.size.width - 20, 60));
  bodyLabel->setText(body_);
  bodyLabel->setNumberOfLines(0);
  bodyLabel->setFont(gfx::Font::named("HelveticaNeue", 15));
  bodyLabel->setTextColor(gfx::Color::black());
  root->addSubview(bodyLabel);
}

}  // namespace ui
