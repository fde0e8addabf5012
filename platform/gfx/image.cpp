/*
 * Creates shared images on Cairo surfaces, reads and patches their pixels, and finds them by name.
 * A PNG file keeps its compressed bytes in Pixels until surface() first decodes them, while the
 * other sources supply a finished surface. Stretchable and resizable variants share one Pixels and
 * differ only in their caps. Direct pixel access follows a fixed order: flush the surface, touch
 * the data, then mark it dirty if it was written. ImageStore guards its two maps with one mutex
 * and prefers registered images to files.
 */
#include "platform/gfx/image.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <cstring>

#include "platform/gfx/drawing_libraries.h"
#include "platform/gfx/image_decode.h"
#include "platform/gfx/image_pixels.h"
#include "platform/gfx/pixel_image.h"
#include "platform/sys/file.h"

namespace gfx {

namespace {

// A read position over bytes it does not own; they must outlive the Cairo call that reads through
// it.
struct ReadCursor {
  std::string_view bytes;
  std::size_t offset = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* cursor = static_cast<ReadCursor*>(closure);
  // A partial read counts as an error. The offset never passes the end, so the subtraction cannot
  // wrap.
  if (cursor->bytes.size() - cursor->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, cursor->bytes.data() + cursor->offset, length);
  cursor->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

// The closure is the std::string that pngBytes() collects the encoded pieces in.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A new ARGB surface of whole pixels for a size in points; nullptr when the size is not
// positive or too large.
cairo_surface_t* newSurface(Size points, double scale) {
  // The small allowance absorbs floating-point noise: a product of 30.000000000000004 gives 30
  // pixels, not 31.
  double w = std::ceil(points.width * scale - 1e-9);
  double h = std::ceil(points.height * scale - 1e-9);
  // Written as a negated condition so that NaN fails too, and placed before the casts, which need
  // values that fit an int.
  if (!(w >= 1 && h >= 1 && w <= 32768 && h <= 32768)) return nullptr;
  cairo_surface_t* s =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// Decoded PNGs of other formats (RGB24, A8) are brought to ARGB32 so pixel code has one form.
cairo_surface_t* toArgb(cairo_surface_t* decoded) {
  // Takes over the surface passed in: it comes back unchanged, or is destroyed once its pixels
  // have been painted into a new one.
  if (cairo_image_surface_get_format(decoded) == CAIRO_FORMAT_ARGB32) return decoded;
  int w = cairo_image_surface_get_width(decoded);
  int h = cairo_image_surface_get_height(decoded);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_surface(cr, decoded, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(decoded);
  return s;
}

// A decoded surface, already ARGB32; nullptr stays nullptr.
ImagePtr wrapDecodedSurface(cairo_surface_t* decoded, double scale) {
  if (!decoded) return nullptr;
  return std::make_shared<Image>(std::make_shared<Image::Pixels>(decoded), scale);
}

ImagePtr wrapDecoded(cairo_surface_t* decoded, double scale) {
  // Cairo reports a failed decode through the status of an error surface, not through nullptr, and
  // that surface still has to be destroyed.
  if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(decoded);
    return nullptr;
  }
  auto pixels = std::make_shared<Image::Pixels>(toArgb(decoded));
  return std::make_shared<Image>(std::move(pixels), scale);
}

}  // namespace

// Takes ownership of the surface; the destructor releases it.
Image::Pixels::Pixels(cairo_surface_t* s)
    : surface_(s), width_(cairo_image_surface_get_width(s)), height_(cairo_image_surface_get_height(s)) {
  // Uses up the once flag. Otherwise the first surface() call would run the PNG decoder and
  // replace the surface given here.
  std::call_once(decoded_, [] {});
}

// Width and height must be those in the PNG's header, because surface() compares the decoded
// picture with them.
Image::Pixels::Pixels(std::string png, int width, int height) : png_(std::move(png)), width_(width), height_(height) {}

Image::Pixels::~Pixels() {
  // A PNG that was never drawn or read has no surface to release.
  if (surface_) cairo_surface_destroy(surface_);
}

cairo_surface_t* Image::Pixels::surface() {
  // Threads that ask at the same moment wait for a single decode and then see the same surface.
  std::call_once(decoded_, [this] {
    ReadCursor cursor{png_, 0};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(readBytes, &cursor);
    if (cairo_surface_status(decoded) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(decoded) == width_ &&
        cairo_image_surface_get_height(decoded) == height_) {
      surface_ = toArgb(decoded);
    } else {
      cairo_surface_destroy(decoded);
      // A failed decode, or one of another size, leaves a clear surface of the announced size, so
      // the width and height already handed out stay true.
      surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    }
    // Swapping with an empty string gives the compressed buffer back; clear() could keep its
    // capacity.
    std::string().swap(png_);
  });
  return surface_;
}

// A scale of zero, below zero or NaN becomes 1, because size() divides by it.
Image::Image(std::shared_ptr<Pixels> pixels, double scale, EdgeInsets caps)
    : pixels_(std::move(pixels)), scale_(scale > 0 ? scale : 1), caps_(caps) {}

double Image::scaleFromName(std::string_view fileName) {
  std::filesystem::path p{std::string(fileName)};
  std::string stem = p.stem().string();
  if (stem.ends_with("@3x")) return 3;
  if (stem.ends_with("@2x")) return 2;
  return 1;
}

ImagePtr Image::fromPngFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Checked now, decoded when first drawn or read.
  int width = 0, height = 0;
  // Damaged files have to be turned away here, since the later decode can only fall back to a
  // clear picture.
  if (!decode::pngIsWhole(bytes, &width, &height)) return nullptr;
  return std::make_shared<Image>(std::make_shared<Pixels>(std::move(bytes), width, height),
                                 scaleFromName(path.filename().string()));
}

ImagePtr Image::fromPngBytes(std::string_view bytes, double scale) {
  static constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  if (!bytes.starts_with(kSignature)) return nullptr;
  // Decoding at once means that the image keeps no reference to the caller's bytes.
  ReadCursor cursor{bytes, 0};
  return wrapDecoded(cairo_image_surface_create_from_png_stream(readBytes, &cursor), scale);
}

ImagePtr Image::fromBytes(std::string_view bytes, double scale) {
  if (decode::isJpeg(bytes)) return wrapDecodedSurface(decode::jpegSurface(bytes), scale);
  if (decode::isGif(bytes)) return wrapDecodedSurface(decode::gifSurface(bytes), scale);
  // Whatever is neither JPEG nor GIF ends here, where the PNG signature test refuses all other
  // data.
  return fromPngBytes(bytes, scale);
}

ImagePtr Image::solid(const Color& color, Size points, double scale) {
  cairo_surface_t* s = newSurface(points, scale);
  if (!s) return nullptr;
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  // SOURCE stores colour and alpha as they are instead of blending them over the existing pixels.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return std::make_shared<Image>(std::make_shared<Pixels>(s), scale);
}

ImagePtr Image::blank(Size points, double scale) {
  cairo_surface_t* s = newSurface(points, scale);
  if (!s) return nullptr;
  // Cairo clears a new image surface to zero, which is fully transparent, so nothing needs
  // painting.
  return std::make_shared<Image>(std::make_shared<Pixels>(s), scale);
}

// Copies the pixels, so the caller may release its data afterwards. The stride is in bytes and may
// include padding: a width of 10 needs at least 40. The data must already be in Cairo's form,
// premultiplied 32-bit values in native byte order.
ImagePtr imageFromARGB32(const void* data, int width, int height, int stride, double scale) {
  if (!data || width <= 0 || height <= 0 || stride < width * 4 || static_cast<long long>(width) * height > decode::kMaxDecodedPixels)
    return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_surface_flush(s);
  unsigned char* to = cairo_image_surface_get_data(s);
  const int toStride = cairo_image_surface_get_stride(s);
  const auto* from = static_cast<const unsigned char*>(data);
  // Copied row by row, because Cairo's stride can differ from the caller's.
  for (int y = 0; y < height; ++y)
    std::memcpy(to + static_cast<std::size_t>(y) * toStride, from + static_cast<std::size_t>(y) * stride,
                static_cast<std::size_t>(width) * 4);
  // Tells Cairo that the pixels changed behind its back, so it does not go on using anything it
  // has cached.
  cairo_surface_mark_dirty(s);
  return std::make_shared<Image>(std::make_shared<Image::Pixels>(s), scale);
}

// Writes a block of pixels in place when the caller is the only holder, and otherwise points the
// caller's image at a patched copy, so other holders keep the old picture. On false the image is
// unchanged.
bool patchARGB32(ImagePtr& image, const void* data, int x, int y, int width, int height, int stride) {
  // The patch must lie wholly inside: in an image 100 pixels wide, a patch of 30 may start at x =
  // 70 at most. Subtracting the width avoids computing x + width, which could overflow.
  if (!image || !data || x < 0 || y < 0 || width <= 0 || height <= 0 || stride < width * 4 ||
      x > image->pixelWidth() - width || y > image->pixelHeight() - height)
    return false;
  cairo_surface_t* s = image->pixels()->surface();
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) return false;
  // Held elsewhere (a picture being written, a test's copy): the patch goes into a copy.
  if (image.use_count() > 1 || image->pixels().use_count() > 1) {
    cairo_surface_flush(s);
    ImagePtr copy = imageFromARGB32(cairo_image_surface_get_data(s), image->pixelWidth(), image->pixelHeight(),
                                    cairo_image_surface_get_stride(s), image->scale());
    if (!copy) return false;
    image = std::move(copy);
    // The earlier pointer belongs to the shared bitmap, which must not be written, so it is
    // fetched again from the copy.
    s = image->pixels()->surface();
  }
  cairo_surface_flush(s);
  unsigned char* to = cairo_image_surface_get_data(s);
  const int toStride = cairo_image_surface_get_stride(s);
  const auto* from = static_cast<const unsigned char*>(data);
  for (int row = 0; row < height; ++row)
    std::memcpy(to + static_cast<std::size_t>(y + row) * toStride + static_cast<std::size_t>(x) * 4,
                from + static_cast<std::size_t>(row) * stride, static_cast<std::size_t>(width) * 4);
  cairo_surface_mark_dirty(s);
  return true;
}

int Image::pixelWidth() const { return pixels_->width(); }

int Image::pixelHeight() const { return pixels_->height(); }

Size Image::size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }

// Starts from empty caps, so those the image already had are replaced, not combined.
ImagePtr Image::stretchable(double leftCapWidth, double topCapHeight) const {
  Size s = size();
  EdgeInsets caps;
  if (leftCapWidth > 0) {
    caps.left = std::min(leftCapWidth, s.width);
    // At 20 points wide, a left cap of 9 leaves a right cap of 10 and one point between them. A
    // left cap of 20 would give -1, which becomes 0.
    caps.right = std::max(0.0, s.width - caps.left - 1);
  }
  if (topCapHeight > 0) {
    caps.top = std::min(topCapHeight, s.height);
    caps.bottom = std::max(0.0, s.height - caps.top - 1);
  }
  return std::make_shared<Image>(pixels_, scale_, caps);
}

ImagePtr Image::resizable(const EdgeInsets& caps) const {
  EdgeInsets c{std::max(0.0, caps.top), std::max(0.0, caps.left), std::max(0.0, caps.bottom),
               std::max(0.0, caps.right)};
  // The pixels are shared, not copied; only the caps differ.
  return std::make_shared<Image>(pixels_, scale_, c);
}

ImagePtr Image::greyCopy() const {
  int w = pixelWidth(), h = pixelHeight();
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(pixels_->surface());
  cairo_surface_flush(out);
  const unsigned char* src = cairo_image_surface_get_data(pixels_->surface());
  unsigned char* dst = cairo_image_surface_get_data(out);
  int srcStride = cairo_image_surface_get_stride(pixels_->surface());
  int dstStride = cairo_image_surface_get_stride(out);
  for (int y = 0; y < h; ++y) {
    auto* in = reinterpret_cast<const std::uint32_t*>(src + y * srcStride);
    auto* o = reinterpret_cast<std::uint32_t*>(dst + y * dstStride);
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = in[x];
      // Premultiplied over white, then luminance (ITU-R BT.601 weights).
      double a = ((p >> 24) & 0xff) / 255.0;
      // The channel is already multiplied by alpha, so adding 1 - a completes the blend over
      // white. Black with alpha 128 gives 0 + 127/255, which ends as grey 127.
      double r = ((p >> 16) & 0xff) / 255.0 + (1 - a);
      double g = ((p >> 8) & 0xff) / 255.0 + (1 - a);
      double b = (p & 0xff) / 255.0 + (1 - a);
      auto v = static_cast<std::uint32_t>(
          std::lround(std::clamp(0.299 * r + 0.587 * g + 0.114 * b, 0.0, 1.0) * 255));
      // The same value goes into all three channels with full alpha, so the copy stays ARGB32 like
      // other images.
      o[x] = 0xff000000u | (v << 16) | (v << 8) | v;
    }
  }
  cairo_surface_mark_dirty(out);
  return std::make_shared<Image>(std::make_shared<Pixels>(out), scale_, caps_);
}

Color Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return Color::clear();
  cairo_surface_flush(pixels_->surface());
  const unsigned char* data = cairo_image_surface_get_data(pixels_->surface());
  int stride = cairo_image_surface_get_stride(pixels_->surface());
  std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
  double a = ((p >> 24) & 0xff) / 255.0;
  // Without alpha there is no colour to recover, and the division below would be by zero.
  if (a == 0) return Color::clear();
  // Undoes the premultiplication: a stored 64 with alpha 128 gives 0.5. The cap at 1 covers a
  // channel stored larger than its alpha.
  auto channel = [a](std::uint32_t v) { return std::min(1.0, (v & 0xff) / 255.0 / a); };
  return Color::rgba(channel(p >> 16), channel(p >> 8), channel(p), a);
}

std::optional<std::string> Image::pngBytes() const {
  std::string out;
  if (cairo_surface_write_to_png_stream(pixels_->surface(), appendBytes, &out) !=
      CAIRO_STATUS_SUCCESS) {
    return std::nullopt;
  }
  return out;
}

bool Image::writePng(const std::filesystem::path& path, unsigned mode) const {
  auto bytes = pngBytes();
  // The PNG is encoded in memory first, so a failed encoding never reaches the file.
  return bytes && sys::writeFileAtomic(path, *bytes, mode);
}

// ---- ImageStore ----

ImageStore& ImageStore::shared() {
  static ImageStore store;
  return store;
}

void ImageStore::add(std::string name, ImagePtr image) {
  std::lock_guard lock(mutex_);
  // A second image under the same name replaces the first.
  registered_[std::move(name)] = std::move(image);
}

ImagePtr ImageStore::registered(std::string_view name) const {
  std::lock_guard lock(mutex_);
  std::string key(name);
  if (auto it = registered_.find(key); it != registered_.end()) return it->second;
  // The exact name has been tried, so now the other spelling: "icon" also finds "icon.png", and
  // the reverse.
  std::string other = key.ends_with(".png") ? key.substr(0, key.size() - 4) : key + ".png";
  if (auto it = registered_.find(other); it != registered_.end()) return it->second;
  return nullptr;
}

std::optional<std::filesystem::path> ImageStore::findFile(const std::filesystem::path& folder,
                                                          std::string_view name,
                                                          double screenScale) {
  // The name must be a single path component. A NUL would cut the path short once it reaches the
  // system as a C string.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\") != std::string_view::npos || name.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string file(name);
  std::filesystem::path asGiven{file};
  std::string ext = asGiven.extension().string();
  std::vector<std::string> candidates;
  if (ext.empty() || ext == ".png") {
    std::string stem = ext.empty() ? file : file.substr(0, file.size() - 4);
    if (screenScale > 2) candidates.push_back(stem + "@3x.png");
    if (screenScale > 1) candidates.push_back(stem + "@2x.png");
    candidates.push_back(stem + ".png");
    if (ext.empty()) candidates.push_back(file);
  } else {
    candidates.push_back(file);
  }
  for (const std::string& candidate : candidates) {
    std::filesystem::path p = folder / candidate;
    std::error_code ec;
    // With the error code overload, a path that cannot be examined counts as absent instead of
    // throwing.
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

ImagePtr ImageStore::loadFile(const std::filesystem::path& path) {
  std::string key = path.string();
  {
    std::lock_guard lock(mutex_);
    if (auto it = files_.find(key); it != files_.end()) return it->second;
  }
  // Read without the lock, so a slow file does not hold up other lookups. Two threads may load the
  // same file at once; the later one replaces the cache entry and both images remain usable.
  ImagePtr image = Image::fromPngFile(path);
  // Failures are not cached, so a file that appears later can still be loaded.
  if (image) {
    std::lock_guard lock(mutex_);
    files_[key] = image;
  }
  return image;
}

ImagePtr ImageStore::find(std::string_view name, const std::vector<std::filesystem::path>& folders,
                          double screenScale) {
  if (ImagePtr image = registered(name)) return image;
  for (const auto& folder : folders) {
    if (auto path = findFile(folder, name, screenScale)) {
      // A file that exists but does not load does not end the search; the next folder gets its
      // turn.
      if (ImagePtr image = loadFile(*path)) return image;
    }
  }
  return nullptr;
}

// Images still held elsewhere live on through their shared pointers.
void ImageStore::reset() {
  std::lock_guard lock(mutex_);
  registered_.clear();
  files_.clear();
}

}  // namespace gfx
