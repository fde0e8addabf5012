// The mobile-number login page (phone: code user and password user; tablet: in its pop-over),
// the text-message registration page and the friend recommendation view with its contact list
// open, drawn; written as PNG files to QZR_UI_SAMPLE_DIR when it is set, to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "controls/qzr_ui_droplist_view.h"
#include "platform/gfx/cairo_context.h"
#include "platform/ui/address_book.h"
#include "platform/ui/renderer.h"
#include "platform/ui/segmented_control.h"
#include "shell/qzr_send_msg_view.h"
#include "shell/qzr_send_to_friend_view.h"
#include "sys_login_fixture.h"

namespace {

// A page that hosts the friend view under its title, as the settings host page will.
class FriendHostPage : public QZRUIBaseViewController {
public:
  std::string className() const override { return "shelltestFriendHostPage"; }
  void LoadLayoutView() override {
    onSetQzrTitleView(std::string("好友推荐"), 257);
    const gfx::Rect b = view()->bounds();
    if (!friendView) {
      friendView = qzrSendToFriendView::create();
      qzrBaseView()->addSubview(friendView);
    }
    friendView->setFrame(gfx::Rect(0, titleBarBottom(), b.size.width, b.size.height - titleBarBottom()));
  }
  void viewWillAppear(bool animated) override {
    QZRUIBaseViewController::viewWillAppear(animated);
    LoadLayoutView();
  }
  std::shared_ptr<qzrSendToFriendView> friendView;
};

class SysLoginRenderTest : public shelltest::SysLoginTest {
protected:
  void SetUp() override {
    SysLoginTest::SetUp();
    useRealFontMetrics();
  }
  // The screen as drawn: a picture with something on it.
  void render(const char* file) {
    window_->layoutNow();
    sys::MainLoop::shared().drain();
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    EXPECT_GT(ctx->pngBytes().value_or("").size(), 1000u) << file;
  }
};

TEST_F(SysLoginRenderTest, TheLoginPageOnThePhone) {
  auto user = qzrUserData::getShareClass();
  user->setNsMobileCode("13800138000");
  user->setNsPassword("888888");
  auto view = openLoginView();
  ASSERT_TRUE(view);
  type(*view, kQzrSysLoginMobileTag, "13800138000");
  render("sys_login_phone_code_user.png");
  view->pUserType()->setSelectedSegmentIndex(1);
  view->doSelect(1);
  render("sys_login_phone_password_user.png");
}

TEST_F(SysLoginRenderTest, TheLoginPageInItsTabletPopover) {
  useDevice(true);
  auto view = openLoginView();
  ASSERT_TRUE(view);
  render("sys_login_tablet_popover.png");
}

TEST_F(SysLoginRenderTest, TheTextMessagePage) {
  auto view = openLoginView();
  ASSERT_TRUE(view);
  view->gotoSendMsgVC();
  render("sms_registration_phone.png");
}

TEST_F(SysLoginRenderTest, TheFriendViewWithItsContactList) {
  ui::AddressBook::shared().setRecords({{"张", "三", {"(138) 0013-8000"}},
                                        {"李", "四", {"139-0013-9000", "010 1234 5678"}},
                                        {std::nullopt, "王", {"13700137000"}}});
  auto page = std::make_shared<FriendHostPage>();
  current()->pushViewController(page, false);
  window_->layoutNow();
  auto friendView = page->friendView;
  ASSERT_TRUE(friendView);
  friendView->getPhoneList();
  auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(friendView->qzrTableView()->getViewWithTag(3001));
  ASSERT_TRUE(list);
  list->doShowList(true);
  sys::Clock::advance(0.3);
  EXPECT_FALSE(list->isHidden());
  render("friend_recommendation_phone.png");
  friendView->removeFromSuperview();
}

}  // namespace
