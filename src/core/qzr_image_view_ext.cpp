/*
 * Fills an image view in two steps: first from the local copy or a resource, then from the
 * network. The three public setters differ only in the Fetch kind they hand to start, which moves
 * the work to the global queue, where run reads, downloads and decodes while blocking. Views are
 * touched only in blocks posted to the main queue, and downloaded files and their records are
 * written on the file write queue. The user defaults record under the file name links one call to
 * the next, since its version is sent with the next version query.
 */
#include "core/qzr_image_view_ext.h"

#include <chrono>

#include "core/image_ext.h"
#include "core/qzr_file_write_queue.h"
#include "core/qzr_utility.h"
#include "platform/gfx/image.h"
#include "platform/net/url_loader.h"
#include "platform/sys/file.h"
#include "platform/sys/queue.h"
#include "platform/sys/text.h"
#include "platform/sys/user_defaults.h"
#include "platform/ui/image_view.h"

namespace {

// Direct downloads the given URL at each call; the Versioned kinds ask for a version first.
// VersionedStoreOnly differs from Versioned only in storeAndShow, where the view is left alone.
enum class Fetch { Direct, Versioned, VersionedStoreOnly };

// Downloads larger than this are dropped: no picture the client shows comes near it.
constexpr std::size_t kMaxImageBytes = 16 * 1024 * 1024;

bool isWebURL(std::string_view url) {
  return url.substr(0, 7) == "http://" || url.substr(0, 8) == "https://";
}

void logError(const std::string& line) {
  if (qzrLogMask() & kQzrLogToFile) qzrWriteLog(qzrErrorLogHead(__FILE__, "qzrImageViewExt", __LINE__) + line, 1);
}

// The text between the tags; empty without the opening tag, the rest without the closing.
std::string between(const std::string& text, std::string_view open, std::string_view close) {
  auto start = text.find(open);
  if (start == std::string::npos) return {};
  start += open.size();
  auto end = text.find(close, start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Servers send PNG, JPEG or GIF pictures; bytes that decode as none of them are no picture.
gfx::ImagePtr pictureOf(const std::string& bytes) { return gfx::Image::fromBytes(bytes, 1); }

void onMain(std::function<void()> fn) { sys::Queue::main()->async(std::move(fn)); }

// The block holds its own reference to the view, which keeps it alive until the picture has been
// set.
void setPicture(const std::shared_ptr<ui::ImageView>& view, gfx::ImagePtr image) {
  onMain([view, image] { view->setImage(image); });
}

void queueCompletion(const QzrImageCompletion& completion) {
  if (completion) onMain(completion);
}

std::string lastComponent(const std::string& name) {
  auto slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

void storeAndShow(const std::shared_ptr<ui::ImageView>& view, const std::string& fileName,
                  const std::optional<std::string>& cached, const std::string& bytes, gfx::ImagePtr image,
                  std::optional<long long> version, Fetch kind, const QzrImageCompletion& completion) {
  // The path found by run is reused when there is one, otherwise it is asked for again. With no
  // usable path the picture is still shown, just not stored.
  std::string path = cached && !cached->empty() ? *cached : qzrDocumentPath(fileName, true).value_or("");
  if (!path.empty()) {
    // The record is set only after the file has been written. If it were set first and the write
    // failed, the next query would send the new version, the server would answer the same one, and
    // the picture would not be downloaded again.
    qzrFileWriteQueue()->async([path, bytes, fileName, version] {
      if (!sys::writeFileAtomic(path, bytes)) {
        logError("写入失败: " + path);
        return;
      }
      sys::Value record = sys::Value::array();
      // A versioned fetch stores [7, path], a direct one [path]. qzrCachedImageVersion tells them
      // apart by size, so a direct fetch resets the version for that name to 0.
      if (version) record.push_back(*version);
      record.push_back(path);
      sys::UserDefaults::shared().set(fileName, record);
    });
  }
  // The completion is posted from inside this block, so it runs in a later main-queue turn, after
  // setImage. It runs for VersionedStoreOnly too.
  onMain([view, image, kind, completion] {
    if (kind != Fetch::VersionedStoreOnly) view->setImage(image);
    queueCompletion(completion);
  });
}

void run(const std::shared_ptr<ui::ImageView>& view, const std::string& url, const std::string& fileName,
         Fetch kind, const QzrImageCompletion& completion) {
  // The cached copy, else a resource picture of the same name. A cached file that does not
  // decode counts as no copy, so the view never loses its resource picture to it.
  std::optional<std::string> cached = qzrDocumentPath(fileName, false);
  std::optional<std::string> bytes;
  if (cached && !cached->empty() && sys::exists(*cached)) bytes = sys::readFile(*cached);
  gfx::ImagePtr cachedPicture = bytes && !bytes->empty() ? pictureOf(*bytes) : nullptr;
  if (cachedPicture) {
    setPicture(view, cachedPicture);
  } else {
    // For "ad/top.png" a direct fetch looks up the resource "top.png", a versioned one the whole
    // "ad/top.png".
    const std::string resource = kind == Fetch::Direct ? lastComponent(fileName) : fileName;
    setPicture(view, imageQzrNamed(resource));
  }
  queueCompletion(completion);
  // With an empty URL the call ends here, having shown only the local picture and run the
  // completion once.
  if (url.empty()) return;

  if (kind == Fetch::Direct) {
    auto data = qzrLoadURLBytes(url);
    if (!data || data->empty()) return;
    auto image = pictureOf(*data);
    if (!image) {
      logError("图片下载失败: " + url);
      return;
    }
    storeAndShow(view, fileName, cached, *data, image, std::nullopt, kind, completion);
    return;
  }

  const long long stored = qzrCachedImageVersion(fileName);
  // The stored version is appended as plain digits, so the URL must end where the number belongs:
  // "ver=" with version 7 asks for "ver=7".
  auto answer = qzrLoadURLBytes(url + std::to_string(stored));
  if (!answer || answer->empty()) return;
  // Two answer forms are accepted: tagged, or plain "U|8".
  // "<img_url>U</img_url><img_version>8</img_version>" is rebuilt as "U|8", so a single split
  // serves both.
  const std::string imageURL = between(*answer, "<img_url>", "</img_url>");
  const std::string imageVersion = between(*answer, "<img_version>", "</img_version>");
  const std::string text = imageURL.empty() ? *answer : imageURL + "|" + imageVersion;
  auto parts = sys::split(text, "|");
  if (parts.size() < 2) return;
  const long long version = sys::longLongValue(parts[1]);
  // Any difference counts, not only a higher number: with 8 stored, an answer of 7 downloads and
  // replaces the picture. As 0 also means nothing stored, an answer of 0 then downloads nothing.
  if (version == stored) return;
  // qzrLoadURLBytes would refuse such an address as well; leaving here keeps the download error
  // out of the log.
  if (!isWebURL(parts[0])) return;
  auto data = qzrLoadURLBytes(parts[0]);
  // A picture exists only if data does, so the null test below also covers the later use of *data.
  auto image = data ? pictureOf(*data) : nullptr;
  if (!image) {
    logError("图片下载失败: " + parts[0]);
    return;
  }
  storeAndShow(view, fileName, cached, *data, image, version, kind, completion);
}

// The texts are copied because the caller's views may end before the block runs. The block is
// mutable so that it can give up its view reference at the end. A null view does nothing at all,
// not even the completion.
void start(const std::shared_ptr<ui::ImageView>& view, std::string_view url, std::string_view fileName,
           Fetch kind, QzrImageCompletion completion) {
  if (!view) return;
  sys::Queue::global()->async(
      [view, url = std::string(url), fileName = std::string(fileName), kind,
       completion = std::move(completion)]() mutable {
        run(view, url, fileName, kind, completion);
        // The view is let go on the main queue, where views live and die.
        onMain([held = std::move(view)] {});
      });
}

}  // namespace

std::optional<std::string> qzrLoadURLBytes(std::string_view url) {
  if (!isWebURL(url)) return std::nullopt;
  net::UrlLoadOptions options;
  options.schemes = {"http", "https"};
  options.maxRedirects = 5;
  options.totalTimeout = std::chrono::seconds(30);
  options.maxBodyBytes = kMaxImageBytes;
  net::UrlRequest request;
  request.url = std::string(url);
  net::UrlResult loaded = net::fetch(request, options);
  // A 2xx answer with an empty body still returns a value, an empty string, so callers test for
  // that separately.
  if (!loaded.ok() || loaded.status < 200 || loaded.status > 299) return std::nullopt;
  return std::move(loaded.body);
}

long long qzrCachedImageVersion(std::string_view fileName) {
  auto record = sys::UserDefaults::shared().object(fileName);
  if (!record || !record->is_array() || record->size() < 2) return 0;
  // The version may be stored as a number or as text; another kind of value reads as 0, as if
  // nothing were stored.
  const sys::Value& v = (*record)[0];
  if (v.is_number()) return v.get<long long>();
  if (v.is_string()) return sys::longLongValue(v.get<std::string>());
  return 0;
}

void setImageFromUrlEx(const std::shared_ptr<ui::ImageView>& view, std::string_view url, std::string_view fileName,
                       QzrImageCompletion completion) {
  start(view, url, fileName, Fetch::Direct, std::move(completion));
}

void setImageFromUrl(const std::shared_ptr<ui::ImageView>& view, std::string_view url, std::string_view fileName,
                     QzrImageCompletion completion) {
  start(view, url, fileName, Fetch::Versioned, std::move(completion));
}

// The stored picture appears on a later call for the same file name, when run finds it as the
// cached copy.
void setImageFromUrlForHT(const std::shared_ptr<ui::ImageView>& view, std::string_view url,
                          std::string_view fileName, QzrImageCompletion completion) {
  start(view, url, fileName, Fetch::VersionedStoreOnly, std::move(completion));
}
