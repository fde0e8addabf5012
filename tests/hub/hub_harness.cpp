#include "hub_harness.h"

#include "core/qzr_message_box.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/view.h"

namespace hubtest {

// Searches from the newest call backwards, so repeated calls give the latest arguments. The result
// points into the page's record and is not a copy, so use it before that record changes; null
// means the operation was not recorded.
const std::vector<sys::Param>* RecordingPage::last(const std::string& name) const {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    if (it->name == name) return &it->args;
  return nullptr;
}

int RecordingPage::count(const std::string& name) const {
  int n = 0;
  for (auto& c : calls) n += c.name == name;
  return n;
}

// -999999 stands for "no number here": the operation was not recorded, or it was recorded without
// arguments. Since trailing empty arguments are dropped on recording, a call with a single empty
// one gives count() 1 and still -999999 here.
int64_t RecordingPage::intOf(const std::string& name) const {
  auto* args = last(name);
  return args && !args->empty() ? (*args)[0].asInt(-999999) : -999999;
}

std::string RecordingPage::textOf(const std::string& name) const {
  auto* args = last(name);
  return args && !args->empty() ? (*args)[0].asText() : std::string("<none>");
}

// One list serves two loops: these operations get a recording hook on the shared base, and the
// same ones are removed from each registered page name. An operation left out gets no recording
// hook here. Spelling counts: "setTitle:" and "SetTitle:" are recorded as separate names.
const std::vector<std::string>& recordedOperations() {
  static const std::vector<std::string> ops = {
      "setNMsgType:", "setTitle:", "SetTitle:", "setCurStockCode:", "setBBuyFlag:", "setMsgID:MsgInfo:LPARAM:",
      "setNLoginType:", "setQzrDelegate:", "setDelegate:", "setBIsServer:", "LoadLayoutView", "OnRequestData",
      "setWebURL:", "setLocalWebURL:", "setNWebType:", "setNHasToolbar:", "setNTitleType:", "LoadHtmlData:",
      "CleanWebURL", "setDictWebParams:", "OnReturnBack", "setNsMenuID:", "RequestDefaultMenuData:",
      "setPListView:", "setNStockCodeIndex:", "setNStockNameIndex:", "setPStockInfo:", "setStockInfo:nRequest_:",
      "setViewKind:", "setQzrdelegate:", "setNsHisDate:", "setRequestDate:pStock_:", "setBShowSearchView:",
      "setNKeyBordType:", "setPSearchBar:", "setNsJJGSDM:", "setNsJJGSMC:", "setNReturn:", "setPStock:",
      "setPDefaultDateDict:", "setNCurrentIndex:", "setBShowAll:", "setAyFundCode:", "setPAyData:",
      "setNCurIndex:", "setPAyTitle:", "setPAyToolBar:", "setPDictIndex:", "setPParentVC:", "SetToolbarHiddens:",
      "setNSecondType:", "setNFirstType:", "setNFullScreen:", "setNsCurrenctURL:", "setNsSecondURL:",
      "setNsFirstURL:", "setPInfoItem:", "setNsTitle:", "setPAyInfo:", "OnSelectHQData:", "OnShowPhoneList:",
      "OnWebReturnBack", "nWebType", "IsHaveWebView", "pWithDrawView", "pSearchView", "setProfileName:",
      "setNsMobileCode:", "setPCurZJAccount:", "setCurtradeUnit:", "setCurAppointmentSerial:", "setViewTag:",
  };
  return ops;
}

namespace {
constexpr const char* kRecordingBase = "hubtestRecordingPage";

void registerRecordingHooks() {
  auto& registry = sys::ClassRegistry::shared();
  if (!registry.has(kRecordingBase)) registry.add(kRecordingBase, nullptr);
  for (auto& op : recordedOperations()) {
    sys::Hooks::addFn(kRecordingBase, op, [op](sys::Object& target, const std::vector<sys::Param>& args)
                                              -> std::optional<sys::Param> {
      // The hook can only record on a RecordingPage; for another kind of target it returns no
      // result at all, which differs from the empty Param returned for a recorded call.
      auto* page = dynamic_cast<RecordingPage*>(&target);
      if (!page) return std::nullopt;
      // Only empty arguments at the end are dropped, so positions stay right: (5, none, none) is
      // kept as (5), while (none, 7) stays as it is.
      std::vector<sys::Param> kept = args;
      while (!kept.empty() && kept.back().isNone()) kept.pop_back();
      page->calls.push_back({op, kept});
      // A prepared answer ends the hook here, after the call is recorded. Preparing one for a
      // title operation therefore also keeps the page's title from being set.
      if (auto it = page->answers.find(op); it != page->answers.end()) return it->second;
      if (op == "setTitle:" || op == "SetTitle:") page->setTitle(args.empty() ? "" : args[0].asText());
      return sys::Param();
    });
  }
}
}  // namespace

// Makes each name create a RecordingPage carrying that name, so one C++ type can stand for many
// page classes. With a base given, the chain is name, base, recording base; without one, the name
// sits directly on the recording base.
void registerPages(const std::vector<std::string>& names, const std::string& base) {
  registerRecordingHooks();
  auto& registry = sys::ClassRegistry::shared();
  // A base that is already registered keeps its existing entry, parent included. A new one has no
  // factory and serves only as a link in the chain.
  if (!base.empty() && !registry.has(base)) registry.add(base, nullptr, kRecordingBase);
  for (auto& name : names) {
    registry.add(
        name, [name] { return std::static_pointer_cast<sys::Object>(std::make_shared<RecordingPage>(name)); },
        base.empty() ? kRecordingBase : base);
    // The real class's own hooks (a linked library may register it) step aside until the
    // test's reset, so the recording ones answer.
    for (auto& op : recordedOperations()) sys::Hooks::remove(name, op);
  }
}

const char* shownName(Shown s) {
  switch (s) {
    case Shown::None: return "none";
    case Shown::Pushed: return "pushed";
    case Shown::Presented: return "presented";
    case Shown::Popover: return "popover";
  }
  return "?";
}

void HubTest::SetUp() {
  HomeTest::SetUp();
  useDevice(false);
}

// Moves the bar's selection and the current navigation controller together, so that the two agree.
// A page type without a matching tab changes neither.
void TestRootTabBar::didSelectItemByPageType(int32_t pageType, const sys::Param&) {
  for (auto& nav : navs) {
    if (qzrPageIDOf(nav.get()) != pageType) continue;
    bar->setSelectedViewController(nav.get());
    qzrSetCurrentNavigationController(nav);
    return;
  }
}

// The undeclared calls are collected before qzrmsg::reset(), and a test fails here even if its own
// expectations passed. The harness lets go of its window, root and tabs before the parent's
// teardown runs.
void HubTest::TearDown() {
  std::string undeclared;
  for (const auto& c : qzrmsg::undeclaredCalls()) undeclared += "\n  " + c;
  EXPECT_TRUE(undeclared.empty()) << "calls by name the hub's table does not list:" << undeclared;
  qzrmsg::reset();
  qzrSetRootTabBarController({});
  window_.reset();
  root_.reset();
  tabs_.clear();
  HomeTest::TearDown();
}

// Can be called again within a test to change device. The idiom is set before the window is made,
// because the window takes its size from the device's screen bounds at that moment.
void HubTest::useDevice(bool pad) {
  qzrmsg::reset();
  while (!QZRUIMessageBox::openBoxes().empty()) QZRUIMessageBox::openBoxes().back()->hide();
  ui::Alerts::reset();
  ui::Device::current().setIdiom(pad ? ui::Idiom::Pad : ui::Idiom::Phone);
  registerPages({"hubtestTabRoot"});
  qzrUINavigationController::history().clear();
  tabs_.clear();
  root_ = std::make_shared<TestRootTabBar>();
  std::vector<std::shared_ptr<ui::ViewController>> navs;
  for (int32_t id : {kQzrTabHome, kQzrTabQuotes, kQzrTabInfo, kQzrTabTrade, kQzrTabService}) {
    auto nav = qzrUINavigationController::create(std::make_shared<RecordingPage>("hubtestTabRoot"));
    nav->setNPageID(id);
    // The same controller goes into three lists: tabs_ for lookup by page ID, the bar's own list,
    // and root_->navs, which didSelectItemByPageType() searches. A tab missing from one of them
    // would be only partly reachable.
    tabs_.emplace_back(id, nav);
    navs.push_back(nav);
    root_->navs.push_back(nav);
  }
  root_->bar = std::make_shared<ui::TabBarController>();
  root_->bar->setViewControllers(navs);
  // The application's tab strip is dark; the platform's default light bar under a page's
  // bottom tool bar would show a strip the application never draws.
  root_->bar->tabBar()->setBarStyle(ui::BarStyle::Black);
  // The previous device's window leaves the screen (a picture shows one device).
  if (window_) window_->setHidden(true);
  window_ = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window_->setRootViewController(root_->bar);
  window_->makeKeyAndVisible();
  qzrSetRootTabBarController(root_);
  // Comes last, when the bar, window and root are all in place, so each device starts on the home
  // tab.
  qzrmsg::didSelectNavController(kQzrTabHome);
}

qzrmsg::NavPtr HubTest::tab(int32_t pageId) const {
  for (auto& [id, nav] : tabs_)
    if (id == pageId) return nav;
  return nullptr;
}

// Pages come in tab order, and within a tab from the bottom of the stack up, each followed by its
// popover page and whatever it presents. A page reached by two routes is listed once, at its first
// place.
std::vector<std::shared_ptr<ui::ViewController>> HubTest::shownPages() const {
  std::vector<std::shared_ptr<ui::ViewController>> out;
  auto add = [&](const std::shared_ptr<ui::ViewController>& page) {
    if (page && std::find(out.begin(), out.end(), page) == out.end()) out.push_back(page);
  };
  auto consider = [&](ui::ViewController* vc) {
    // Follows the chain of presented pages and stops if a page reports itself as its own presented
    // page, which would otherwise loop forever. A popover's page is added, but its own
    // presentations are not followed.
    for (; vc; vc = vc->presentedViewController() == vc ? nullptr : vc->presentedViewController()) {
      add(std::dynamic_pointer_cast<ui::ViewController>(vc->shared_from_this()));
      if (auto popoverPage = qzrmsg::openPopoverContent(*vc)) add(popoverPage);
    }
  };
  for (auto& [id, nav] : tabs_) {
    for (auto& page : nav->viewControllers()) consider(page.get());
    // The stack loop visits only the pages inside the controller, so what the controller itself
    // presents is looked at separately.
    consider(nav->presentedViewController());
  }
  return out;
}

std::vector<std::shared_ptr<RecordingPage>> HubTest::pagesOf(const std::string& className) const {
  std::vector<std::shared_ptr<RecordingPage>> out;
  for (auto& page : shownPages()) {
    auto recording = std::dynamic_pointer_cast<RecordingPage>(page);
    if (recording && recording->className() == className) out.push_back(recording);
  }
  return out;
}

// Last means last in shownPages() order, not most recently opened: with the same class on the home
// and quotes tabs, the quotes one is returned even if the home one was opened later.
std::shared_ptr<RecordingPage> HubTest::pageOf(const std::string& className) const {
  auto pages = pagesOf(className);
  return pages.empty() ? nullptr : pages.back();
}

// The first match wins, so a visible popover is reported as such even if the page also has a
// presenter or a navigation controller. A tab's root page counts as pushed.
Shown HubTest::shownOf(const ui::ViewController& page) const {
  if (page.popoverController() && page.popoverController()->isPopoverVisible()) return Shown::Popover;
  if (page.presentingViewController()) return Shown::Presented;
  if (page.navigationController()) return Shown::Pushed;
  return Shown::None;
}

gfx::Size HubTest::popoverSize(const ui::ViewController& page) const {
  auto* p = page.popoverController();
  return p ? p->popoverContentSize() : gfx::Size{0, 0};
}

// The application's own message box goes before a platform alert, and the newest box before older
// ones. An empty result can mean no message or one with empty text.
std::string messageShown() {
  if (!QZRUIMessageBox::openBoxes().empty()) return QZRUIMessageBox::openBoxes().back()->m_nsContent();
  if (auto alert = ui::Alerts::topAlert()) return alert->message();
  return {};
}

// On a message box, 0 presses OK and every other index presses Cancel, so 2 also cancels. On an
// alert the index is passed on as it is, and the result tells whether that press worked.
bool pressMessage(long index) {
  if (!QZRUIMessageBox::openBoxes().empty()) {
    auto box = QZRUIMessageBox::openBoxes().back();
    box->OnButtonClick(index == 0 ? box->ButtonOK() : box->ButtonCancel());
    return true;
  }
  return ui::Alerts::pressButton(index);
}

std::string HubTest::shownMessage() const { return messageShown(); }

std::string HubTest::shownMessageTitle() const {
  if (!QZRUIMessageBox::openBoxes().empty()) return QZRUIMessageBox::openBoxes().back()->m_nsTitle();
  if (auto alert = ui::Alerts::topAlert()) return alert->title();
  return {};
}

bool HubTest::answerMessage(long index) { return pressMessage(index); }

void HubTest::expectCheckAndSendRefuse(const std::function<bool()>& check, const std::function<void()>& send,
                                       const std::string& message) {
  EXPECT_FALSE(check()) << "the check let it through";
  EXPECT_EQ(shownMessage(), message) << "before the confirmation";
  // The first message must be closed before sending; left open, it would satisfy the second
  // comparison even if send() showed nothing.
  answerMessage(0);
  send();
  EXPECT_EQ(shownMessage(), message) << "at the confirmation's OK";
  answerMessage(0);
}

// Aims at the middle of a segment, taking all segments as equally wide: with three in 300 points,
// index 1 is tapped at 100 * 1.5 = 150 from the left edge. The index check also rejects a control
// without segments before the division.
bool HubTest::tapSegment(const ui::SegmentedControl& control, long index) {
  const long count = static_cast<long>(control.numberOfSegments());
  if (!control.window() || index < 0 || index >= count) return false;
  const gfx::Rect b = control.bounds();
  const double width = b.size.width / static_cast<double>(count);
  const gfx::Point point = control.convertPointTo({b.origin.x + width * (static_cast<double>(index) + 0.5), b.midY()}, nullptr);
  return ui::EventInjector::tapPoint(control.window()->convertToScreen(point));
}

::testing::AssertionResult HubTest::editThenTapBeside(ui::View& field, const std::string& typed, const ui::View& beside) {
  if (!ui::EventInjector::tapView(field) || !field.isFirstResponder())
    return ::testing::AssertionFailure() << "the field did not take the focus";
  // Typing names no target, which is why the focus had to be confirmed first.
  ui::EventInjector::typeText(typed);
  const gfx::Rect rect = beside.convertRectTo(beside.bounds(), nullptr);
  ui::EventInjector::tapPoint({rect.midX(), rect.midY()});
  if (field.isFirstResponder()) return ::testing::AssertionFailure() << "the field kept the focus after the tap beside";
  return ::testing::AssertionSuccess();
}

// Searches the whole tree depth first, the root included, and does not check visibility, so hidden
// buttons are found too. The pointers do not own the buttons and last only as long as the views
// do.
std::vector<ui::Button*> HubTest::buttonsTitled(ui::View& root, const std::string& title) {
  std::vector<ui::Button*> found;
  if (auto* button = dynamic_cast<ui::Button*>(&root); button && button->currentTitle() == title) found.push_back(button);
  for (const auto& child : root.subviews()) {
    auto more = buttonsTitled(*child, title);
    found.insert(found.end(), more.begin(), more.end());
  }
  return found;
}

// Clears all 64 login bits before setting the mask, so the result does not depend on earlier
// calls: a second call replaces the first one's logins, and 0 leaves everything logged out.
void HubTest::setLogin(uint64_t mask) {
  qzrUserData::getShareClass();  // made first: making it reads the saved record, which logs out
  QZRUserInfoDeal::SetTradeLogState(0, ~uint64_t(0), false);
  if (mask) QZRUserInfoDeal::SetTradeLogState(1, mask, true);
}

// The prefix keeps kinds apart, so the number 5 reads "int:5" and the text 5 reads "text:5".
// Stocks are tried before general objects, which would otherwise show just their class name.
std::string describeParam(const sys::Param& p) {
  if (p.isNone()) return "-";
  if (p.isInt()) return "int:" + std::to_string(p.asInt());
  if (p.isText()) return "text:" + p.asText();
  if (p.isDictionary()) return "dict:" + p.asValue()->dump();
  if (auto stock = p.asObject<qzrStockInfo>()) return "stock:" + stock->stockCode().value_or("<none>");
  if (auto object = p.asObject()) return "object:" + object->className();
  return "expired object";
}

// Parameters are turned into text as each message is sent, so later changes to an object do not
// alter the record. The watcher holds this test, so it must not be called after the test is gone.
void HubTest::recordSentMessages() {
  sent_.clear();
  qzrmsg::setMessageWatcher([this](int64_t id, const sys::Param& w, const sys::Param& l) {
    sent_.push_back({id, describeParam(w), describeParam(l)});
  });
}

// Merges only at the top level: {"a":{"y":2}} over {"a":{"x":1}} leaves a as {"y":2}. Keys not
// named keep their values, while the registration flag is overwritten on every call.
void HubTest::setConfig(const sys::Value& dict, bool needRegist) {
  auto config = QZRCSystermConfig::getShareClass();
  sys::Value merged = config->pDict().is_object() ? config->pDict() : sys::Value::object();
  for (auto& [k, v] : dict.items()) merged[k] = v;
  config->setPDict(merged);
  config->setBNeedRegist(needRegist);
}

}  // namespace hubtest
