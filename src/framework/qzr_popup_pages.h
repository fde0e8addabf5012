// Two small pages of the framework: the shared document page, which shows a downloaded
// document file (previewed in it by the application object) or a document URL in a web
// view under a title bar, and the pop-up holder page, which shows one content view chosen
// by an ID inside a pop-over with a close button.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/qzr_notification_names.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_wait_indicator.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/web_view.h"

// The folders the document page may delete shown documents from: the application's
// temporary folder and its downloads (Library/Documents under the home).
std::vector<std::filesystem::path> qzrDocumentDeletableFolders();
// Whether a path names a file inside one of those folders (after resolving "..", links).
bool qzrIsDeletableDocumentPath(const std::filesystem::path& path);

class qzrUIDocumentViewController : public QZRUIBaseViewController,
                                    public ui::WebViewDelegate,
                                    public qzrUIProgressViewDelegate {
public:
  // The one shared page, made once on first use; it lives for the process.
  static std::shared_ptr<qzrUIDocumentViewController> getShareInstance();
  static void freeShareInstance() {}

  qzrUIDocumentViewController();
  std::string className() const override { return "qzrUIDocumentViewController"; }

  void viewDidLoad() override;
  static constexpr const char* kTitle = "资讯详情";
  // Title bar "资讯详情" (type 1; the document's name while one is shown) and the web view
  // below it.
  void LoadLayoutView() override;
  // A document on the web. A document address (its path names a file that is no web page)
  // is downloaded into the temporary folder, named "查看资讯" and the document's own name,
  // and announced as a saved document, which the application object previews here (the web
  // view shows no PDF; a kind the preview cannot show says so with its name and size); any
  // other address loads in a fresh web view. No document file is shown any more meanwhile.
  // Only a download that failed blames the network; one past kMaxDownloadBytes says the
  // document is too large.
  void OpenDocumentWithURL(const std::string& url);
  // The web document downloads are capped at this many bytes and seconds.
  static constexpr std::size_t kMaxDownloadBytes = 64u * 1024 * 1024;
  static constexpr int kDownloadSeconds = 60;
  // "QZRNotifi_OpenDocument": keeps the file named by the notification's object as the
  // document on show (the application object previews it in this page), titles the page with
  // the document's name (qzrDocumentDisplayName) and hides the web view.
  void OpenDocument(const sys::Notification& notification);
  // Removes the file when it lies inside the deletable folders; failures are ignored.
  void DeleteSavedFile(const std::string& path);
  // Ends the application object's preview, deletes the shown file, then the hub closes the
  // page as a presented page.
  void OnReturnBack() override;
  // A page closed by another road (the hub closing what is presented) leaves its document
  // as the back button does.
  void viewDidDisappear(bool animated) override;

  void webViewDidStartLoad(ui::WebView& webView) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void didFailLoadWithError(ui::WebView& webView, const ui::WebError& error) override;
  void qzrUIProgressViewCancel(qzrUIProgressView& indicator) override;

  const std::shared_ptr<ui::WebView>& pWebView() const { return pWebView_; }
  const std::optional<std::string>& nsFilePath() const { return nsFilePath_; }

private:
  gfx::Rect webFrame();
  std::shared_ptr<ui::WebView> makeWebView(const gfx::Color& background);

  void downloadDocument(const std::string& url, const std::string& name);
  enum class Download { Done, Failed, TooLarge };
  void downloaded(unsigned generation, const std::string& name, Download outcome, std::string body);

  std::shared_ptr<ui::WebView> pWebView_;
  std::optional<std::string> nsFilePath_;
  unsigned download_ = 0;  // the download in flight; a newer document or a cancel moves it on
};

// The extension of a web document address (lower case): the path before any query names a
// file whose extension is no web page's (htm, html, php, ...); empty for any other address.
std::string qzrDocumentAddressExtension(std::string_view url);
// The document's own name in such an address: its last path part, decoded, when it is a
// plain file name ending in `extension`; else "查看资讯." and the extension.
std::string qzrDocumentAddressName(std::string_view url, const std::string& extension);
// The name a saved document is shown by: its file name without the "查看资讯" the saving
// put in front of the document's own name ("查看资讯report.pdf" is "report.pdf"); a file
// saved without a name of its own keeps its file name.
std::string qzrDocumentDisplayName(const std::filesystem::path& path);

class qzrUIEmptyPopViewController : public ui::ViewController {
public:
  qzrUIEmptyPopViewController() = default;
  ~qzrUIEmptyPopViewController() override = default;
  std::string className() const override { return "qzrUIEmptyPopViewController"; }

  // The content view of an ID: for 3801 a trade login view (320 x 440) told to load its
  // form; none for any other ID or while no trade login view class is registered.
  static std::shared_ptr<ui::View> GetShowViewByID(int32_t id);

  void viewDidLoad() override;
  void LoadLayoutView();
  // Dismisses the page, animated.
  void OnReturnBack();
  unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskAll; }
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const override { return true; }

  gfx::Size szPopSize() const { return szPopSize_; }
  void setSzPopSize(gfx::Size v) { szPopSize_ = v; }
  int32_t nPageID() const { return nPageID_; }
  void setNPageID(int32_t v) { nPageID_ = v; }
  const std::shared_ptr<ui::View>& pShowView() const { return pShowView_; }
  int32_t nFullScreen() const { return nFullScreen_; }
  void setNFullScreen(int32_t v) { nFullScreen_ = v; }
  ui::Button* closeButton() const { return closeButton_.get(); }

private:
  gfx::Size szPopSize_;
  int32_t nPageID_ = 0;
  std::shared_ptr<ui::View> pShowView_;
  int32_t nFullScreen_ = 0;
  std::shared_ptr<ui::Button> closeButton_;
};
