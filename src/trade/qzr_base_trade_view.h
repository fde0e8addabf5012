// qzrBaseTradeView: the common base of every form view of trading, margin trading and fund
// trading. A page makes one, tells it the page id it serves and lays it out; the view then
// talks to the trading link on its own. The base sends no request; it gives every form the
// same request numbering and answer-taking rule, the log-out and return after a
// login-ending error, the row detail of query grids (over the grid, or as a page of its own
// through the hub), the tablet tool bar along its bottom edge, the trading-link listing
// while it is in a view tree, and empty hooks pages call without knowing the form.
// Orders, cancels and transfers go through SendMoneyRequest: one in flight at a time, with
// the busy state shown, and the customer told what became of each.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_new_reqno.h"
#include "controls/qzr_grid_data.h"
#include "framework/qzr_base_view.h"
#include "platform/sys/value.h"
#include "trade/qzr_money_request.h"
#include "trade/qzr_trade_link_listener.h"
#include "trade/qzr_trade_login_end.h"

class QZRUIReportGridView;
class qzrListDetailView;
class qzrNewMSParse;
class qzrUITradeToolBarView;
class qzrUIVCBaseView;

// What a figure shows while the outcome of an order, cancel or transfer that changes it is
// unknown.
inline constexpr const char* kQzrFigureNotKnown = "--";

// How the answer-taking rule judged an answer.
enum class qzrTradeAnswer {
  NotMine,     // its request number names another requester
  Outdated,    // an older request of this form
  LoginEnded,  // a login-ending error, on a numbered or a refresh-tick request: the login
               // has ended (by this answer, or by an earlier one)
  Failed,      // a negative error number (its message was shown)
  Unreadable,  // the answer of the money request awaited, with nothing to read: not taken,
               // the request stays in flight
  Take,        // the form's to use
};

class qzrBaseTradeView : public QZRUIBaseView,
                         public qzrSocketDataDelegate,
                         public QzrListenerKey,
                         public qzrMoneyRequestOwner {
public:
  using qzrSocketDataDelegate::OnCommNotify;
  using qzrSocketDataDelegate::OnRequestData;

  static constexpr double kTradeToolBarHeight = 32;
  static constexpr uint16_t kReqnoLimit = 65534;

  qzrBaseTradeView() = default;
  explicit qzrBaseTradeView(gfx::Rect frame) : QZRUIBaseView(frame) {}
  ~qzrBaseTradeView() override;
  std::string className() const override { return "qzrBaseTradeView"; }

  // ---- layout and theme
  // Lays itself out; on a tablet makes or moves the tool bar to (0, h - 32, w, 32) and
  // chooses its set for the page id again; the trade background, then reloadTheme.
  void setFrame(gfx::Rect frame) override;
  virtual void reloadTheme();
  void ShowTool(bool show);
  // Whether the tablet's trade tool bar is shown and offers OK (6801): a form's own OK row
  // would then repeat it.
  bool ToolBarConfirms() const;
  // When ToolBarConfirms, hides the form's own row of order buttons (`row`, the row's image
  // name in its page definition; "QZRXD" in most), so that the page shows one row of order
  // controls, the tool bar's. True when it hid it.
  bool HideOrderRowForToolBar(qzrUIVCBaseView& form, const std::string& row = "QZRXD") const;

  // ---- hooks pages call; empty here
  virtual void OnRequestData() {}
  virtual void OnRefresh() {}
  virtual void ClearData() {}
  virtual void setStockCode(const std::string& code) {}
  // The two-pane views of the tablet trade page: the form of the page id on the left, and
  // the right-hand list shown or hidden.
  virtual void SetLeftViewByPageType() {}
  virtual void ShowRightView(bool show) {}

  // ---- the trading link: joined while in a view tree
  void didMoveToSuperview() override;
  bool isTradeLinkListener() const { return membership_.joined(); }

  // ---- requests and answers
  // Advances the request counter (1 .. 65534, then 1) and answers the "Reqno" text of the
  // new number.
  std::string nextReqno() { return nextReqno(kReqnoLimit); }
  // The same with the limit a request names (65533, 65534 or 65535): a counter above it
  // starts again at 1.
  std::string nextReqno(uint16_t limit);
  // The "Reqno" text of a refresh-tick request (number 0).
  std::string refreshReqno() const;
  // nextReqno(limit) for a request of `action` whose answer the form still takes after later
  // requests of other actions took newer numbers, until its next request of that action: the
  // stock information asked again after an order's unknown outcome is shown even when the
  // customer's next order went out before it was answered.
  std::string nextReqnoKept(int action, uint16_t limit);
  // The rule every form applies to an answer before using it: its requester must be this
  // form, its number the current one (number 0, a refresh-tick request, always passes), the
  // kept one of its action (nextReqnoKept) or that of the form's order, cancel or transfer
  // awaiting its answer, and a numbered answer is taken once (a repeated one is outdated);
  // the money request's answer is not taken when it has nothing to read (Unreadable); a
  // login-ending error, numbered or not, goes to TakeLoginEnd; any
  // other negative error number of a numbered request is shown (OnAnswerFailed), one of a
  // refresh tick is not; neither is used. A late answer of an earlier money request whose
  // outcome was told unknown is taken too.
  qzrTradeAnswer TakeAnswer(qzrNewMSParse& answer);
  // YES when the answer carries a login-ending error number, whatever its request number:
  // the login of the page's kind is ended, once (qzrTradeEndLogin: the log-out, the return
  // and the reason told), and the form stops there; the answer of an order, cancel or
  // transfer that came after the login had ended shows its message as that request's
  // fate. Forms that judge errors themselves ask it, after AcceptAnswer, before they show a
  // failure.
  bool TakeLoginEnd(qzrNewMSParse& answer);
  // The same requester and number rule alone, for forms that judge errors themselves: YES
  // when the answer is this form's to use (number 0 only with refreshTicks).
  bool AcceptAnswer(qzrNewMSParse& answer, bool refreshTicks = false);
  // A failed answer: its message in a box, when it has one.
  virtual void OnAnswerFailed(qzrNewMSParse& answer);
  // YES for the login-ending error numbers -207001, -204009, -204007 and -204001.
  static bool IsExitError(int32_t errorNo);
  // Clears the login bit of the page's kind (credit pages 3920-3999 and 15000-15499 also
  // the credit token), logs every login record out and returns 0.8 s later (qzrTradeLogOut).
  void OnNeedLoginOut();
  void onReturn();
  // The page id the form trades under and returns to after its login ended: its own, or its
  // page's (the delegate's) for a form its page gives none.
  int64_t PageId() const;

  // ---- orders, cancels and transfers
  // Shows the box that confirms a request of the kind (type 3, the tag and texts given), which
  // holds this form until it is answered (qzrMoneyConfirm): the form hears the answer even
  // when its page closed meanwhile, and an OK after the login ended sends nothing.
  void ShowMoneyConfirm(qzrMoneyKind kind, const std::string& text, int32_t tag, const std::string& title,
                        const std::string& ok, const std::string& cancel);
  // YES when the login page `pageId` trades under has ended: the customer is told, in words
  // naming that login (qzrMoneyLoggedOutText), that the request of the kind was not sent, and
  // the client returns to the login (qzrTradeReturnSoon). NO, doing nothing, while it is on.
  bool RefuseAfterLoginEnd(qzrMoneyKind kind, int64_t pageId);
  // A send refused for a field left empty or a list with nothing chosen in `table`: the
  // form says so in the field's own words (its placeholder, "请选择股东账号"), else in
  // `fallback`, and sends nothing. Answers NO, for a check to return.
  bool RefuseMissing(const qzrUIVCBaseView* table, int64_t tag, const std::string& fallback);
  // An order's code and shareholder account (`accountRow`, -1 when none is chosen): YES with
  // both; else the code, then the account, is refused as missing (RefuseMissing: "请输入证券代码",
  // "请选择股东账号" without a placeholder) and NO.
  bool HasCodeAndAccount(const qzrUIVCBaseView* table, const std::string& code, int64_t codeTag, int64_t accountRow,
                         int64_t accountTag);
  // Sends a request that moves money or securities: Reqno (counter advanced within the
  // limit) is added and the action goes on the trading link, once. NO when nothing went
  // out: the login the page trades under has ended (RefuseAfterLoginEnd), one of the form's
  // requests is still in flight (the busy text is shown) or the link did not take it (the
  // kind's "not sent" text is shown; nothing is sent later). From the hand-off until its
  // answer, the time-out or the loss of the link the form is busy.
  bool SendMoneyRequest(qzrMoneyKind kind, const std::string& action, sys::Value fields,
                        uint16_t limit = kReqnoLimit);
  // YES while a request is in flight, after showing its busy text: a form asks before it
  // shows a confirmation.
  bool MoneyRequestBusy();
  bool isMoneyInFlight() const { return money_ && money_->inFlight(); }
  const std::shared_ptr<qzrMoneyRequest>& moneyRequest() const { return money_; }
  // The request's answer did not come: the form's figures show as not known
  // (ShowMoneyFiguresNotKnown), a request asked before (nextReqnoKept) is no longer taken, and
  // the kind's unknown text shows.
  void OnMoneyResultUnknown(qzrMoneyKind kind) override;
  // The figures the form shows that its order, cancel or transfer changes (the cash, the most
  // it can buy or sell, an amount or quantity it can repay or move) show kQzrFigureNotKnown,
  // as the request's outcome is unknown: the figures from before it may no longer hold. The
  // refresh once the link is open (OnMoneyLinkBack) brings the server's. Nothing here.
  virtual void ShowMoneyFiguresNotKnown() {}
  // kQzrFigureNotKnown on the form's controls by tag: a button's title, a label's or a text
  // field's text (without a change notification).
  static void ShowNotKnown(qzrUIVCBaseView* form, std::initializer_list<int64_t> tags);
  // The link is open again after an unknown outcome: OnRefresh; lists query again.
  void OnMoneyLinkBack(qzrMoneyKind kind) override;
  bool HearsMoneyAnswers() const override { return membership_.joined(); }
  void OnMoneyStateChanged() override;

  // ---- tool-bar buttons
  // 6807 is first offered to an open row detail; answers NO for every button (the page
  // then handles it).
  bool OnToolbarMenuClick(ui::View* sender) override;

  // ---- row detail
  bool OnDetail(QZRUIReportGridView* grid, const std::vector<QZRGridDataTitlePtr>& titles);
  bool OnDetail(QZRUIReportGridView* grid, const std::vector<QZRGridDataTitlePtr>& titles,
                const std::optional<sys::Value>& dictIndex);
  void OnGridNextStock(QZRUIReportGridView* grid, const std::vector<QZRGridDataTitlePtr>& titles);
  void OnGridPreStock(QZRUIReportGridView* grid, const std::vector<QZRGridDataTitlePtr>& titles);
  // Row nIndex of the grid's rows cut to its nMaxColNum when that limits it; nothing
  // without scrolling-column rows or for an index outside the rows.
  std::optional<QZRGridRow> GetContent(const QZRUIReportGridView* grid, int64_t nIndex) const;
  // The page's own tool bar again (the row detail calls it when it closes).
  void setToolBarBtn();
  // The row detail open over the grid, or nullptr.
  qzrListDetailView* detailView();

  // ---- accessors
  std::shared_ptr<sys::Object> delegate() const { return pDelegate(); }
  void setDelegate(std::weak_ptr<sys::Object> d) { setPDelegate(std::move(d)); }
  const std::shared_ptr<qzrUITradeToolBarView>& pTradeToolBar() const { return pTradeToolBar_; }
  void setPTradeToolBar(std::shared_ptr<qzrUITradeToolBarView> bar) { pTradeToolBar_ = std::move(bar); }
  const std::vector<std::shared_ptr<ui::View>>& ayToolBtn() const { return ayToolBtn_; }
  void setAyToolBtn(std::vector<std::shared_ptr<ui::View>> v) { ayToolBtn_ = std::move(v); }
  int32_t nRZRQHZStock() const { return nRZRQHZStock_; }
  void setNRZRQHZStock(int32_t v) { nRZRQHZStock_ = v; }
  bool bDetailNew() const { return bDetailNew_; }
  void setBDetailNew(bool v) { bDetailNew_ = v; }
  bool bRequest() const { return bRequest_; }
  void setBRequest(bool v) { bRequest_ = v; }
  std::shared_ptr<QZRUIReportGridView> detailGrid() const;

private:
  bool openDetailPage(const QZRUIReportGridView& grid, const std::vector<QZRGridDataTitlePtr>& titles,
                      const std::optional<sys::Value>& dictIndex);
  std::vector<std::string> detailToolBarEntries();
  qzrTradeAnswer judgeAnswer(qzrNewMSParse& answer, bool refreshTicks);
  void showBusy(bool show);

  std::shared_ptr<qzrUITradeToolBarView> pTradeToolBar_;
  std::vector<std::shared_ptr<ui::View>> ayToolBtn_;
  int32_t nRZRQHZStock_ = 0;
  bool bDetailNew_ = false;
  bool bRequest_ = false;
  // The grid of the row detail, remembered when it opens; not retained.
  std::weak_ptr<ui::View> detailGrid_;
  qzrTradeLinkMembership membership_;
  // The order, cancel or transfer sent last, while it is watched.
  std::shared_ptr<qzrMoneyRequest> money_;
  // Earlier ones whose outcome was told unknown: their late answers are still taken.
  std::vector<std::shared_ptr<qzrMoneyRequest>> earlierMoney_;
  // The action and number of the numbered answer taken last: its repeat is not taken again.
  std::optional<std::pair<int, int32_t>> lastTaken_;
  // The action and number of the money request's answer taken last.
  std::optional<std::pair<int, int32_t>> lastMoneyTaken_;
  // The action and number of the request numbered by nextReqnoKept last.
  std::optional<std::pair<int, int32_t>> kept_;
};
