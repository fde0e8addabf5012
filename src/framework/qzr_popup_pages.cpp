/*
 * Shows documents in a shared page and a trade login view in a small popup. OpenDocumentWithURL
 * sorts an address by its extension: web pages load in the web view, while documents are
 * downloaded in the background, saved and announced by notification, after which the application
 * object's preview shows them. Two pieces of state tie this together: nsFilePath_ names the
 * document being shown, and download_ is a generation number whose increase makes a pending
 * download's result stale. Opening another address or leaving the page ends the preview first,
 * then deletes the saved file and forgets its path.
 */
#include "framework/qzr_popup_pages.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <mutex>
#include <system_error>

#include "comm/comm_log.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_utility.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_saved_document.h"
#include "platform/net/url_loader.h"
#include "platform/gfx/document_file.h"
#include "platform/sys/file.h"
#include "platform/sys/format.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/queue.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/home.h"
#include "platform/sys/hooks.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/url.h"
#include "platform/sys/text.h"
#include "platform/ui/document_interaction_controller.h"
#include "platform/ui/document_preview_view.h"

namespace fs = std::filesystem;

namespace {

sys::SharedInstance<qzrUIDocumentViewController>& sharedDocumentPage() {
  static sys::SharedInstance<qzrUIDocumentViewController> page("qzrUIDocumentViewController");
  return page;
}

// Compares whole path components, not text, so "/a/tmpx" does not count as inside "/a/tmp".
// Canonical forms resolve ".." and symbolic links first, so a path that merely begins with the
// folder's name but leads out of it is refused. An error answers false, which for the caller means
// the file is not deleted.
bool isInside(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const fs::path f = fs::weakly_canonical(folder, ec);
  if (ec || f.empty()) return false;
  auto pi = p.begin(), fi = f.begin();
  for (; fi != f.end(); ++fi, ++pi) {
    if (fi->empty()) continue;  // a trailing separator
    if (pi == p.end() || *pi != *fi) return false;
  }
  return pi != p.end();  // strictly below the folder
}

// Ends the application object's preview of a saved document (its end deletes the file).
void endDocumentPreview() {
  if (auto preview = QZRAppObj::getShareInstance()->pDocumentVC()) preview->dismissPreviewAnimated(false);
}

}  // namespace

namespace {

constexpr std::string_view kDocumentFilePrefix = kQzrDocumentFilePrefix;

// The path of a document address, before any query or fragment; empty for an address that
// is not http or https or names no path.
std::string_view documentPath(std::string_view url) {
  auto starts = [url](std::string_view scheme) {
    return url.size() >= scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), url.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  };
  if (!starts("http://") && !starts("https://")) return {};
  // The query and fragment go first, so a slash or dot in them cannot be mistaken for part of the
  // file name.
  const std::string_view path = url.substr(0, url.find_first_of("?#"));
  // The search starts behind "://" to skip the scheme's own slashes; the first slash after the
  // host begins the path.
  const std::size_t slash = path.find('/', path.find("://") + 3);
  return slash == std::string_view::npos ? std::string_view() : path.substr(slash);
}

}  // namespace

// Returns the lower-case extension of an address to be downloaded, or an empty text, which makes
// OpenDocumentWithURL use the web view.
std::string qzrDocumentAddressExtension(std::string_view url) {
  // Pages a web server makes: shown in the web view, not downloaded.
  static constexpr std::array<std::string_view, 11> kWebPages = {"htm", "html", "shtml", "xhtml", "php", "asp",
                                                                 "aspx", "jsp", "cgi", "do", "action"};
  const std::string_view path = documentPath(url);
  const std::string_view last = path.substr(path.rfind('/') + 1);
  const std::size_t dot = last.rfind('.');
  // Accepts 1 to 8 characters after the last dot: in "Report.PDF" the dot is at 6 of 10, leaving
  // 3, and the result is "pdf". "Report." and names without a dot give nothing.
  if (path.empty() || dot == std::string_view::npos || dot + 1 >= last.size() || last.size() - dot - 1 > 8) return {};
  std::string ext(last.substr(dot + 1));
  for (char& c : ext) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (std::find(kWebPages.begin(), kWebPages.end(), ext) != kWebPages.end()) return {};
  return ext;
}

// Expects the non-empty extension that qzrDocumentAddressExtension gave for the same address,
// which also means that the last path segment is not empty.
std::string qzrDocumentAddressName(std::string_view url, const std::string& extension) {
  const std::string fallback = std::string(kDocumentFilePrefix) + "." + extension;
  const std::string_view path = documentPath(url);
  // The segment is cut out before decoding, so an encoded "%2F" can put a slash into the name;
  // that is why separators are checked again below.
  const auto name = sys::percentDecode(path.substr(path.rfind('/') + 1));
  // A plain file name only: it becomes part of a file name in the temporary folder.
  if (!name || name->size() > 120 || !sys::isValidUtf8(*name) || name->front() == '.') return fallback;
  // The explicit length 3 keeps the zero byte in the set; a plain C string would end before it.
  if (name->find_first_of(std::string("/\\\0", 3)) != std::string::npos) return fallback;
  // Bytes are compared as unsigned, so those of UTF-8 characters, 0x80 and above, pass while
  // control characters are refused.
  for (unsigned char c : *name) {
    if (c < 0x20 || c == 0x7F) return fallback;
  }
  const std::size_t dot = name->rfind('.');
  if (dot == std::string::npos || dot == 0) return fallback;
  std::string ext = name->substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The comparison ignores case but the name keeps its own: "Report.PDF" with "pdf" is returned as
  // "Report.PDF".
  return ext == extension ? *name : fallback;
}

// Undoes the prefix that downloaded() puts before a name: "查看资讯Report.pdf" is shown as
// "Report.pdf".
std::string qzrDocumentDisplayName(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::string prefix(kDocumentFilePrefix);
  // "查看资讯" alone before the extension is no name of the document's own.
  if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() && name[prefix.size()] != '.') {
    return name.substr(prefix.size());
  }
  return name;
}

std::vector<fs::path> qzrDocumentDeletableFolders() {
  return {sys::Home::root(false) / "tmp", sys::Home::libraryDocumentsDir(false)};
}

bool qzrIsDeletableDocumentPath(const fs::path& path) {
  // A relative path would be resolved against the current directory, so it is refused before the
  // folders are compared.
  if (path.empty() || !path.is_absolute()) return false;
  for (const auto& folder : qzrDocumentDeletableFolders()) {
    if (isInside(path, folder)) return true;
  }
  return false;
}

// ---- qzrUIDocumentViewController

std::shared_ptr<qzrUIDocumentViewController> qzrUIDocumentViewController::getShareInstance() {
  return sharedDocumentPage().get();
}

qzrUIDocumentViewController::qzrUIDocumentViewController() = default;

void qzrUIDocumentViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

// The area below the title bar with a gap of 20. If the bar ends at 64 in a view 568 high, the top
// is 84 and the height 484.
gfx::Rect qzrUIDocumentViewController::webFrame() {
  const gfx::Rect f = view()->frame();
  const double top = titleBarBottom() + 20;
  return gfx::Rect(f.origin.x, top, f.size.width, f.size.height - top);
}

std::shared_ptr<ui::WebView> qzrUIDocumentViewController::makeWebView(const gfx::Color& background) {
  auto web = std::make_shared<ui::WebView>(webFrame());
  web->setBackgroundColor(background);
  // This pointer shares ownership with the page object while pointing at its WebViewDelegate part.
  web->setDelegate(std::shared_ptr<ui::WebViewDelegate>(selfShared(), static_cast<ui::WebViewDelegate*>(this)));
  web->setScalesPageToFit(true);
  view()->addSubview(web);
  return web;
}

void qzrUIDocumentViewController::LoadLayoutView() {
  // OpenDocument sets the title only on a loaded view; a path stored before that gets its title
  // here.
  onSetQzrTitleView(nsFilePath_ ? qzrDocumentDisplayName(*nsFilePath_) : std::string(kTitle), 1);
  if (pWebView_) {
    pWebView_->setFrame(webFrame());
  } else {
    pWebView_ = makeWebView(gfx::Color::white());
  }
}

void qzrUIDocumentViewController::OpenDocumentWithURL(const std::string& url) {
  // The document shown before is left: its preview ends, its file goes, and no path is kept.
  endDocumentPreview();
  if (nsFilePath_) DeleteSavedFile(*nsFilePath_);
  nsFilePath_.reset();
  // Makes any download still running stale before a new one takes the current number.
  ++download_;
  onSetQzrTitleView(std::string(kTitle), 1);
  if (const std::string ext = qzrDocumentAddressExtension(url); !ext.empty()) {
    if (pWebView_) pWebView_->setHidden(true);
    downloadDocument(url, qzrDocumentAddressName(url, ext));
    return;
  }
  // A new view carries over neither the previous page nor the hidden state that showing a document
  // sets.
  if (pWebView_) pWebView_->removeFromSuperview();
  pWebView_ = makeWebView(gfx::Color::clear());
  pWebView_->loadRequest(url);
}

void qzrUIDocumentViewController::downloadDocument(const std::string& url, const std::string& name) {
  qzrUIProgressView::showWithMsg("正在下载文件数据...", std::shared_ptr<qzrUIProgressViewDelegate>(
                                                           selfShared(), static_cast<qzrUIProgressViewDelegate*>(this)));
  std::weak_ptr<ui::ViewController> weak = selfShared();
  // Copied on the calling side, so the background task never reads download_; the number is
  // compared later on the main loop.
  const unsigned generation = download_;
  sys::Queue::global()->async([weak, generation, name, url] {
    net::UrlRequest request;
    request.url = url;
    net::UrlLoadOptions options;
    options.maxRedirects = 5;
    options.redirectMayChangeScheme = true;  // within http and https only
    options.connectTimeout = std::chrono::seconds(10);
    options.totalTimeout = std::chrono::seconds(kDownloadSeconds);
    options.maxBodyBytes = kMaxDownloadBytes;
    net::UrlResult result = net::fetch(request, options);
    // An empty document came whole: the preview says it is empty. Only a download that did
    // not come blames the network.
    Download outcome = result.ok() && result.status == 200                ? Download::Done
                       : result.error == net::UrlErrorKind::TooLarge ? Download::TooLarge
                                                                        : Download::Failed;
    if (outcome != Download::Done) qzrCommLog(kQzrLogErrors, "document download failed: " + url + " " + result.message);
    // Drops whatever part had arrived, so no partial content travels on with a failed outcome.
    if (outcome != Download::Done) result.body.clear();
    // Returns to the main loop because downloaded() touches views and download_. The lambda is
    // mutable so that the body can be moved out, not copied. If the page is gone by then, the
    // result is discarded.
    sys::MainLoop::shared().post([weak, generation, name, outcome, body = std::move(result.body)]() mutable {
      auto page = std::static_pointer_cast<qzrUIDocumentViewController>(weak.lock());
      if (page) page->downloaded(generation, name, outcome, std::move(body));
    });
  });
}

// The generation test must stay first: a late result may neither hide the progress display of a
// newer download nor write a file.
void qzrUIDocumentViewController::downloaded(unsigned generation, const std::string& name, Download outcome,
                                             std::string body) {
  if (generation != download_) return;  // cancelled, or another document came
  qzrUIProgressView::hidden();
  if (outcome == Download::TooLarge) {
    qzrShowMessage(sys::sprintf("%s\r\n%s\r\n文件过大，超过%s", ui::DocumentPreviewView::kUnpreviewableText, name.c_str(),
                                gfx::documentSizeText(kMaxDownloadBytes).c_str()));
    return;
  }
  // A name from the address gets the prefix, while the fallback name already starts with it and is
  // kept, so the prefix is not doubled.
  const std::string own = name.rfind(kDocumentFilePrefix, 0) == 0 ? name : std::string(kDocumentFilePrefix) + name;
  const fs::path file = qzrDocumentFolder() / own;
  // The write runs only for a completed download, thanks to the short circuit; a failed one leaves
  // no file behind.
  if (outcome != Download::Done || !sys::writeFileAtomic(file, body)) {
    qzrShowMessage("文件下载失败,请确认您的网络状态并重试。");
    return;
  }
  // Shown as every saved document is: the application object previews it in this page.
  sys::NotificationCenter::shared().post(kQzrNotifiOpenDocument, sys::Param(file.string()));
}

void qzrUIDocumentViewController::OpenDocument(const sys::Notification& notification) {
  if (notification.name != kQzrNotifiOpenDocument) return;
  const sys::Param& object = notification.object;
  if (object.isText()) nsFilePath_ = object.asText();
  else if (object.isInt()) nsFilePath_ = std::to_string(object.asInt());
  else nsFilePath_ = "(null)";
  // The page is titled with the document's name while it shows the document.
  if (isViewLoaded()) onSetQzrTitleView(qzrDocumentDisplayName(*nsFilePath_), 1);
  // The file itself is shown by the application object's preview, in this page below the
  // title bar; the web view (which shows no PDF) stays out of sight meanwhile.
  if (pWebView_) {
    pWebView_->setFrame(webFrame());
  } else {
    pWebView_ = makeWebView(gfx::Color::red());
  }
  pWebView_->setHidden(true);
}

void qzrUIDocumentViewController::DeleteSavedFile(const std::string& path) {
  // Only documents the application saved itself may go: a path from a notification must
  // never remove a file elsewhere.
  if (!qzrIsDeletableDocumentPath(path)) return;
  std::error_code ec;
  // Directories and missing files are left alone, and the error code overload keeps a failed
  // removal from throwing.
  if (fs::is_regular_file(path, ec)) fs::remove(path, ec);
}

// The path is cleared before the page is popped, so the same cleanup in viewDidDisappear finds no
// file left to delete.
void qzrUIDocumentViewController::OnReturnBack() {
  ++download_;
  endDocumentPreview();
  if (nsFilePath_) DeleteSavedFile(*nsFilePath_);
  nsFilePath_.reset();
  qzrPageHub::IPadPopViewController(nullptr);
}

// Covers the ways of leaving the page that do not pass through OnReturnBack. While the page still
// has a presenter or parent, the document and its download are kept.
void qzrUIDocumentViewController::viewDidDisappear(bool animated) {
  QZRUIBaseViewController::viewDidDisappear(animated);
  if (presentingViewController() || parentViewController()) return;  // only covered
  ++download_;
  endDocumentPreview();
  if (nsFilePath_) DeleteSavedFile(*nsFilePath_);
  nsFilePath_.reset();
}

void qzrUIDocumentViewController::webViewDidStartLoad(ui::WebView&) {
  qzrUIProgressView::showWithMsg("正在打开文件...", std::shared_ptr<qzrUIProgressViewDelegate>(
                                                         selfShared(), static_cast<qzrUIProgressViewDelegate*>(this)));
}

void qzrUIDocumentViewController::webViewDidFinishLoad(ui::WebView&) { qzrUIProgressView::hidden(); }

// Hides the progress display as a finished load does; otherwise it would stay up after an error.
void qzrUIDocumentViewController::didFailLoadWithError(ui::WebView&, const ui::WebError& error) {
  qzrCommLog(kQzrLogErrors, "document load failed: " + error.description);
  qzrUIProgressView::hidden();
}

void qzrUIDocumentViewController::qzrUIProgressViewCancel(qzrUIProgressView&) {
  ++download_;  // a download in flight is dropped when it ends
  qzrUIProgressView::hidden();
}

// ---- qzrUIEmptyPopViewController

std::shared_ptr<ui::View> qzrUIEmptyPopViewController::GetShowViewByID(int32_t id) {
  if (id != 3801) return nullptr;
  // The view is made by its registered name, which avoids a compile-time dependency on its class.
  // If the result is not a ui::View, nullptr is returned and the popup opens with just its close
  // button.
  auto view = std::dynamic_pointer_cast<ui::View>(sys::ClassRegistry::shared().create("qzrTradeLoginView"));
  if (!view) return nullptr;
  view->setFrame(gfx::Rect(0, 0, 320, 440));
  sys::perform(*view, "OnRefreshData");
  return view;
}

void qzrUIEmptyPopViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto v = view();
  v->setBackgroundColor(gfx::Color::black());
  pShowView_ = GetShowViewByID(3801);
  if (pShowView_) {
    v->addSubview(pShowView_);
    const gfx::Size size = pShowView_->frame().size;
    // The popup takes the size of the embedded view, 320 by 440, and the page's own view follows
    // while keeping its origin.
    setPreferredContentSize(size);
    v->setFrame(gfx::Rect(v->frame().origin, size));
  }
  navigationItem().setRightBarButtonItem(nullptr);
  // From 260 with width 50 the button ends at 310, which leaves a margin of 10 in the 320 wide
  // view.
  closeButton_ = std::make_shared<ui::Button>(ui::ButtonType::System, gfx::Rect(260, 0, 50, 40));
  closeButton_->setTitle(std::string("关闭"), ui::ControlStateNormal);
  // The page owns the button, so a strong pointer in its handler would form a cycle and keep the
  // page alive.
  std::weak_ptr<qzrUIEmptyPopViewController> weak =
      std::static_pointer_cast<qzrUIEmptyPopViewController>(shared_from_this());
  closeButton_->addTarget(weak, "OnReturnBack", [weak](ui::Control&) {
    if (auto page = weak.lock()) page->OnReturnBack();
  }, ui::ControlEventTouchUpInside);
  // Added after the login view, so the button lies above it.
  v->addSubview(closeButton_);
  navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(closeButton_));
}

void qzrUIEmptyPopViewController::LoadLayoutView() {
  if (pShowView_) setPreferredContentSize(pShowView_->frame().size);
}

void qzrUIEmptyPopViewController::OnReturnBack() { dismissViewControllerAnimated(true); }
