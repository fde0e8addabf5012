// QZRInitViewController: the start-up screen. While the splash view shows, a small state
// machine brings the client up: load balancing (when the configuration enables it), the
// server links, the market-menu request, three steps that pass straight on, and the
// hand-over to the application object, which builds the real root.
//
// Steps (nInitStep): 0 init, 1 balancing, 2 connections, 3 market menu, 4 home page,
// 5 information URL, 6 unique ID, 7 finishing, 8 finished. The machine advances on its own
// calls, on balancing answers, on "QZR_OnInitFinish" notices (the start-up request object,
// the push object and the links' connect failures) and on the splash view's one-shot step
// timer (8 s per balancing attempt, 1 s for the market menu).
//
// Threads: main thread only. Nothing here waits: each balancing attempt is started by the
// step timer, a connect failure's 6 s resend timer (repeating, on the main loop) or an
// answer, so the splash keeps painting while balancing runs.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "comm/qzr_gcd_data_socket.h"
#include "core/qzr_message_box.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/view_controller.h"
#include "shell/qzr_init_view.h"

namespace sys {
class Timer;
}

class QZRInitViewController : public ui::ViewController,
                              public qzrSocketDataDelegate,
                              public qzrInitViewDelegate,
                              public QZRUIMessageBoxDelegate {
public:
  enum Step : int32_t {
    kStepInit = 0,
    kStepBalancing = 1,
    kStepConnections = 2,
    kStepMarketMenu = 3,
    kStepHomePage = 4,
    kStepInfoUrl = 5,
    kStepUniqueId = 6,
    kStepFinishing = 7,
    kStepFinished = 8,
  };

  // Tips of the splash view.
  static constexpr const char* kTipInit = "正在初始化数据...";
  static constexpr const char* kTipBalancing = "正在连接均衡服务器...";
  static constexpr const char* kTipConnecting = "均衡完成.开始连接服务器...";
  static constexpr const char* kTipMarketMenu = "正在初始化排名列表数据...";
  // The last tip, and a notice over the status bar that outlasts the screen, when start-up
  // ends with no server answering: a link failed to connect and none is open. The words
  // are the client's own for a failed link.
  static constexpr const char* kTipNoServer = "通讯失败,请确认您的网络状态并重试。";
  // The title when the configuration names no company.
  static constexpr const char* kDefaultTitle = "qzr证券";

  // Seconds: a balancing attempt, the resend after a balancing connect failure, the
  // market-menu wait.
  static constexpr double kBalancingWait = 8;
  static constexpr double kBalancingResend = 6;
  static constexpr double kMarketMenuWait = 1;

  // init: step 0, no attempts, no update address; the application object exists and the
  // screen observes "QZR_OnInitFinish" until it goes away.
  static std::shared_ptr<QZRInitViewController> create();
  QZRInitViewController();
  ~QZRInitViewController() override;
  std::string className() const override { return "QZRInitViewController"; }

  // YES with balancing on in the configuration: OnJhInit; otherwise (or without a
  // configuration) straight to the connections step.
  void OpenInit(bool open);
  // Attempts from 0; balancing on: OnGetQzrJHAction, else OnJHFinish.
  void OnJhInit();
  // One balancing attempt on the next balancing address (the first on the current one).
  void OnGetQzrJHAction();
  // An attempt now, then one every `seconds` until endsendTimer; negative: none.
  void SendJHActionWithTime(double seconds);
  void endsendTimer();
  // Ends balancing and runs the connections step, then the market-menu step.
  void OnJHFinish();
  // The market-menu step: one request with a 1 s wait; its second run passes on.
  bool doRequestMarket();
  // The steps that pass straight on (4, 5, 6); each answers NO.
  bool doDownloadHomePage();
  bool doRequestUrl();
  bool doRequeUniqueId();
  // Finishes once: "QZR_OnSendDeviceToken" with "FinishInit", then the application object
  // takes over.
  void OnFinish();
  // Advances on a "QZR_OnInitFinish" notice (by its object text).
  void OnFinishAction(const sys::Notification& notification);
  // The step's time ran out: the current step runs again (the next attempt, or on).
  void OnTimeOutAction();
  void OnInit();

  // The splash view's step timer fired or the user cancelled the wait.
  void qzrInitViewTimeOut(qzrInitView& view) override;
  // A balancing answer (late ones, after step 1, are ignored: NO).
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // The quote link opened while the market-menu step waits for it: the request goes out.
  std::optional<uint64_t> OnCommNotify(int64_t eventType, const qzrMessageEvent* event) override;
  // The update prompt's answer (tags 34952 optional, 39321 forced): "确定" (0) opens an
  // http(s) update address and ends the process; "取消" (1) of the optional prompt goes on
  // with start-up. The forced prompt has no way on.
  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override;
  // A system alert: the update prompt's tags as above; otherwise button 0 starts again
  // (balancing when on, else the connections step).
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;

  // ---- view life cycle
  void viewDidLoad() override;
  void LoadLayoutView();
  void willRotateToInterfaceOrientation(ui::InterfaceOrientation o, double duration) override;
  void viewWillDisappear(bool animated) override;
  unsigned supportedInterfaceOrientations() const override;
  bool shouldAutorotate() const override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  int32_t nInitStep() const { return nInitStep_; }
  int32_t nStepCount() const { return nStepCount_; }
  const std::string& nsUpdateURL() const { return nsUpdateURL_; }
  void setNsUpdateURL(std::string url) { nsUpdateURL_ = std::move(url); }
  qzrInitView* pInitView() const { return pInitView_.get(); }
  bool hasSendTimer() const { return sendTimer_ != nullptr; }
  // Start-up finished with no server answering (kTipNoServer was shown).
  bool noServerAnswered() const { return bNoServer_; }

  // Told every time the step or the tip changes (the headless runner prints them).
  using StepObserver = std::function<void(int32_t step, const std::string& tip)>;
  void setStepObserver(StepObserver observer) { stepObserver_ = std::move(observer); }

  // Tags of the update prompt.
  static constexpr long kUpdateOptionalTag = 34952;
  static constexpr long kUpdateForcedTag = 39321;

private:
  void init();
  void setStep(int32_t step);
  void setTip(const std::string& tip);
  void startStepTimer(double seconds);
  void stopStepTimer();
  void answerUpdatePrompt(long tag, long index);
  void stopWaitingForQuoteLink();
  void endProcess();
  static bool balancingOn();

  std::shared_ptr<qzrInitView> pInitView_;
  int32_t nInitStep_ = kStepInit;
  int32_t nStepCount_ = 0;
  std::string nsUpdateURL_;
  std::shared_ptr<sys::Timer> sendTimer_;
  sys::ObserverToken finishObserver_;
  StepObserver stepObserver_;
  // The market-menu step listens to the quote link until it opens.
  bool bWaitQuoteLink_ = false;
  // A server link (not the balancing link) failed to connect during start-up.
  bool bLinkFailed_ = false;
  bool bNoServer_ = false;
};
