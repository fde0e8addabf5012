// The application's extension group of the web-data object, qzrHTTPData(qzrBaseExten): the
// hooks asked by name on the shared instance. getHTTPJYLoginInfo: (token type -> session),
// isHttpFilterKey: (request keys a page may not set), getlocalValueExten:withJyLoginInfo:
// (the named values of the application) and setlocalValueExten: (the native actions pages
// ask for). The other hooks of the web-data object stay unregistered, so their callers take
// their fallbacks.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/value.h"

class qzrJYLoginInfo;

// The hook message the native actions send after saved accounts changed.
inline constexpr int64_t kQzrMsgAccountsChanged = 10302;

namespace qzrBaseExten {

// The session of a token type: the current session of that login type; without one, the
// common-login session when Documents/qzrLoginFlag.plist holds an integer of at least 1.
std::shared_ptr<qzrJYLoginInfo> getHTTPJYLoginInfo(int64_t tokenType);
// YES for an empty key, a control key, or a header field the communication layer fills.
bool isHttpFilterKey(std::string_view key);
// The application's value of a name for a session (or none); nothing when none answers.
std::optional<std::string> getlocalValueExten(std::string_view name, const std::shared_ptr<qzrJYLoginInfo>& session);
// The native actions; always YES.
bool setlocalValueExten(const sys::Value& params);
// The common-login account list text: "account=name;autologin|" per saved common login.
std::string commonLoginAccountList();

}  // namespace qzrBaseExten

// Registers the four hooks on "qzrHTTPData" (builtin: they survive a hook reset).
void qzrRegisterHTTPDataHooks();
