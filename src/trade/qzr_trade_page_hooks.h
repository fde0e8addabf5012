// The by-name operations the trading login and add-account pages share: "setNLoginType:"
// and "setMsgID:MsgInfo:LPARAM:", each passed on to the page's form once it exists (the
// credit login page takes the second only).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/hooks.h"
#include "platform/sys/param.h"

// "setMsgID:MsgInfo:LPARAM:" of a login page: Page offers setMsgID(int64_t, info, lParam).
template <class Page>
void qzrRegisterMsgIDHook(const std::string& className) {
  sys::Hooks::addBuiltinFn(className, "setMsgID:MsgInfo:LPARAM:",
                           [](sys::Object& target, const std::vector<sys::Param>& args) -> std::optional<sys::Param> {
                             auto* page = dynamic_cast<Page*>(&target);
                             if (!page) return std::nullopt;
                             const sys::Param none;
                             page->setMsgID(args.size() > 0 ? args[0].asInt(-1) : -1, args.size() > 1 ? args[1] : none,
                                            args.size() > 2 ? args[2] : none);
                             return sys::Param();
                           });
}

// Page offers setNLoginType(int64_t) and setMsgID(int64_t, info, lParam); form(page) gives
// its form (or null), which takes setNLoginType as well.
template <class Page, class FormOf>
void qzrRegisterTradePageHooks(const std::string& className, FormOf form) {
  sys::Hooks::addBuiltin<Page>(className, "setNLoginType:", [form](Page& page, const sys::Param& type) {
    page.setNLoginType(type.asInt());
    if (auto f = form(page)) f->setNLoginType(type.asInt());
  });
  qzrRegisterMsgIDHook<Page>(className);
}
