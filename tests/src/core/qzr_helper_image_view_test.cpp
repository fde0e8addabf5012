/*
 * Checks the help picture that covers the page once per key and app version. A request compares
 * the stored version, then looks up its key in a plist in Documents, and shows the picture in a
 * window of its own if the key is new. A tap or a dismiss call fades it out. Time is virtual, so
 * tests must settle the clock before a fade counts as finished.
 */
#include "core/qzr_helper_image_view.h"

#include <gtest/gtest.h>

#include "platform/gfx/image.h"
#include "platform/sys/app_info.h"
#include "platform/sys/clock.h"
#include "platform/sys/home.h"
#include "platform/sys/shared_reset.h"
#include "platform/sys/file.h"
#include "platform/sys/plist.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/image_view.h"
#include "ui_core_fixture.h"

namespace {

class HelperOverlayTest : public qzrtest::CoreUiTest {
protected:
  void SetUp() override {
    CoreUiTest::SetUp();
    for (const char* name : {"help_a.png", "help_b.png"})
      gfx::ImageStore::shared().add(name, gfx::Image::blank({320, 568}));
  }
  // The name on disk really ends in .plist twice; the tests must write and read exactly this path.
  std::filesystem::path recordPath() const { return documents() / "qzrUIHelperRcord.plist.plist"; }
  sys::Value record() const { return sys::readPlist(recordPath()).value_or(sys::Value()); }
  static qzrUIHelperImageView& overlay() { return *qzrUIHelperImageView::getShareInstance(); }
  // The window may not exist yet, or may exist but be hidden after a close; both count as not
  // showing.
  static bool showing() { return overlay().existingWindow() && !overlay().existingWindow()->isHidden(); }
  static void closeAndSettle() {
    qzrUIHelperImageView::qzrHelperViewDismiss();
    // Half a second of virtual time lets the fade end; until then the window still counts as
    // showing.
    ui::EventInjector::settle(0.5);
  }
  // A new process: shared instances gone, files kept.
  void restart() {
    // The reset comes first because it drops the shared state that the following lines set up
    // again: home folder, clock, window and pictures.
    sys::SharedReset::resetAll();
    sys::Home::setRoot(home());
    sys::Clock::useVirtual();
    window = makeKeyWindow();
    SetUpImages();
  }
  void SetUpImages() {
    for (const char* name : {"help_a.png", "help_b.png"})
      gfx::ImageStore::shared().add(name, gfx::Image::blank({320, 568}));
  }
};

TEST_F(HelperOverlayTest, FirstRequestRecordsVersionAndKeyThenShows) {
  const std::string version = sys::AppInfo::value("CFBundleVersion");
  ASSERT_FALSE(version.empty());
  qzrUIHelperImageView::qzrShowHelperView("help_a.png", "PageA");
  // The key is recorded as soon as the picture is requested, not when the user closes it.
  EXPECT_EQ(record(), (sys::Value{{"qzrVersion", version}, {"PageA", "1"}}));
  ASSERT_TRUE(showing());
  EXPECT_EQ(overlay().existingWindow()->windowLevel(), ui::WindowLevelAlert);
  ASSERT_NE(overlay().pImageView(), nullptr);
  EXPECT_EQ(overlay().pImageView()->image(), gfx::ImageStore::shared().registered("help_a.png"));
  EXPECT_EQ(overlay().pImageView()->frame(), gfx::Rect(0, 0, 320, 568));
  EXPECT_DOUBLE_EQ(overlay().alpha(), 0.8);
}

TEST_F(HelperOverlayTest, KnownKeyOrEmptyNamesShowAndWriteNothing) {
  // Either name being empty stops the request before the record file is created.
  qzrUIHelperImageView::qzrShowHelperView("", "PageA");
  qzrUIHelperImageView::qzrShowHelperView("help_a.png", "");
  EXPECT_FALSE(sys::exists(recordPath()));

  qzrUIHelperImageView::qzrShowHelperView("help_a.png", "PageA");
  closeAndSettle();
  const auto before = sys::readFile(recordPath());
  qzrUIHelperImageView::qzrShowHelperView("help_b.png", "PageA");
  EXPECT_FALSE(showing());
  // Comparing the raw bytes shows that a known key does not alter the file.
  EXPECT_EQ(sys::readFile(recordPath()), before);
}

TEST_F(HelperOverlayTest, AfterAnUpdateEachPictureShowsOnceMoreStartingWithTheFirstRequest) {
  HomeTest::writeFile(documents(), "qzrUIHelperRcord.plist.plist",
                      *sys::plistBytes(sys::Value{{"qzrVersion", "0.0.1-old"}, {"PageA", "1"}, {"PageB", "1"}},
                                       sys::PlistFormat::Xml));
  restart();
  const std::string version = sys::AppInfo::value("CFBundleVersion");
  // The version check runs before the first-time check: PageA's old entry no longer counts.
  qzrUIHelperImageView::qzrShowHelperView("help_a.png", "PageA");
  EXPECT_TRUE(showing());
  // PageB's old entry is gone too: a version change clears the whole record, which is why PageB
  // can show again below.
  EXPECT_EQ(record(), (sys::Value{{"qzrVersion", version}, {"PageA", "1"}}));
  closeAndSettle();
  qzrUIHelperImageView::qzrShowHelperView("help_b.png", "PageB");
  EXPECT_TRUE(showing());
  closeAndSettle();
  qzrUIHelperImageView::qzrShowHelperView("help_a.png", "PageA");
  EXPECT_FALSE(showing()) << "once per version";
}

TEST_F(HelperOverlayTest, TapAnywhereOrDismissClosesThePicture) {
  qzrUIHelperImageView::qzrShowHelperView("help_a.png", "PageA");
  ASSERT_TRUE(ui::EventInjector::tapPoint({40, 400}));
  ui::EventInjector::settle(0.5);
  EXPECT_FALSE(showing());
  // Closing also releases the picture view, so pImageView must be checked for null between
  // pictures.
  EXPECT_EQ(overlay().pImageView(), nullptr);

  qzrUIHelperImageView::qzrShowHelperView("help_b.png", "PageB");
  ASSERT_TRUE(showing());
  closeAndSettle();
  EXPECT_FALSE(showing());
  EXPECT_EQ(ui::Application::shared().windowAt({40, 400}), window.get());
}

// The K-line's cycle button ignored the tap right after its help closed: the fading picture
// still took it.
TEST_F(HelperOverlayTest, WhileThePictureFadesOutTapsReachThePageUnderIt) {
  qzrUIHelperImageView::qzrShowHelperView("help_a.png", "PageA");
  ui::EventInjector::settle(0.5);
  ASSERT_TRUE(ui::EventInjector::tapPoint({40, 400}));
  // There is no settle after the tap, so the window is still visible while hit testing already
  // finds the page's window.
  ASSERT_TRUE(showing()) << "still fading out";
  EXPECT_EQ(ui::Application::shared().windowAt({40, 400}), window.get());
  // A picture shown again takes taps again.
  ui::EventInjector::settle(0.5);
  qzrUIHelperImageView::qzrShowHelperView("help_b.png", "PageB");
  // The same overlay window is used again, so whatever lets taps through during the fade has to be
  // undone when it shows.
  EXPECT_EQ(ui::Application::shared().windowAt({40, 400}), overlay().existingWindow());
}

}  // namespace
