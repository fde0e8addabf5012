// Pieces shared by the phone list page's tests: a market menu standing in for the start-up
// object's (the class operation "GetSubMenuById:nsID_:" answering nodes from a table), the
// page opened the way the hub opens it, and the messages the page sends to the hub.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/qzr_base_view_controller.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/param.h"
#include "platform/sys/value.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "quotes/qzr_ui_report_view_controller_iphone.h"

namespace reportpagetest {

// "id|title|3201|target|sort|||||26,26,26||mark||show", the form of the menu's entries.
inline std::string menuLine(const std::string& id, const std::string& title, const std::string& target,
                            const std::string& sort = "", const std::string& mark = "",
                            const std::string& show = "1") {
  return id + "|" + title + "|3201|" + target + "|" + sort + "|||||26,26,26||" + mark + "||" + show;
}

inline sys::Value menuNode(const std::vector<std::string>& lines, const std::string& own = "") {
  sys::Value list = sys::Value::array();
  for (const auto& line : lines)
    list.push_back({{"MenuData", line}, {"Image", line.substr(0, line.find('|'))}, {"Show", "1"}, {"Expanded", "0"}});
  sys::Value node{{"tradelist", list}, {"system", sys::Value::array()}};
  // A node's own line; a leaf node is its one entry.
  node["MenuData"] = !own.empty() ? own : lines.empty() ? std::string() : lines.front();
  return node;
}

// Answers the market menu's sub-menu lookups from `nodes` (registered until the hooks are
// reset after the test).
inline void installMarketMenu(std::shared_ptr<std::map<std::string, sys::Value>> nodes) {
  sys::Hooks::add("QZRInitReportMarketMenu", "GetSubMenuById:nsID_:",
                  [nodes](sys::Object&, const sys::Param&, const sys::Param& id) -> std::optional<sys::Param> {
                    const std::string key = id.isInt() ? std::to_string(id.asInt()) : id.asText();
                    auto it = nodes->find(key);
                    if (it == nodes->end()) return sys::Param();
                    return sys::Param::dictionary(it->second);
                  });
}

// A message and, since a message word holds objects weakly, the objects it named.
struct HubMessage {
  int64_t id;
  sys::Param w, l;
  std::shared_ptr<sys::Object> wObject, lObject;
};

// Records what the page sends to the hub instead of opening anything.
class HubRecorder {
public:
  HubRecorder() {
    qzrPageHub::setOnMsg([this](int64_t id, const sys::Param& w, const sys::Param& l) {
      messages.push_back({id, w, l, w.asObject(), l.asObject()});
      return true;
    });
  }
  ~HubRecorder() { qzrPageHub::setOnMsg(nullptr); }
  std::vector<HubMessage> messages;
};

}  // namespace reportpagetest
