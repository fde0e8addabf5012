// qzrCommRequestView: the never-shown view that shows documents web pages ask for (web
// action 10054 through the application object's qzrDownloadFile:). A document on the web is
// opened by its http(s) URL in the shared document page. The document request on a link
// (a "funcId" or another URL) is kept as its request pairs; sending it is not built yet.
#pragma once
#include <string>

#include "framework/qzr_base_view.h"
#include "platform/sys/value.h"

class qzrCommRequestView : public QZRUIBaseView {
public:
  static constexpr const char* kDefaultFileType = "pdf";

  std::string className() const override { return "qzrCommRequestView"; }

  // The parameter text: "&&"-separated pairs with "qzrfiledata", "qzrfiletype" and the
  // required "url" (URL-encoded, itself "&"-separated request pairs). An http(s) URL without
  // "funcId" opens the shared document page from the stack on screen (a side panel's when
  // one is open); anything else becomes the pending document request.
  void DownloadFile(const std::string& text);

  const std::string& nsQzrFileData() const { return nsQzrFileData_; }
  const std::string& nsQzrFileType() const { return nsQzrFileType_; }
  // The request pairs of the last document request that was not a web document.
  const sys::Value& pendingRequest() const { return pendingRequest_; }

private:
  std::string nsQzrFileData_;
  std::string nsQzrFileType_;
  sys::Value pendingRequest_ = sys::Value::object();
};
