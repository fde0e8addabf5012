// What a check of the layout audit waits for: an article pane whose answer is still on its way
// holds the check, though its web view has nothing to load meanwhile, until its article is
// drawn; the check then sees the article, not the pane's loading sign.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "audit_session.h"
#include "core/qzr_utility.h"
#include "platform/gfx/context.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/device.h"
#include "platform/ui/view.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "support/comm/quote_link_double.h"
#include "support/home_fixture.h"
#include "support/pump.h"
#include "web/qzr_info_content_view.h"
#include "web/qzr_web_registration.h"

namespace {

// The server's side, answering once the screen has been painted a few times while the audit
// waits: the answer comes late, however fast or slow the machine.
class LateAnswer : public ui::View {
public:
  LateAnswer(int paints, std::function<void()> answer) : View({0, 0, 1, 1}), paints_(paints), answer_(std::move(answer)) {}
  void drawRect(gfx::Context&, gfx::Rect) override {
    if (--paints_ == 0) sys::MainLoop::shared().post(answer_);
  }

private:
  int paints_;
  std::function<void()> answer_;
};

class AuditSettleTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    qzrRegisterWebClasses();
    qzrSetBundleName("WKVN_iphone");
  }
};

TEST_F(AuditSettleTest, ACheckWaitsForAnArticleStillOnItsWay) {
  qzrtest::QuoteLinkDouble link;
  auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->makeKeyAndVisible();
  auto pane = qzrInfoContentView::createWithFrame({0, 64, 472, 600});
  window->addSubview(pane);
  pane->setStockInfo_HsString(nullptr, std::string("1101001"));
  pane->setStockInfo_Request();
  const auto request = link.last("80");
  ASSERT_TRUE(request);
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !pane->infoWebView()->isLoading(); })) << "the cleared page never ended";
  ASSERT_TRUE(pane->isLoadingArticle());
  window->addSubview(std::make_shared<LateAnswer>(3, [&] { link.answer(*request, {{"Grid", "正文"}, {"Title", "标题"}}); }));

  auditSettleWebPages(60);
  EXPECT_FALSE(pane->isLoadingArticle()) << "the check came before the article was drawn";
  EXPECT_TRUE(pane->cover()->isHidden());
  sys::MainLoop::shared().drain();
  pane->removeFromSuperview();
}

}  // namespace
