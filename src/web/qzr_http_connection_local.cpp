// The routes of qzrHTTPConnection that read or change the web-data object (qzrHTTPData):
// local values, the page map, native actions and the signature hook. Their work runs on the
// main loop, where the application's sessions, stores and hooks live; the reply is written
// from there.
#include <optional>
#include <string>
#include <utility>

#include "core/qzr_foundation_ext.h"
#include "platform/sys/hooks.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "web/qzr_http_connection.h"
#include "web/qzr_http_data.h"

namespace {

constexpr int kLocalRouteOk = 1;
constexpr int kLocalRouteFailed = -1;

bool localDictHasEntries(const sys::Value& dict) { return dict.is_object() && !dict.empty(); }

// A hook's answer counts when it is there and not NO.
bool hookAnswered(const std::optional<sys::Param>& answer) { return answer && answer->asInt(1) != 0; }

}  // namespace

// The posted task holds a shared_ptr to the connection, so the object stays alive until the work
// has run. That can be after the route has returned, so the work must own what it uses: the routes
// below move query and body into the lambda instead of capturing references.
void qzrHTTPConnection::onMainLoop(std::function<void(qzrHTTPConnection&)> work) {
  auto self = std::static_pointer_cast<qzrHTTPConnection>(shared_from_this());
  sys::MainLoop::shared().post([self, work = std::move(work)] { work(*self); });
}

void qzrHTTPConnection::softToDoRoute(sys::Value query, sys::Value body) {
  onMainLoop([query = std::move(query), body = std::move(body)](qzrHTTPConnection& connection) {
    auto data = qzrHTTPData::getShareInstance();
    bool answered = false;
    bool asked = false;
    for (const sys::Value* params : {&query, &body}) {
      // An empty dictionary is not offered to the hook. With both empty, asked stays false and the
      // page gets ERRORNO -1.
      if (!localDictHasEntries(*params)) continue;
      asked = true;
      answered = hookAnswered(qzrperformSelector(*data, "setlocalValueExten:", sys::Param::dictionary(*params)));
    }
    connection.doReplyErrToServer(asked && answered ? kLocalRouteOk : kLocalRouteFailed, std::nullopt);
  });
}

// Serves both /reqlocal and /reqsignature. Query and body are resolved into one dictionary, the
// query first; without signature that dictionary is the reply, with it the dictionary is only the
// input of the signature hook.
void qzrHTTPConnection::localValuesRoute(sys::Value query, sys::Value body, int64_t tokenType, bool signature) {
  onMainLoop([query = std::move(query), body = std::move(body), tokenType, signature](qzrHTTPConnection& connection) {
    auto data = qzrHTTPData::getShareInstance();
    sys::Value values = sys::Value::object();
    qzrHTTPData::getlocalValue(values, query, tokenType);
    qzrHTTPData::getlocalValue(values, body, tokenType);
    if (!signature) {
      connection.doReplyDataToServer(&values);
      return;
    }
    const auto answer = qzrperformSelector(*data, "qzrHttpGetSignatureData:", sys::Param::dictionary(values));
    const sys::Value* reply = answer ? answer->asValue() : nullptr;
    // No hook, or an answer that is no dictionary: the failure reply rather than none.
    connection.doReplyDataToServer(reply);
  });
}

void qzrHTTPConnection::saveMapRoute(sys::Value query, sys::Value body) {
  onMainLoop([query = std::move(query), body = std::move(body)](qzrHTTPConnection& connection) {
    auto data = qzrHTTPData::getShareInstance();
    // The query is stored before the body, so a name given in both keeps the body's value. The
    // reply is success even when neither held an entry that could be stored.
    data->setMapValue(query);
    if (localDictHasEntries(body)) data->setMapValue(body);
    connection.doReplyErrToServer(kLocalRouteOk, std::nullopt);
  });
}

void qzrHTTPConnection::readMapRoute() {
  onMainLoop([](qzrHTTPConnection& connection) {
    // getMapValue hands out a copy taken under its lock, so the JSON is written without holding
    // that lock.
    const sys::Value map = qzrHTTPData::getShareInstance()->getMapValue();
    connection.doReplyDataToServer(&map);
  });
}

// A narrower relative of qzrHTTPData::replaceValue: it copies only non-empty texts, so a number in
// source is left out, and it runs no file, signature or final hook.
bool qzrHTTPConnection::OnDealReplaceValue(sys::Value& dest, const sys::Value& source) {
  if (!source.is_object() || source.empty()) return false;
  if (!dest.is_object()) dest = sys::Value::object();
  auto data = qzrHTTPData::getShareInstance();
  // The session is chosen by the tokentype already in dest, not by one in source, so a caller has
  // to put it there first; otherwise type 0 is used.
  int64_t tokenType = 0;
  if (const sys::Value* type = qzrObjectForKey(dest, "tokentype"); type && type->is_string())
    tokenType = sys::intValue(type->get<std::string>());
  const auto session = qzrHTTPData::httpLoginInfo(tokenType);
  bool filtering = true;
  if (const sys::Value* action = qzrObjectForKey(source, "action"); action && action->is_string())
    filtering = !qzrperformSelector(*data, "isNeedFilterAction:", sys::Param(action->get<std::string>()));
  bool met = false;
  for (auto it = source.begin(); it != source.end(); ++it) {
    const std::string& key = it.key();
    if (qzrHTTPData::isHttpUseAddKey(key)) continue;
    if (filtering && hookAnswered(qzrperformSelector(*data, "isHttpFilterKey:", sys::Param(key)))) continue;
    if (!it->is_string() || it->get<std::string>().empty()) continue;
    std::string text = it->get<std::string>();
    // True means that a complete placeholder was seen, not that it got a value: "($x)" with x
    // unknown is copied as it stands and still counts.
    if (qzrHTTPData::fillPlaceholders(text, session)) met = true;
    setQzrValue(dest, key, text);
  }
  return met;
}
