// The start-up screen as the user sees it while balancing waits: the brand's launch image,
// and the wait indicator with the step's tip, on the phone and on the landscape tablet;
// written to QZR_UI_SAMPLE_DIR when it is set, to look at.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_wait_indicator.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "shell/qzr_init_report_market_menu.h"
#include "shell/qzr_init_view_controller.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace {

// A balancing port that takes connections and never answers, so the screen stays in its
// balancing step with the indicator up.
class SilentBalancingPort {
public:
  SilentBalancingPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~SilentBalancingPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentBalancingPort(const SilentBalancingPort&) = delete;
  SilentBalancingPort& operator=(const SilentBalancingPort&) = delete;
  int port() const { return port_; }

private:
  int fd_;
  int port_ = 0;
};

class InitScreenRenderTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
  }
  void TearDown() override {
    if (window) window->setRootViewController(nullptr);
    screen.reset();
    window.reset();
    QZRInitReportMarketMenu::freeShareInstance();
    qzrMoblieStockComm::freeAllCommInstance();
    qzrtest::settle();
    HomeTest::TearDown();
  }

  // Starts the screen in its balancing step and renders it once the launch image is shown.
  std::string render(const char* file) {
    auto config = QZRCSystermConfig::getShareClass();
    // The bundled picture only: no newer one is fetched from a server here.
    config->setQzriniturl("");
    config->setBJHOpen(1);
    config->setQzrJHPort(silent.port());
    QZRServerListDeal::getShareClass()->SetQzrJHServer("127.0.0.1");
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->makeKeyAndVisible();
    screen = QZRInitViewController::create();
    window->setRootViewController(screen);
    window->layoutNow();
    screen->OpenInit(true);
    EXPECT_TRUE(qzrtest::pumpUntil([&] {
      return screen->pInitView()->imageview()->image() && qzrUIProgressView::shared();
    }));
    window->layoutNow();
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    return ctx->pngBytes().value_or("");
  }

  SilentBalancingPort silent;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<QZRInitViewController> screen;
};

TEST_F(InitScreenRenderTest, PhoneShowsTheTallLaunchImageAndTheBalancingTip) {
  const std::string png = render("startup_phone.png");
  EXPECT_FALSE(png.empty());
  ASSERT_EQ(screen->nInitStep(), QZRInitViewController::kStepBalancing);
  auto* image = screen->pInitView()->imageview();
  EXPECT_EQ(image->frame(), gfx::Rect(0, 0, 320, 568));
  EXPECT_EQ(image->image()->size(), gfx::Size(320, 568)) << "Default-568h@2x.png";
  auto indicator = qzrUIProgressView::shared();
  ASSERT_TRUE(indicator);
  EXPECT_EQ(indicator->nsShowMsg(), "正在连接均衡服务器...\r\n点击取消");
  EXPECT_EQ(screen->title(), "qzr证券股份有限公司");
}

TEST_F(InitScreenRenderTest, LandscapeTabletShowsTheLandscapeImage) {
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  ui::Device::current().setOrientation(ui::InterfaceOrientation::LandscapeLeft);
  const std::string png = render("startup_tablet_landscape.png");
  EXPECT_FALSE(png.empty());
  auto* image = screen->pInitView()->imageview();
  EXPECT_EQ(screen->pInitView()->frame(), gfx::Rect(0, 0, 1024, 768));
  EXPECT_EQ(image->frame(), gfx::Rect(0, 0, 1024, 768));
  EXPECT_EQ(image->image()->size(), gfx::Size(1024, 768)) << "Default-Landscape.png";
  EXPECT_TRUE(qzrUIProgressView::shared());
}

}  // namespace
