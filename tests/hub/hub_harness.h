// Test harness of the message hub: a window with five tab stacks (home, quotes,
// information, trading, service) on phone or tablet, recording page classes registered
// under the names the hub creates, and readers for where a page went (pushed, presented,
// in a pop-over) and what was set on it.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/qzr_msg_host.h"
#include "platform/sys/param.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"
#include "support/home_fixture.h"

namespace hubtest {

// A page that records every setter and operation the hub calls on it by name.
class RecordingPage : public ui::ViewController {
public:
  explicit RecordingPage(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }

  struct Call {
    std::string name;
    std::vector<sys::Param> args;
  };
  std::vector<Call> calls;

  // The arguments of the last call of that name (none when never called).
  const std::vector<sys::Param>* last(const std::string& name) const;
  bool called(const std::string& name) const { return last(name) != nullptr; }
  int count(const std::string& name) const;
  // First argument of the last call as integer / text.
  int64_t intOf(const std::string& name) const;
  std::string textOf(const std::string& name) const;

  // Answers of operations that return something ("nWebType", "IsHaveWebView", ...).
  std::map<std::string, sys::Param> answers;

private:
  std::string name_;
};

// Every operation name the hub calls on pages.
const std::vector<std::string>& recordedOperations();
// Registers recording page classes under the names (and, for a base, with that base).
void registerPages(const std::vector<std::string>& names, const std::string& base = "");

// A message word as tests write it: "-" none, "int:N", "text:T", "dict:{...}", "stock:CODE"
// (a stock record; "stock:<none>" without a code), "object:CLASS" for any other object.
std::string describeParam(const sys::Param& p);

// The text of the message shown last (a box on phones, an alert on tablets); empty when none
// is open.
std::string messageShown();
// Presses a button of that message: 0 OK, 1 cancel.
bool pressMessage(long index);

enum class Shown { None, Pushed, Presented, Popover };
const char* shownName(Shown s);

// The root tab bar as the shell will offer it: five tab stacks and the side panels.
class TestRootTabBar : public qzrRootTabBar {
public:
  std::vector<std::shared_ptr<ui::NavigationController>> tabNavigationControllers() const override { return navs; }
  void didSelectItemByPageType(int32_t pageType, const sys::Param& options) override;
  int32_t getSideToClose() const override { return side; }
  bool IgnoredTouch() const override { return ignoredTouch; }
  std::shared_ptr<ui::ViewController> leftVC() const override { return left; }
  std::shared_ptr<ui::ViewController> rightVC() const override { return right; }

  std::vector<std::shared_ptr<ui::NavigationController>> navs;
  std::shared_ptr<ui::TabBarController> bar;
  int32_t side = 0;
  bool ignoredTouch = false;
  std::shared_ptr<ui::ViewController> left, right;
};

class HubTest : public qzrtest::HomeTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the window for the device (phone or tablet); called by SetUp for the phone.
  void useDevice(bool pad);

  qzrmsg::NavPtr tab(int32_t pageId) const;
  qzrmsg::NavPtr current() const { return qzrmsg::currentNav(); }

  // Every page shown: in the stacks, presented or in pop-overs.
  std::vector<std::shared_ptr<ui::ViewController>> shownPages() const;
  // The shown pages of a type.
  template <class T>
  std::vector<std::shared_ptr<T>> shownPagesOf() const {
    std::vector<std::shared_ptr<T>> out;
    for (auto& page : shownPages())
      if (auto typed = std::dynamic_pointer_cast<T>(page)) out.push_back(typed);
    return out;
  }
  // Recording pages of a class wherever they are: in the stacks, presented or in pop-overs.
  std::vector<std::shared_ptr<RecordingPage>> pagesOf(const std::string& className) const;
  std::shared_ptr<RecordingPage> pageOf(const std::string& className) const;
  Shown shownOf(const ui::ViewController& page) const;
  // The pop-over size of a page shown in one, else 0 x 0.
  gfx::Size popoverSize(const ui::ViewController& page) const;

  // The text and title of the message shown last (a box on phones, an alert on tablets);
  // empty when none is open.
  std::string shownMessage() const;
  std::string shownMessageTitle() const;
  // Presses a button of that message: 0 OK, 1 cancel.
  bool answerMessage(long index);
  // A form's check before its confirmation (answering NO) and its send at the confirmation's
  // OK each refuse with `message`, which is answered; whether anything went out is the
  // caller's to see.
  void expectCheckAndSendRefuse(const std::function<bool()>& check, const std::function<void()>& send,
                                const std::string& message);
  // Taps a segment of a segmented control on the screen, at its middle; false when the
  // control is in no window.
  static bool tapSegment(const ui::SegmentedControl& control, long index);
  // Edits a field as a customer does and puts the keyboard away by a tap on `beside` (a view
  // of the form beside the fields): a tap on the field, the typing, the tap beside. Fails
  // when the field did not take the focus or did not give it up.
  static ::testing::AssertionResult editThenTapBeside(ui::View& field, const std::string& typed, const ui::View& beside);
  // The buttons under `root` whose title is `title`, in tree order (a form's 刷新, say).
  static std::vector<ui::Button*> buttonsTitled(ui::View& root, const std::string& title);

  void setLogin(uint64_t mask);
  void setConfig(const sys::Value& dict, bool needRegist = false);

  // Every message that reaches the hub from now on (until the next useDevice) goes to sent_,
  // its words described as they were when it arrived (describeParam).
  struct SentMessage {
    int64_t id;
    std::string w, l;
  };
  void recordSentMessages();
  std::vector<SentMessage> sent_;

  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<TestRootTabBar> root_;
  std::vector<std::pair<int32_t, qzrmsg::NavPtr>> tabs_;
};

}  // namespace hubtest
