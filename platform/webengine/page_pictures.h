// The pictures of one page for its client view. The page's off-screen window draws what
// WebKit shows of it into a bitmap in this process's memory (never into the display's, which
// would cost a copy to the X server for every change) and tells of each change (its damage).
// While its view is on screen the client keeps a request for the page's next change waiting
// here; it is answered once something changed, at most kPicturesPerSecond times a second,
// with only the parts that changed since the picture the client holds, copied from that
// bitmap: nothing is painted again for it, and a turning 40-point box costs a picture of that
// box, not of the page. A page that does not change sends nothing.
#pragma once

#include <functional>
#include <string>

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

namespace webengine {

// The most pictures of its changes a page sends in a second, however often WebKit draws.
inline constexpr int kPicturesPerSecond = 15;
// A picture of more changed rectangles than this holds the one rectangle around them all.
inline constexpr int kMostPictureParts = 8;

class PagePictures {
 public:
  struct Picture {
    int width = 0;  // the page's size in pixels; 0: no picture (the page is hidden)
    int height = 0;
    // The parts, in pixels: x, y, w, h and stride each; their pixels follow one another in
    // `bytes` (premultiplied ARGB32 in the machine's byte order).
    nlohmann::json parts = nlohmann::json::array();
    std::string bytes;
  };
  // Sends the answer to the client's request `id`.
  using Answer = std::function<void(long id, Picture picture)>;

  // `window` is the page's off-screen window and `web` the page in it.
  PagePictures(GtkWidget* window, GtkWidget* web, Answer answer);
  ~PagePictures();
  PagePictures(const PagePictures&) = delete;
  PagePictures& operator=(const PagePictures&) = delete;

  // A part of the page (in points) shows something new.
  void changed(const GdkRectangle& area);
  // All of it does (a new document, a new size, its web process gone).
  void changedWhole();
  // The client waits (request `id`) for what changes after the picture it holds (`holdsLast`
  // false: it holds none, and the whole page goes). A request that waited before is answered
  // with no parts first.
  void waitForChange(long id, bool holdsLast);
  // The client takes a picture of the whole page painted anew: what changed so far is in it.
  // A request that waited is answered with no parts.
  void tookWhole();
  // The page is hidden: a request that waited is answered with no picture, and the whole page
  // goes when it is shown again.
  void hidden();

 private:
  // Answers the waiting request when something changed and the rate allows it, else later.
  void answerSoon();
  void answerWaiting(Picture picture);
  Picture take();
  void copyPart(const cairo_rectangle_int_t& area, int scale, Picture& picture) const;

  GtkWidget* window_;
  GtkWidget* web_;
  Answer answer_;
  cairo_region_t* changed_;
  bool whole_ = true;
  long waiting_ = 0;       // the request waiting for a change, 0: none
  gint64 lastSent_ = 0;    // when the last picture of changes went (monotonic microseconds)
  guint answerTimer_ = 0;  // an answer held back by the rate bound
};

}  // namespace webengine
