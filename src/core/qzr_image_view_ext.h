// UIImageView(qzrPrivate): an image view that shows a picture kept on a web server and
// cached in the Documents folder: the cached copy (or a resource picture of the same name)
// at once, then a newer picture fetched in the background, stored for next time and shown.
// "Ex" operations fetch a direct image URL; the others first ask a version query whose
// answer names the image URL and a version, and download only when the version changed.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {
class ImageView;
}

using QzrImageCompletion = std::function<void()>;

// The file name is the caller's and may hold folders ("ad/top.png"); it must stay inside
// the Documents folder (no "..", not absolute), otherwise nothing is cached. The user
// defaults record under the file name holds [path] after a direct fetch and [version, path]
// after a versioned one. The completion runs on the main queue after the first picture and
// again after a downloaded one. Everything returns at once; the work runs on the global
// queue.
void setImageFromUrlEx(const std::shared_ptr<ui::ImageView>& view, std::string_view url,
                       std::string_view fileName, QzrImageCompletion completion = {});
void setImageFromUrl(const std::shared_ptr<ui::ImageView>& view, std::string_view url,
                     std::string_view fileName, QzrImageCompletion completion = {});
// Versioned, but a new picture is only stored, not shown.
void setImageFromUrlForHT(const std::shared_ptr<ui::ImageView>& view, std::string_view url,
                          std::string_view fileName, QzrImageCompletion completion = {});

// The bytes at an http or https URL (up to 5 redirects within those schemes, 30 s and
// 16 MB at most); nothing on failure or a status other than 2xx. Blocks the calling thread.
std::optional<std::string> qzrLoadURLBytes(std::string_view url);
// The stored version of a cached file: element 0 of its record when the record has two
// elements, else 0.
long long qzrCachedImageVersion(std::string_view fileName);
