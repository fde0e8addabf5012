#include "web/qzr_comm_request_view.h"

#include <memory>
#include <optional>

#include "core/qzr_http_private.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_popup_pages.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "platform/ui/navigation_controller.h"

namespace {

// The stack a document opens from: the current one, or an open side panel's.
std::shared_ptr<ui::ViewController> commRequestStack() {
  auto stack = qzrCurrentNavigationController();
  auto root = qzrRootTabBarController();
  if (!root) return stack;
  std::shared_ptr<ui::ViewController> side;
  const int32_t open = root->getSideToClose();
  if (open == 4) side = root->rightVC();
  else if (open == 2) side = root->leftVC();
  if (auto* nav = side ? side->navigationController() : nullptr) {
    return std::static_pointer_cast<ui::ViewController>(nav->shared_from_this());
  }
  return stack;
}

bool commRequestIsWebURL(std::string_view url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

void qzrCommRequestView::DownloadFile(const std::string& text) {
  nsQzrFileType_.clear();
  nsQzrFileData_.clear();
  if (text.empty()) return;
  const sys::Value pairs = qzrNSMutableDictionarySeparatedByString(text, "&&");
  nsQzrFileData_ = sys::dictText(pairs, "qzrfiledata");
  nsQzrFileType_ = sys::dictText(pairs, "qzrfiletype");
  if (nsQzrFileType_.empty() || sys::toLower(nsQzrFileType_) == "undefined") nsQzrFileType_ = kDefaultFileType;
  const std::string encoded = sys::dictText(pairs, "url");
  if (encoded.empty()) return;
  const std::string url = qzrdecodeURLString(encoded).value_or(std::string());
  const sys::Value request = qzrNSMutableDictionarySeparatedByString(url, "&");
  if (!request.contains("funcId") && commRequestIsWebURL(url)) {
    auto page = qzrUIDocumentViewController::getShareInstance();
    QZRUIBaseVCMsg::IPadPushViewController(commRequestStack(), page);
    page->OpenDocumentWithURL(url);
    return;
  }
  if (request.empty()) return;
  pendingRequest_ = request;
}
