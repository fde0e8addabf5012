// The K-line pane as a quote view: its defaults from both halves, its clear, its hidden
// state, and that it stays off the quote link and goes away with its superview.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chart_views/qzr_tech_obj.h"
#include "charts/qzr_tech_indicator_table.h"
#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/device.h"
#include "platform/ui/view.h"
#include "support/home_fixture.h"

namespace {

// Hands out a reference to its own vector, so the object has to stay alive while a pane reads the
// bars.
class PaneBars : public qzrTechObjDelegate {
public:
  std::vector<qzrTechValue> bars;
  const std::vector<qzrTechValue>& qzrTechObjAyValue(const qzrTechPane&) override { return bars; }
};

class TechObjView : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::Device::reset();
    // The settings are shared between tests, so they are reset both here and in TearDown; an
    // indicator setting changed in one test would otherwise reach the next.
    qzrTechSetting::resetForTests();
    owner = std::make_shared<PaneBars>();
    for (int i = 0; i < 40; ++i) {
      qzrTechValue v;
      v.nVolume = 1;
      // The numbers only look like dates: they run on to 20260140. What matters is that they rise
      // from bar to bar, as the prices do, by 1 each time.
      v.ulTime = 20260101 + i;
      v.nOpenPrice = 1000 + i;
      v.nHighPrice = 1100 + i;
      v.nLowPrice = 900 + i;
      v.nClosePrice = 1050 + i;
      v.ulTotal_h = 100.0 * (i + 1);
      owner->bars.push_back(v);
    }
  }
  void TearDown() override {
    qzrTechSetting::resetForTests();
    HomeTest::TearDown();
  }

  gfx::ScopedFontMetrics metrics_{std::make_shared<gfx::FixedMetrics>()};
  std::shared_ptr<PaneBars> owner;
};

TEST_F(TechObjView, StartsWithTheQuoteViewAndPaneDefaults) {
  auto pane = std::make_shared<qzrTechObj>(gfx::Rect(0, 0, 320, 200));
  EXPECT_EQ(pane->className(), "qzrTechObj");
  EXPECT_TRUE(pane->bRequest());
  EXPECT_EQ(pane->nqzrHqReq(), 0);
  EXPECT_EQ(pane->KLineZhibiao(), kTechKLine);
  // The largest 32-bit signed integer. MinValue starts there too, so any real price is lower.
  EXPECT_EQ(pane->KLineCount(), 2147483647);
  EXPECT_EQ(pane->KLineAxisStyle(), 3);
  EXPECT_EQ(pane->MinValue(), 2147483647);
  EXPECT_FALSE(pane->isHidden());

  // Both values are first moved away from their defaults, one from the quote view half and one
  // from the pane half, so that initdata is seen to restore both.
  pane->setNqzrHqReq(7);
  pane->setKLineAxisStyle(2);
  pane->initdata();
  EXPECT_EQ(pane->nqzrHqReq(), 0);
  EXPECT_EQ(pane->KLineAxisStyle(), 3);
}

TEST_F(TechObjView, ClearForgetsLinesRangeAndScale) {
  auto pane = std::make_shared<qzrTechObj>(gfx::Rect(0, 0, 320, 200));
  pane->setTechView(owner);
  pane->setKLineZhibiao(kTechMACD);
  pane->setDiv(2, 2);
  pane->setKLineCellWidth(4);
  ASSERT_TRUE(pane->setDrawcursor(false, {}, 0, 0, 40));
  // Without computed lines the checks after the clear would pass on a pane that had never held
  // anything.
  ASSERT_FALSE(pane->ayParamsValue().empty());

  pane->onClearData();
  EXPECT_TRUE(pane->ayParamsValue().empty());
  EXPECT_EQ(pane->MaxValue(), 0);
  EXPECT_EQ(pane->MinValue(), 2147483647);
  EXPECT_EQ(pane->lDiv(), 1);
  EXPECT_EQ(pane->lDecimal(), 0);
}

TEST_F(TechObjView, AHiddenPaneTakesNoParameterTouch) {
  auto pane = std::make_shared<qzrTechObj>(gfx::Rect(0, 0, 320, 200));
  pane->setYAxisWidth(30);
  // The background is drawn before the parameter rectangle is read, and the point is taken from
  // that rectangle. It must hit while the pane is visible, so the later miss can come only from
  // hiding.
  ASSERT_TRUE(pane->drawBackGround(gfx::Rect(0, 0, 320, 200), 1.0));
  const gfx::Rect param = pane->KLineParamRect();
  const gfx::Point inside{param.origin.x + 5, param.origin.y + 2};
  EXPECT_TRUE(pane->ParamRectContainsPoint(inside));
  pane->setHidden(true);
  EXPECT_FALSE(pane->ParamRectContainsPoint(inside));
}

TEST_F(TechObjView, NeverJoinsTheQuoteLinkAndGoesWithItsSuperview) {
  auto comm = qzrMoblieStockComm::getSharehqInstance();
  // The link is a shared instance that may already have listeners, so the count is compared with
  // this starting value and not with zero.
  const std::size_t before = comm->listenerCount();
  auto host = std::make_shared<ui::View>(gfx::Rect(0, 0, 320, 400));
  std::weak_ptr<qzrTechObj> weak;
  {
    auto pane = std::make_shared<qzrTechObj>(gfx::Rect(0, 0, 320, 200));
    pane->setTechView(owner);
    host->addSubview(pane);
    // After this block the host holds the pane and the test has only a weak reference. If removal
    // from the superview leaves it expired, neither the owner nor the pane itself was keeping it
    // alive.
    weak = pane;
  }
  EXPECT_EQ(comm->listenerCount(), before);
  ASSERT_FALSE(weak.expired());
  weak.lock()->removeFromSuperview();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
