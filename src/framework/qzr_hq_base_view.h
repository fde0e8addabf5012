// qzrHqBaseView: the base of every quote view. It holds the stock shown, numbers its
// requests, joins and leaves the quote link's listener list (so it gets answers and refresh
// ticks), turns refresh ticks into its request hook, and talks to its owner through one
// delegate protocol. What a view requests and how it draws are its own.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_new_reqno.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/view.h"

class qzrHqBaseView;
class qzrNewMSParse;

// The owner of a quote view; every operation is optional (the defaults do nothing).
class qzrHqBaseViewDelegate {
public:
  virtual ~qzrHqBaseViewDelegate() = default;
  virtual void UpdateData(qzrHqBaseView& view) {}
  virtual void qzrhqViewNeedsDisplay(qzrHqBaseView& view) {}
  virtual void qzrhqView_setStockCode(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock) {}
  virtual void qzrhqView_AddOrDelStockCode(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock) {}
  virtual void qzrhqView_RequestHisTrend(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock,
                                         const std::string& nsHisDate) {}
  // The neighbouring trading day of a past-day chart; nothing when not answered.
  virtual std::optional<std::string> GetHisDate(qzrHqBaseView& view, uint16_t direction) { return std::nullopt; }
  virtual void qzrUIHisTrendChanged(uint16_t direction) {}
  virtual void qzrhqView_MaxCount(qzrHqBaseView& view, int32_t count, int32_t leftWidth) {}
  virtual void ShowZJLXCurLine(bool show, gfx::Point point) {}
  virtual void MoveZJLXCurLine(gfx::Point point) {}
  virtual void ShowFenshiCurLine(bool show, gfx::Point point) {}
  virtual void MoveFenshiCurLine(gfx::Point point) {}
  virtual void showHorizenView(qzrHqBaseView& view) {}
  virtual void selectedSeg(int64_t index) {}
  virtual void upDateUserStockTitleContent(bool flag) {}
  virtual void qzrQuickBuySell(qzrHqBaseView& view, int32_t kind) {}
  virtual void qzrStopRequest(bool stop) {}
  virtual void qzrDetailHeader_OnTapClicked(qzrHqBaseView& view, bool flag) {}
  virtual void qzrHqView_clickAction(qzrHqBaseView& view, int64_t action) {}
  // A swipe on the view (left or right).
  virtual void qzrOnSwipe(ui::GestureRecognizer& recognizer, qzrHqBaseView& view) {}
  // Flip between the price information and the bid/ask ladder (a tap on the ladder). Nothing
  // = not implemented: the caller does nothing else then.
  virtual std::optional<bool> OnSwitch() { return std::nullopt; }
};

class qzrHqBaseView : public ui::View,
                      public qzrSocketDataDelegate,
                      public ui::GestureRecognizerDelegate,
                      public QzrListenerKey {
public:
  using qzrSocketDataDelegate::OnCommNotify;

  qzrHqBaseView();
  explicit qzrHqBaseView(gfx::Rect frame);
  ~qzrHqBaseView() override;
  std::string className() const override { return "qzrHqBaseView"; }

  // True when a sideways drag on the view moves its own content (a K-line chart paging its
  // bars): a pager holding the view leaves such a drag to it.
  virtual bool dragsItsOwnContent() const { return false; }

  // Counter 0, background style "0", wants data, the theme's background.
  void initdata();

  // YES joins the shared quote link's listeners, NO leaves them. Views with embedded quote
  // views pass it on.
  virtual void onSetViewRequest(bool request);
  // Leaves the listener list first.
  void removeFromSuperview() override;

  // A refresh tick: onRequestData(NO); always answers 1.
  std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam) override;
  bool wantsRefreshTicks() const override { return true; }
  // An answer on the quote link: not taken here (0); quote views take their own.
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;

  // A stock with a code becomes the current one; a non-zero flag clears and requests. Quote
  // views with their own rules (the K-line chart's fund panes) override it.
  virtual void setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request);
  // A stock made from the code (name empty, type 0); nothing for no or an empty code.
  virtual void setStockCode(std::optional<std::string_view> code, int32_t request);
  std::shared_ptr<qzrStockInfo> GetCurrentStock() const { return pStockInfo_; }

  // Hooks of each quote view: drop its data; send its request (YES new stock, NO refresh).
  virtual void onClearData() {}
  virtual void onRequestData(bool newStock) {}

  // The counter for the next request: counter + 1, running 1 .. 65534 and then 1 again.
  uint16_t nextRequestNo();
  // The "Reqno" text of the current request number.
  std::string currentReqno() const;
  // Whether an answer is this view's: its request number names this view and its current
  // counter, and its action is the one asked for.
  bool IsMyAnswer(qzrNewMSParse& answer, std::string_view action) const;

  // YES adds a left and a right swipe recogniser (once); their action is SwipeLeftOrRight.
  void setBAddSwipe(bool add);
  bool bAddSwipe() const { return bAddSwipe_; }
  // A swipe: the owner's qzrOnSwipe; views with their own answer to a swipe override it.
  virtual void SwipeLeftOrRight(ui::GestureRecognizer& recognizer);
  virtual bool OnToolbarMenuClick(ui::View* sender) { return false; }

  uint16_t nqzrHqReq() const { return nqzrHqReq_; }
  void setNqzrHqReq(uint16_t v) { nqzrHqReq_ = v; }
  bool bRequest() const { return bRequest_; }
  void setBRequest(bool v) { bRequest_ = v; }
  std::shared_ptr<qzrHqBaseViewDelegate> qzrdelegate() const { return qzrdelegate_.lock(); }
  void setQzrdelegate(std::weak_ptr<qzrHqBaseViewDelegate> d) { qzrdelegate_ = std::move(d); }
  const std::shared_ptr<qzrStockInfo>& pStockInfo() const { return pStockInfo_; }
  // Views that manage embedded views for the stock extend it.
  virtual void setPStockInfo(std::shared_ptr<qzrStockInfo> s) { pStockInfo_ = std::move(s); }
  const std::string& nsBackColor() const { return nsBackColor_; }
  void setNsBackColor(std::string v) { nsBackColor_ = std::move(v); }
  const std::shared_ptr<ui::SwipeGestureRecognizer>& swipeLeft() const { return swipeLeft_; }
  void setSwipeLeft(std::shared_ptr<ui::SwipeGestureRecognizer> g) { swipeLeft_ = std::move(g); }
  const std::shared_ptr<ui::SwipeGestureRecognizer>& swipeRight() const { return swipeRight_; }
  void setSwipeRight(std::shared_ptr<ui::SwipeGestureRecognizer> g) { swipeRight_ = std::move(g); }

private:
  std::shared_ptr<qzrSocketDataDelegate> selfAsListener();

  uint16_t nqzrHqReq_ = 0;
  bool bRequest_ = true;
  std::weak_ptr<qzrHqBaseViewDelegate> qzrdelegate_;
  std::shared_ptr<qzrStockInfo> pStockInfo_;
  std::string nsBackColor_ = "0";
  bool bAddSwipe_ = false;
  std::shared_ptr<ui::SwipeGestureRecognizer> swipeLeft_;
  std::shared_ptr<ui::SwipeGestureRecognizer> swipeRight_;
};
