/*
 * Gathers the changed areas of a page, or a mark that all of it changed, until a request is
 * waiting and the rate bound lets a picture go. Changes and requests can come in either order:
 * both end in answerSoon, which sends now, sets a timer or does nothing. Sending goes through
 * take, which empties the gathered state, turns it into rectangles and copies their pixels, then
 * through answerWaiting, which hands the result to the callback and clears the request. GTK sizes
 * and changed areas are in points, the pictures in pixels.
 */
#include "platform/webengine/page_pictures.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace webengine {

namespace {

// Integer division: 1000000 / 15 gives 66666 microseconds.
constexpr gint64 kPictureIntervalMicros = G_USEC_PER_SEC / kPicturesPerSecond;

// The off-screen window's bitmap: one in this process's memory at the window's scale.
cairo_surface_t* windowBitmap(GdkWindow* window, int width, int height, gpointer) {
  const int scale = std::max(1, gdk_window_get_scale_factor(window));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale);
  cairo_surface_set_device_scale(surface, scale, scale);
  return surface;
}

// Rows are packed as they are copied: a part 40 pixels wide takes 160 bytes a row, however long
// the source's stride. Empty parts are left out.
void addPart(PagePictures::Picture& picture, int x, int y, int width, int height, const unsigned char* rows, int stride) {
  if (width <= 0 || height <= 0) return;
  picture.parts.push_back({{"x", x}, {"y", y}, {"w", width}, {"h", height}, {"stride", width * 4}});
  for (int row = 0; row < height; ++row)
    picture.bytes.append(reinterpret_cast<const char*>(rows + static_cast<std::size_t>(row) * stride), static_cast<std::size_t>(width) * 4);
}

}  // namespace

PagePictures::PagePictures(GtkWidget* window, GtkWidget* web, Answer answer)
    : window_(window), web_(web), answer_(std::move(answer)), changed_(cairo_region_create()) {
  // The GdkWindow that emits create-surface exists only once the widget is realized.
  gtk_widget_realize(window_);
  g_signal_connect(gtk_widget_get_window(window_), "create-surface", G_CALLBACK(windowBitmap), nullptr);
}

PagePictures::~PagePictures() {
  // The timer holds a bare pointer to this object, so it must not outlive it.
  if (answerTimer_) g_source_remove(answerTimer_);
  cairo_region_destroy(changed_);
}

void PagePictures::changed(const GdkRectangle& area) {
  cairo_region_union_rectangle(changed_, &area);
  answerSoon();
}

void PagePictures::changedWhole() {
  whole_ = true;
  answerSoon();
}

void PagePictures::waitForChange(long id, bool holdsLast) {
  answerWaiting({});
  waiting_ = id;
  // A true holdsLast leaves whole_ as it is: a whole page still owed stays owed.
  if (!holdsLast) whole_ = true;
  answerSoon();
}

void PagePictures::tookWhole() {
  answerWaiting({});
  whole_ = false;
  cairo_region_destroy(changed_);
  changed_ = cairo_region_create();
}

void PagePictures::hidden() {
  answerWaiting({});
  whole_ = true;
}

void PagePictures::answerWaiting(Picture picture) {
  if (answerTimer_) {
    g_source_remove(answerTimer_);
    answerTimer_ = 0;
  }
  if (!waiting_) return;
  // The request is cleared before the callback runs, so it cannot be answered twice.
  answer_(std::exchange(waiting_, 0), std::move(picture));
}

// A picture of changes goes no sooner than a picture interval after the last one.
void PagePictures::answerSoon() {
  if (!waiting_ || answerTimer_ || (!whole_ && cairo_region_is_empty(changed_))) return;
  const gint64 wait = lastSent_ + kPictureIntervalMicros - g_get_monotonic_time();
  if (wait > 0) {
    // Rounded up to whole milliseconds, so 66666 microseconds wait 67 ms and the timer does not
    // fire early. Changes that come meanwhile join the same picture.
    answerTimer_ = g_timeout_add(static_cast<guint>((wait + 999) / 1000), [](gpointer data) -> gboolean {
      auto* self = static_cast<PagePictures*>(data);
      // Cleared first: answerSoon returns at once while a timer is set.
      self->answerTimer_ = 0;
      self->answerSoon();
      return G_SOURCE_REMOVE;
    }, this);
    return;
  }
  // Only pictures of changes count for the rate; the empty answers sent elsewhere leave this time
  // alone.
  lastSent_ = g_get_monotonic_time();
  answerWaiting(take());
}

PagePictures::Picture PagePictures::take() {
  Picture picture;
  const int scale = std::max(1, gtk_widget_get_scale_factor(web_));
  const cairo_rectangle_int_t page{0, 0, std::max(1, gtk_widget_get_allocated_width(web_)),
                                   std::max(1, gtk_widget_get_allocated_height(web_))};
  picture.width = page.width * scale;
  picture.height = page.height * scale;
  // Clipped before the rectangles are counted, so changes outside the page add no parts.
  cairo_region_intersect_rectangle(changed_, &page);
  std::vector<cairo_rectangle_int_t> parts;
  if (whole_) {
    parts.push_back(page);
  } else if (cairo_region_num_rectangles(changed_) > kMostPictureParts) {
    cairo_rectangle_int_t around;
    cairo_region_get_extents(changed_, &around);
    parts.push_back(around);
  } else {
    for (int i = 0, n = cairo_region_num_rectangles(changed_); i < n; ++i) {
      cairo_rectangle_int_t part;
      cairo_region_get_rectangle(changed_, i, &part);
      parts.push_back(part);
    }
  }
  whole_ = false;
  cairo_region_destroy(changed_);
  changed_ = cairo_region_create();
  for (const auto& part : parts) copyPart(part, scale, picture);
  return picture;
}

// The page's pixels in a rectangle of it (points): copied from the window's bitmap, or (before
// it has one) drawn from what WebKit shows.
void PagePictures::copyPart(const cairo_rectangle_int_t& area, int scale, Picture& picture) const {
  cairo_surface_t* bitmap = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(window_));
  if (bitmap && cairo_surface_get_type(bitmap) == CAIRO_SURFACE_TYPE_IMAGE) {
    cairo_surface_flush(bitmap);
    const int width = cairo_image_surface_get_width(bitmap), height = cairo_image_surface_get_height(bitmap);
    // Both edges are clamped to the bitmap, whose size is read apart from the widget's. At scale
    // 2, x 10 and width 40 span pixels 20 to 100; a bitmap 90 wide cuts that to 70 pixels.
    const int x = std::clamp(area.x * scale, 0, width), y = std::clamp(area.y * scale, 0, height);
    const int right = std::clamp((area.x + area.width) * scale, 0, width);
    const int bottom = std::clamp((area.y + area.height) * scale, 0, height);
    const int stride = cairo_image_surface_get_stride(bitmap);
    addPart(picture, x, y, right - x, bottom - y,
            cairo_image_surface_get_data(bitmap) + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4, stride);
    return;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.width * scale, area.height * scale);
  cairo_surface_set_device_scale(surface, scale, scale);
  cairo_t* cr = cairo_create(surface);
  // Puts the area's corner at the surface's origin; in points, as the device scale does the rest.
  cairo_translate(cr, -area.x, -area.y);
  gtk_widget_draw(web_, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
    addPart(picture, area.x * scale, area.y * scale, cairo_image_surface_get_width(surface),
            cairo_image_surface_get_height(surface), cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface));
  cairo_surface_destroy(surface);
}

}  // namespace webengine
