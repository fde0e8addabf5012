/*
 * Drives start-up as a chain of steps: optional balancing, making the server links, asking for the
 * market menu, and the hand-over to the app. nInitStep_ says where the chain stands and
 * nStepCount_ counts the tries of the current step. Time-outs, user cancels and failed server
 * links meet in OnTimeOutAction, which calls the current step's method again; that method tries
 * once more or moves on. Answers and notices come in through the two OnCommNotify overloads and
 * OnFinishAction. Once the finished step is set, late notices are dropped.
 */
#include "shell/qzr_init_view_controller.h"

#include <string_view>

#include "comm/comm_log.h"
#include "comm/qzr_jh_balance.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_status_bar.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_view_controller.h"
#include "platform/gfx/color.h"
#include "platform/sys/format.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/timer.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/view.h"
#include "quotes/qzr_user_stock.h"
#include "shell/qzr_init_report_market_menu.h"
#include "shell/qzr_update.h"

namespace {

constexpr std::string_view kInitConnectFailPrefix = "QZRSysOnConnectFail";

// The legacy own-stock import runs once per process, with the first start-up screen.
bool& legacyStocksImported() {
  static sys::SharedState<bool> imported("QZRInitViewController.legacyStocks");
  return imported.get();
}

// The quote link, made by the connections step, while it is not open yet (its news of
// connecting may still be on its way to the main loop).
std::shared_ptr<qzrMoblieStockComm> connectingQuoteLink() {
  auto comm = qzrMoblieStockComm::gethqInstance();
  auto link = comm ? comm->dataSocket() : nullptr;
  // The reconnecting bit can be set beside the link's state, so it is masked out before comparing.
  // Null also comes back when there is no link at all, and doRequestMarket then sends its request
  // at once.
  if (!link || (link->sessionflag() & ~kQzrLinkReconnecting) == kQzrLinkOpen) return nullptr;
  return comm;
}

// Whether one of the server links (trade, quotes, information) is open, and whether one has
// failed to connect. A link that fails reconnects by itself and reports its failure only
// after its next address failed too: its state is read as well as its failure notices.
struct ServerLinksState {
  bool open = false;
  bool failed = false;
};
ServerLinksState serverLinksState() {
  ServerLinksState state;
  // Both flags can end up true, when one link is open and another has failed; OnFinish then lets
  // the open one decide.
  for (auto comm : {qzrMoblieStockComm::getInstance(), qzrMoblieStockComm::gethqInstance(),
                    qzrMoblieStockComm::getzxInstance()}) {
    auto link = comm ? comm->dataSocket() : nullptr;
    if (!link) continue;
    const uint32_t flag = link->sessionflag() & ~kQzrLinkReconnecting;
    state.open = state.open || flag == kQzrLinkOpen;
    state.failed = state.failed || flag == kQzrLinkFailed;
  }
  return state;
}

void initStepLog(int bit, const char* format, int32_t step, int32_t count) {
  if (qzrCommLogOn(bit)) qzrCommLog(bit, sys::sprintf(format, step, count));
}

}  // namespace

std::shared_ptr<QZRInitViewController> QZRInitViewController::create() {
  auto screen = std::make_shared<QZRInitViewController>();
  // init calls shared_from_this, which works only once a shared_ptr owns the object, so it cannot
  // run from the constructor.
  screen->init();
  return screen;
}

QZRInitViewController::QZRInitViewController() = default;

QZRInitViewController::~QZRInitViewController() {
  finishObserver_.reset();
  if (bWaitQuoteLink_) {
    if (auto quotes = qzrMoblieStockComm::gethqInstance()) quotes->removeObj(this);
  }
  if (sendTimer_) sendTimer_->cancel();
  if (auto comm = qzrMoblieStockComm::getjhInstance()) comm->removeObj(this);
  qzrMoblieStockComm::freeSharejhInstance();
}

void QZRInitViewController::init() {
  nInitStep_ = kStepInit;
  nStepCount_ = 0;
  nsUpdateURL_.clear();
  QZRAppObj::getShareInstance();
  std::weak_ptr<QZRInitViewController> weak = std::static_pointer_cast<QZRInitViewController>(shared_from_this());
  finishObserver_ =
      sys::NotificationCenter::shared().addObserver(kQzrOnInitFinish, [weak](const sys::Notification& notification) {
        if (auto self = weak.lock()) self->OnFinishAction(notification);
      });
}

bool QZRInitViewController::balancingOn() {
  auto config = QZRCSystermConfig::existingShareClass();
  return config && config->bJHOpen() != 0;
}

void QZRInitViewController::setStep(int32_t step) {
  nInitStep_ = step;
  // The observer gets the tip of this moment. A step that sets its own tip does so afterwards, so
  // the observer first hears the new step with the old tip and then, from setTip, with the new
  // one.
  if (stepObserver_) stepObserver_(nInitStep_, pInitView_ ? pInitView_->tipinfo() : std::string());
}

void QZRInitViewController::setTip(const std::string& tip) {
  if (!pInitView_) return;
  pInitView_->setTipText(tip);
  if (stepObserver_) stepObserver_(nInitStep_, pInitView_->tipinfo());
}

void QZRInitViewController::startStepTimer(double seconds) {
  if (pInitView_) pInitView_->setupInitTimerWithTimeout(seconds);
}

void QZRInitViewController::stopStepTimer() {
  if (pInitView_) pInitView_->endInitTimer();
}

// ---- the steps ------------------------------------------------------------------------

void QZRInitViewController::OpenInit(bool open) {
  // The splash view carries the step timer: the screen's view is loaded before any step.
  view();
  if (open && balancingOn()) {
    OnJhInit();
  } else {
    OnJHFinish();
  }
}

void QZRInitViewController::OnJhInit() {
  // A new run forgets earlier tries; an old count could already be past the end of the address
  // list, and balancing would be skipped.
  nStepCount_ = 0;
  if (balancingOn()) {
    OnGetQzrJHAction();
  } else {
    OnJHFinish();
  }
}

void QZRInitViewController::OnGetQzrJHAction() {
  // From the connections step on, balancing is not taken up again; the call goes to the method of
  // the current step instead.
  if (nInitStep_ >= kStepConnections) {
    OnTimeOutAction();
    return;
  }
  setStep(kStepBalancing);
  ++nStepCount_;
  auto list = QZRServerListDeal::getShareClass();
  // Each call is one try, and there are as many tries as addresses. With 2 addresses the first
  // call has count 1 and uses the current address, the second has count 2 and asks for the next
  // one, and the third finds 3 > 2 and ends balancing. An empty list ends it on the first call.
  if (!list || list->ayJHAddList().empty() || static_cast<std::size_t>(nStepCount_) > list->ayJHAddList().size()) {
    OnJHFinish();
    return;
  }
  if (auto config = QZRCSystermConfig::existingShareClass()) list->setNJHPort(config->qzrJHPort());
  if (nStepCount_ > 1) list->GetNextAddress(QZRServerListDeal::kBalancing, false);
  setTip(kTipBalancing);
  startStepTimer(kBalancingWait);
  initStepLog(4, "发送均衡 %d==%d", nInitStep_, nStepCount_);
  // Every try starts with a new link object. This screen is added as a listener before the link is
  // initialised, so that nothing it reports from then on is missed.
  qzrMoblieStockComm::freeSharejhInstance();
  auto comm = qzrMoblieStockComm::getSharejhInstance();
  comm->addObj(std::static_pointer_cast<QZRInitViewController>(shared_from_this()));
  comm->onInitGCDDataSocket();
}

void QZRInitViewController::SendJHActionWithTime(double seconds) {
  // Ending the running timer first means that a repeated failure notice replaces the resend timer
  // instead of adding a second one. A negative time only stops it.
  endsendTimer();
  if (seconds < 0) return;
  OnGetQzrJHAction();
  std::weak_ptr<QZRInitViewController> weak = std::static_pointer_cast<QZRInitViewController>(shared_from_this());
  // Ticks run on the main loop: an attempt touches the splash view and the link objects.
  sendTimer_ = sys::Timer::create(nullptr, seconds, true, [weak] {
    if (auto self = weak.lock()) self->OnGetQzrJHAction();
  });
  sendTimer_->start();
}

void QZRInitViewController::endsendTimer() {
  if (!sendTimer_) return;
  sendTimer_->cancel();
  sendTimer_.reset();
}

void QZRInitViewController::OnJHFinish() {
  // From the market-menu step on, InitConnData has already run and must not run again, so the call
  // is treated as a time-out of the current step.
  if (nInitStep_ >= kStepMarketMenu) {
    OnTimeOutAction();
    return;
  }
  endsendTimer();
  if (balancingOn()) {
    if (auto comm = qzrMoblieStockComm::getjhInstance()) comm->removeObj(this);
  }
  setStep(kStepConnections);
  setTip(kTipConnecting);
  initStepLog(8, "均衡结束 %d==%d", nInitStep_, nStepCount_);
  QZRAppObj::InitConnData();
  // doRequestMarket counts its own tries from here. Left at 1 by a single balancing try, the count
  // would become 2 there and the menu would never be asked for.
  nStepCount_ = 0;
  setStep(kStepMarketMenu);
  doRequestMarket();
}

bool QZRInitViewController::doRequestMarket() {
  // Returns true while the menu answer is being waited for, and false when the chain has already
  // moved on.
  if (nInitStep_ >= kStepHomePage) {
    OnTimeOutAction();
    return false;
  }
  setStep(kStepMarketMenu);
  ++nStepCount_;
  // Only the first call asks for the menu. A time-out calls this again, the count becomes 2, and
  // start-up goes on without the menu. The same happens on the first call when no menu object
  // exists, since none is made here.
  if (nStepCount_ < 2) {
    setTip(kTipMarketMenu);
    if (QZRInitReportMarketMenu::existingShareInstance()) {
      initStepLog(8, "初始化排名列表 %d==%d", nInitStep_, nStepCount_);
      startStepTimer(kMarketMenuWait);
      // A request made while the new quote link connects would be dropped: it is sent when
      // the link opens, within the same wait.
      if (auto quotes = connectingQuoteLink()) {
        quotes->addObj(std::static_pointer_cast<QZRInitViewController>(shared_from_this()));
        bWaitQuoteLink_ = true;
      } else {
        QZRInitReportMarketMenu::existingShareInstance()->RequestReportMarketMenu();
      }
      return true;
    }
  }
  // The wait is given up before the step changes, so a quote link that opens later no longer
  // triggers the menu request.
  stopWaitingForQuoteLink();
  setStep(kStepHomePage);
  nStepCount_ = 0;
  doDownloadHomePage();
  return false;
}

// This method and the next two send nothing: each moves the step on and calls the next, so one
// call runs through to OnFinish before it returns. They are separate because OnFinishAction and
// OnTimeOutAction enter the chain at different points.
bool QZRInitViewController::doDownloadHomePage() {
  setStep(kStepInfoUrl);
  nStepCount_ = 0;
  doRequestUrl();
  return false;
}

bool QZRInitViewController::doRequestUrl() {
  setStep(kStepUniqueId);
  nStepCount_ = 0;
  doRequeUniqueId();
  return false;
}

bool QZRInitViewController::doRequeUniqueId() {
  setStep(kStepFinishing);
  OnFinish();
  return false;
}

void QZRInitViewController::stopWaitingForQuoteLink() {
  // Does nothing unless a wait is on, so callers need not check first.
  if (!bWaitQuoteLink_) return;
  bWaitQuoteLink_ = false;
  if (auto quotes = qzrMoblieStockComm::gethqInstance()) quotes->removeObj(this);
}

std::optional<uint64_t> QZRInitViewController::OnCommNotify(int64_t eventType, const qzrMessageEvent*) {
  if (eventType != kQzrEventOpen || !bWaitQuoteLink_) return 0;
  // The quote link opened during the market-menu wait: the request goes out now. The
  // listener is taken off after this call (the list is being walked).
  std::weak_ptr<QZRInitViewController> weak = std::static_pointer_cast<QZRInitViewController>(shared_from_this());
  sys::MainLoop::shared().post([weak] {
    auto self = weak.lock();
    // The step may have timed out between the post and this call. In that case the flag is already
    // cleared, or the step is no longer the market menu, and nothing is sent.
    if (!self || !self->bWaitQuoteLink_) return;
    self->stopWaitingForQuoteLink();
    if (self->nInitStep_ != kStepMarketMenu) return;
    if (auto requests = QZRInitReportMarketMenu::existingShareInstance()) requests->RequestReportMarketMenu();
  });
  return 0;
}

void QZRInitViewController::OnFinish() {
  stopWaitingForQuoteLink();
  endsendTimer();
  // Several paths lead here, some of them late, but the notification and the hand-over below must
  // happen only once.
  if (nInitStep_ == kStepFinished) return;
  nInitStep_ = kStepFinishing;
  stopStepTimer();
  nStepCount_ = 0;
  // Set before the notification and the hand-over, so that a notice or a repeated OnFinish coming
  // out of them finds start-up already finished.
  setStep(kStepFinished);
  initStepLog(8, "均衡和初始化结束 %d==%d", nInitStep_, nStepCount_);
  // Start-up goes on without servers, as it always did; the user is told that none answered
  // instead of being left with the last tip.
  const ServerLinksState links = serverLinksState();
  // Having no open link is not enough, because the links may still be connecting: a failure must
  // also have been noticed earlier or be visible now. If the quote link failed but the trade link
  // is open, no message appears.
  if (!links.open && (bLinkFailed_ || links.failed)) {
    bNoServer_ = true;
    setTip(kTipNoServer);
    qzrStatusBar::qzrShowMessageInStatus(kTipNoServer);
  }
  sys::NotificationCenter::shared().post(kQzrOnSendDeviceToken, sys::Param(std::string("FinishInit")));
  QZRAppObj::getShareInstance()->qzrAppObjCallAppViewControl();
}

void QZRInitViewController::OnFinishAction(const sys::Notification& notification) {
  // Start-up has finished: a late notice (a market menu answered after its wait, a late
  // information URL) must not run the last steps and the hand-over a second time.
  if (nInitStep_ == kStepFinished) return;
  const std::string& text = notification.object.asText();
  // The text says what has ended, and the branch goes on with what follows it. The step timer
  // needs no stopping here, because each of these branches runs through to OnFinish, which stops
  // it.
  if (text == "QZROnInitReportMarketInfo") {
    nStepCount_ = 0;
    doDownloadHomePage();
  } else if (text == "QZROnInitDownloadHomePage") {
    nStepCount_ = 0;
    doRequestUrl();
  } else if (text == "QZROnInitRequestUrl") {
    nStepCount_ = 0;
    doRequeUniqueId();
  } else if (text == "QZROnInitReqUniqueId") {
    nStepCount_ = 0;
    OnFinish();
  } else if (text == "QZROnInitStockCode") {
    OnFinish();
  } else if (text.starts_with(kInitConnectFailPrefix)) {
    // The link type follows the underscore as a number: "QZRSysOnConnectFail_4" gives 4. Without
    // an underscore it is 0, which has no balancing bit and so counts as a failed server link.
    const std::size_t underscore = text.find('_');
    const int32_t linkType =
        underscore == std::string::npos ? 0 : sys::intValue(std::string_view(text).substr(underscore + 1));
    // Remembered for OnFinish, because by then the link may be connecting again and its state
    // would no longer show the failure.
    if (!(linkType & QZRServerListDeal::kBalancing)) bLinkFailed_ = true;
    if (linkType & QZRServerListDeal::kBalancing) {
      // A balancing failure matters only while balancing runs: the next try is made at once, and
      // further ones follow at the resend interval.
      if (nInitStep_ == kStepBalancing) SendJHActionWithTime(kBalancingResend);
    } else if (nInitStep_ >= kStepMarketMenu && nInitStep_ <= kStepUniqueId) {
      OnTimeOutAction();
    }
  }
}

void QZRInitViewController::OnTimeOutAction() {
  stopStepTimer();
  initStepLog(8, "初始化超时处理 %d==%d", nInitStep_, nStepCount_);
  // Methods that are called too late also end up here. This does not loop, because the switch
  // picks by the current step and the method it picks accepts that step.
  switch (nInitStep_) {
    case kStepInit: OnInit(); break;
    case kStepBalancing: OnGetQzrJHAction(); break;
    case kStepConnections: OnJHFinish(); break;
    case kStepMarketMenu: doRequestMarket(); break;
    case kStepHomePage: doDownloadHomePage(); break;
    case kStepInfoUrl: doRequestUrl(); break;
    case kStepUniqueId: doRequeUniqueId(); break;
    default:
      if (nInitStep_ >= kStepFinishing) OnFinish();
      break;
  }
}

void QZRInitViewController::OnInit() { setTip(kTipInit); }

void QZRInitViewController::qzrInitViewTimeOut(qzrInitView& view) {
  if (&view == pInitView_.get()) OnTimeOutAction();
}

std::optional<uint64_t> QZRInitViewController::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // An answer that arrives after balancing was given up is ignored; applying it would change the
  // server set-up under links that are already being made.
  if (nInitStep_ > kStepBalancing || !answer) return 0;
  const QzrBalancingOutcome outcome = qzrApplyBalancingAnswer(*answer);
  switch (outcome.kind) {
    case QzrBalancingOutcome::Kind::Other:
      return 1;
    case QzrBalancingOutcome::Kind::Refused:
      stopStepTimer();
      OnJHFinish();
      return 0;
    case QzrBalancingOutcome::Kind::Finished:
      OnJHFinish();
      return 1;
    case QzrBalancingOutcome::Kind::Applied: {
      // An answer without an update address leaves the one received earlier in place, and that one
      // is then passed on to the update object.
      if (!outcome.updateAddr.empty()) nsUpdateURL_ = outcome.updateAddr;
      auto update = qzrUpdate::getShareInstance();
      update->setNUpdateSin(outcome.updateSign);
      update->setNsTips(outcome.tip);
      update->setNsUpdateURL(nsUpdateURL_);
      // The update details are stored before this call, because it can run the whole rest of
      // start-up, hand-over included, before it returns.
      OnJHFinish();
      return 1;
    }
  }
  return 1;
}

// ---- the update prompt ------------------------------------------------------------------

void QZRInitViewController::answerUpdatePrompt(long tag, long index) {
  if (tag != kUpdateOptionalTag && tag != kUpdateForcedTag) return;
  if (index == 0) {
    if (nsUpdateURL_.empty() || !qzrUpdate::isOpenableUpdateURL(nsUpdateURL_)) return;
    ui::Application::shared().openURL(nsUpdateURL_);
    endProcess();
  } else if (index == 1 && tag == kUpdateOptionalTag) {
    OnJHFinish();
  }
}

void QZRInitViewController::endProcess() { ui::Application::shared().terminate(); }

void QZRInitViewController::QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) {
  answerUpdatePrompt(box.tag(), static_cast<long>(index));
}

void QZRInitViewController::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  if (alert.tag() == kUpdateOptionalTag || alert.tag() == kUpdateForcedTag) {
    answerUpdatePrompt(alert.tag(), index);
    return;
  }
  // For any other alert, button 0 begins again with balancing or the connections. If start-up is
  // already further on, the guards in those methods pass the call to the current step.
  if (index != 0) return;
  if (balancingOn()) {
    OnJhInit();
  } else {
    OnJHFinish();
  }
}

// ---- view life cycle --------------------------------------------------------------------

void QZRInitViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  if (!legacyStocksImported()) {
    // Marked before the import runs, so a screen loaded later in this process does not import
    // again.
    legacyStocksImported() = true;
    qzrUserStock::readOldVersionUserStock();
  }
  auto config = QZRCSystermConfig::existingShareClass();
  const std::string company = config ? config->strCompanyName() : std::string();
  setTitle(company.empty() ? kDefaultTitle : company);
  ui::Application::shared().setStatusBarHidden(true);
  auto root = view();
  root->setBackgroundColor(gfx::Color::black());
  // The splash view is made once. It needs its delegate before any step starts, or a time-out
  // would reach nobody and the chain would stand still.
  if (pInitView_) return;
  pInitView_ = qzrInitView::create(root->frame());
  pInitView_->setBackgroundColor(gfx::Color::black());
  pInitView_->setQzrdelegate(std::static_pointer_cast<QZRInitViewController>(shared_from_this()));
  pInitView_->setAlpha(0);
  root->addSubview(pInitView_);
  pInitView_->setAlpha(1);
  root->bringSubviewToFront(pInitView_.get());
}

void QZRInitViewController::LoadLayoutView() {
  // isViewLoaded is asked first because view() would itself load the view.
  if (pInitView_ && isViewLoaded()) pInitView_->setFrame(view()->frame());
}

void QZRInitViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation o, double duration) {
  ui::ViewController::willRotateToInterfaceOrientation(o, duration);
  if (ui::isPad() && ui::isLandscape(o)) {
    const gfx::Size native = ui::Device::current().nativeSize();
    // Width and height change places for landscape: a native size of 768 x 1024 gives a page area
    // of 1024 x 768. It must be set before the layout, because the splash view sizes its image
    // from it.
    qzrSetPageAreaSize(native.height, native.width);
    LoadLayoutView();
  }
}

void QZRInitViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // Undoes the hiding done in viewDidLoad, so that the screens after start-up have their status
  // bar.
  ui::Application::shared().setStatusBarHidden(false);
}

unsigned QZRInitViewController::supportedInterfaceOrientations() const { return ui::InterfaceOrientationMaskLandscape; }

bool QZRInitViewController::shouldAutorotate() const { return ui::isPad(); }

// A tablet accepts both landscape orientations; a phone accepts upright portrait only, not upside
// down.
bool QZRInitViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  if (ui::isPad()) return ui::isLandscape(o);
  return o == ui::InterfaceOrientation::Portrait;
}
