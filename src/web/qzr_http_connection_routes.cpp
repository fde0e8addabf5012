// The router of qzrHTTPConnection and its routes: private files, the web-file loader, local
// values, page map, native actions, the signature hook, and the web files themselves.
#include <array>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "comm/qzr_server_list_deal.h"
#include "core/qzr_compress.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_http_file_path.h"
#include "core/qzr_http_private.h"
#include "core/qzr_skin.h"
#include "core/qzr_utility.h"
#include "platform/sys/clock.h"
#include "platform/sys/file.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/text.h"
#include "web/qzr_http_connection.h"
#include "web/qzr_http_file.h"
#include "web/qzr_http_settings.h"
#include "web/qzr_web_log.h"

namespace {

// Result reply codes.
constexpr int kRouteOk = 1;
constexpr int kRouteFailed = -1;

constexpr std::string_view kGeneratedContentType = "*/*;charset=utf-8";
constexpr std::string_view kJsonContentType = "application/json;charset=utf-8";

// The size test comes first because substr would otherwise compare a shorter piece; a text shorter
// than the prefix never matches.
bool routeStartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// The private file name of a decoded query: the second "="-piece ("name=value" names
// "value"). Nothing without one.
std::optional<std::string> privateFileName(std::string_view decodedQuery) {
  if (decodedQuery.empty()) return std::nullopt;
  const auto pieces = sys::split(decodedQuery, "=");
  // "name=a.txt" gives "a.txt"; "name" and "name=" give nothing. The part before the "=" is not
  // looked at, and a second "=" ends the name.
  if (pieces.size() < 2 || pieces[1].empty()) return std::nullopt;
  return pieces[1];
}


// Used for both directions: reqSaveFile runs it before writing and reqReadFile after reading, with
// the same key, so the cipher has to undo itself when applied twice. The output is as long as the
// input, and an empty input skips the cipher call.
std::string localFileCrypt(std::string_view bytes) {
  std::string out(bytes.size(), '\0');
  if (!bytes.empty())
    qzrStreamCrypt(qzrHttpLocalFileKey(), reinterpret_cast<const uint8_t*>(bytes.data()),
                   reinterpret_cast<uint8_t*>(out.data()), bytes.size());
  return out;
}

}  // namespace

// Tells which routes get their posted text parsed into a dictionary and a token type worked out.
// /reqsavefile is left out because it stores the posted bytes raw; /reqreadmap and /reqreadfile
// use no body. The path must already be in lower case, and a new route that reads body or
// tokenType has to be added here as well as to the router.
bool qzrHTTPConnection::bDealParamValue(std::string_view lowerPath) {
  static constexpr std::array<std::string_view, 7> kParamPaths = {"/reqxml",      "/reqbinary",  "/reqsofttodo",
                                                                  "/reqlocal",    "/reqloadfile", "/reqsignature",
                                                                  "/reqsavemap"};
  for (auto prefix : kParamPaths)
    if (routeStartsWith(lowerPath, prefix)) return true;
  return false;
}

void qzrHTTPConnection::dataFormethod(const std::string& method, const std::string& url, bool encodeurl,
                                      int64_t httptype) {
  dataFormethod(method, url, std::string(), std::nullopt, encodeurl, httptype);
}

void qzrHTTPConnection::dataFormethod(const std::string& method, const std::string& url, const std::string& parame,
                                      bool encodeurl, int64_t httptype) {
  dataFormethod(method, url, parame, std::nullopt, encodeurl, httptype);
}

void qzrHTTPConnection::dataFormethod(const std::string& method, const std::string& url, const std::string& parame,
                                      const std::optional<std::string>& postData, bool encodeurl, int64_t httptype) {
  // The lower-cased path serves only to pick the route; webFileRoute is given url as the page
  // wrote it.
  const std::string path = sys::asciiLower(url);
  sys::Value query = qzrNSMutableDictionarySeparatedByString(parame, "&", true);
  removeQzrObjectForKey(query, "QZRREQUESTCRC");
  sys::Value body = sys::Value::object();
  int64_t tokenType = 0;
  if (bDealParamValue(path)) {
    // Text that is not valid UTF-8 is not parsed: body stays an empty dictionary and the route
    // still runs and replies.
    if (postData && !postData->empty() && sys::isValidUtf8(*postData)) {
      body = qzrNSMutableDictionarySeparatedByString(*postData, "&", encodeurl);
      if (qzrWebLogOn(kQzrLogDetails)) qzrWebLog(kQzrLogDetails, body.dump());
    }
    // The query's tokentype wins over the body's, and an empty one counts as missing. With
    // "tokentype=" in the query and "tokentype=1" in the body the result is 1; with neither it
    // stays 0.
    const sys::Value* queryType = qzrObjectForKey(query, "tokentype");
    const sys::Value* bodyType = qzrObjectForKey(body, "tokentype");
    if (queryType && queryType->is_string() && !queryType->get<std::string>().empty()) {
      tokenType = sys::intValue(queryType->get<std::string>());
    } else if (bodyType && bodyType->is_string() && !bodyType->get<std::string>().empty()) {
      tokenType = sys::intValue(bodyType->get<std::string>());
    }
  }
  // The private file routes take their name from the whole decoded query text, not from the parsed
  // dictionary.
  const std::string decodedQuery = qzrdecodeURLString(parame).value_or(std::string());

  // No prefix tested here is the beginning of another, so the order of the branches does not
  // matter. Matching by prefix also lets a longer path such as "/reqxml/x" reach its route. Query
  // and body are moved into the chosen route and must not be used after the chain.
  if (routeStartsWith(path, "/reqxml") || routeStartsWith(path, "/reqbinary")) {
    ajaxRoute(routeStartsWith(path, "/reqbinary"), std::move(query), std::move(body), tokenType);
  } else if (routeStartsWith(path, "/reqsofttodo")) {
    softToDoRoute(std::move(query), std::move(body));
  } else if (routeStartsWith(path, "/reqlocal")) {
    localValuesRoute(std::move(query), std::move(body), tokenType, false);
  } else if (routeStartsWith(path, "/reqsavemap")) {
    saveMapRoute(std::move(query), std::move(body));
  } else if (routeStartsWith(path, "/reqreadmap")) {
    readMapRoute();
  } else if (routeStartsWith(path, "/reqreadfile")) {
    qzrHTTPReply read;
    // A refused name and a file that cannot be read both end as an empty body, so the page cannot
    // tell them from an empty file.
    read.body = reqReadFile(decodedQuery).value_or(std::string());
    read.contentType = std::string(kGeneratedContentType);
    read.flags = kQzrHttpFlagGenerated;
    read.date = sys::Clock::now();
    read.method = "POST";  // a HEAD request gets the body too
    reply(read);
  } else if (routeStartsWith(path, "/reqsavefile")) {
    doReplyErrToServer(reqSaveFile(decodedQuery, postData) ? kRouteOk : kRouteFailed, std::nullopt);
  } else if (routeStartsWith(path, "/reqloadfile")) {
    loadFileRoute(query, httptype, method);
  } else if (routeStartsWith(path, "/reqsignature")) {
    localValuesRoute(std::move(query), std::move(body), tokenType, true);
  } else {
    webFileRoute(url, httptype, method);
  }
}

// ---- private files -----------------------------------------------------------------------

std::optional<std::string> qzrHTTPConnection::reqReadFile(std::string_view decodedQuery) {
  const auto name = privateFileName(decodedQuery);
  // The name comes from the page, so it is checked before a path is built from it; reqSaveFile
  // makes the same check.
  if (!name || !qzrHttpPathIsConfined(*name)) return std::nullopt;
  const auto stored = sys::readFile(qzrHttpPrivateFilepath(*name));
  return localFileCrypt(stored.value_or(std::string()));
}

bool qzrHTTPConnection::reqSaveFile(std::string_view decodedQuery, const std::optional<std::string>& data) {
  const auto name = privateFileName(decodedQuery);
  if (!name || !qzrHttpPathIsConfined(*name)) {
    qzrWebLog(kQzrLogErrors, "private file name refused");
    return false;
  }
  // The private folder is made when first needed; a folder inside it is the page's business.
  sys::createDirectories(qzrHttpPrivateFilepath(""));
  // A request without posted data writes an empty file and counts as saved if the write succeeds.
  return sys::writeFileAtomic(qzrHttpPrivateFilepath(*name), localFileCrypt(data.value_or(std::string())));
}

// ---- JSON and result replies ---------------------------------------------------------------

void qzrHTTPConnection::doReplyDataToServer(const sys::Value* object) {
  std::string text;
  // Only a dictionary or an array is written. A null pointer or a value of another kind leaves
  // text empty and falls through to the failure reply, while an empty dictionary becomes "{}" and
  // is a normal answer.
  if (object && (object->is_object() || object->is_array())) {
    try {
      // The strict handler throws on a string that is not valid UTF-8, so one bad entry turns the
      // whole answer into the failure reply instead of sending altered text.
      text = object->dump(2, ' ', false, sys::Value::error_handler_t::strict);
    } catch (const sys::Value::exception&) {
      text.clear();
    }
  }
  if (text.empty()) {
    // Every request gets a reply: what the JSON writer refuses answers the failure code.
    qzrWebLog(kQzrLogErrors, "ajax应答JSON: refused by the JSON writer");
    // Built here and not through doReplyErrToServer, which calls this method. It holds only ASCII,
    // so writing it cannot fail in the same way.
    sys::Value failed = {{"ERRORNO", std::to_string(kRouteFailed)}};
    text = failed.dump(2);
  }
  qzrWebLog(kQzrLogTraffic, "ajax应答JSON:" + text);
  qzrHTTPReply json;
  json.body = std::move(text);
  json.contentType = std::string(kJsonContentType);
  json.date = sys::Clock::now();
  json.flags = kQzrHttpFlagGenerated;
  json.method = "POST";
  reply(json);
}

// The code travels as text, so success is "1" and failure "-1". Without a message the ERRORMESSAGE
// entry is left out, not sent empty. A message that is not valid UTF-8 makes the JSON writer
// refuse the whole result, and the page then gets "-1" whatever the code was.
void qzrHTTPConnection::doReplyErrToServer(int code, const std::optional<std::string>& message) {
  sys::Value result = sys::Value::object();
  result["ERRORNO"] = fmt::format("{}", code);
  if (message) result["ERRORMESSAGE"] = *message;
  doReplyDataToServer(&result);
}

// ---- loaded files and web files -------------------------------------------------------------

void qzrHTTPConnection::replyWithLoadedFile(const std::string& method, std::optional<double> date,
                                            std::optional<std::string> data, const std::string& mime,
                                            int64_t flags) {
  // Unlike the JSON replies this one carries the request's own method. An absent body stands for a
  // file that was not found, which is how the refused and incomplete requests below are answered.
  qzrHTTPReply loaded;
  loaded.method = method;
  loaded.date = date;
  loaded.body = std::move(data);
  loaded.contentType = mime;
  loaded.flags = flags;
  reply(loaded);
}

void qzrHTTPConnection::loadFileRoute(const sys::Value& query, int64_t httptype, const std::string& method) {
  auto self = std::static_pointer_cast<qzrHTTPConnection>(shared_from_this());
  // Holding self keeps the connection alive until the loader calls back, and method is copied
  // because the caller's string may be gone by then.
  auto complete = [self, method](std::optional<double> date, std::optional<std::string> data, const std::string& mime,
                                 int64_t flags) { self->replyWithLoadedFile(method, date, std::move(data), mime, flags); };
  // When both are given, path wins and url is ignored.
  const sys::Value* path = qzrObjectForKey(query, "path");
  const sys::Value* url = qzrObjectForKey(query, "url");
  if (path && path->is_string()) {
    const std::string file = path->get<std::string>();
    if (!qzrHttpPathIsConfined(file)) {
      qzrWebLog(kQzrLogErrors, "reqloadfile path refused: " + file);
      replyWithLoadedFile(method, std::nullopt, std::nullopt, qzrhttpfileExptype(file), httptype | kQzrHttpFlagStoredOnly);
      return;
    }
    // Tries to answer at once from the store; when that yields nothing, the loader below gets the
    // same file and flags and answers through complete.
    if (auto loaded = qzrhttpfileLoadStored(file, httptype | kQzrHttpFlagStoredOnly, kQzrHttpInlineFileBytes)) {
      replyWithLoadedFile(method, loaded->date, std::move(loaded->data), loaded->mime, loaded->flags);
      return;
    }
    qzrhttpfiledownload(file, "127.0.0.1", 0, httptype | kQzrHttpFlagStoredOnly, complete);
  } else if (url && url->is_string()) {
    qzrhttpfiledownload(url->get<std::string>(), "127.0.0.1", 0, httptype | kQzrHttpFlagUrl, complete);
  } else {
    // Neither: the not-found page rather than no reply.
    replyWithLoadedFile(method, std::nullopt, std::nullopt, "text/html", httptype);
  }
}

// Puts the skin number into every "/skin/" folder of the path: "/a/skin/x.png" with skin 3 becomes
// "/a/skin03/x.png". A skin below 1 leaves the path unchanged.
std::string qzrHttpSkinPath(const std::string& path, int32_t skin) {
  if (skin < 1) return path;
  // Positions are found in the lower-cased copy and cut from the original. That works because
  // ASCII lowering keeps the length, and it leaves the case of the rest untouched.
  const std::string lowerPath = sys::asciiLower(path);
  std::string replaced;
  std::size_t from = 0;
  for (auto at = lowerPath.find("/skin/"); at != std::string::npos; at = lowerPath.find("/skin/", from)) {
    replaced += path.substr(from, at - from) + fmt::format("/skin{:02d}/", skin);
    // Six is the length of "/skin/", so the search goes on behind the folder. In the example it
    // was found at 2, from becomes 8, and "x.png" is added at the end.
    from = at + 6;
  }
  return replaced + path.substr(from);
}

void qzrHTTPConnection::webFileRoute(const std::string& requestPath, int64_t httptype, const std::string& method) {
  int64_t flags = httptype | kQzrHttpFlagWebFile;
  // The file keeps the case the page wrote: the cache and the download server name files
  // case-sensitively, so a lower-cased "/Investment_ajax/Inbox.htm" would name no file.
  // Only the skin folder is recognised in any case.
  std::string path = requestPath;
  if (sys::asciiLower(requestPath).find("/skin/") != std::string::npos) {
    flags |= kQzrHttpFlagSkin;
    path = qzrHttpSkinPath(requestPath, qzrSkinIndex());
  }
  // The empty test has to come first, since back() needs at least one character. A path ending in
  // "/" is checked under the name of the index page it stands for.
  if (path.empty() || !qzrHttpPathIsConfined(path.back() == '/' ? path + "index.htm" : path)) {
    qzrWebLog(kQzrLogErrors, "web file path refused: " + path);
    reply({200, method, std::nullopt, std::nullopt, flags, std::nullopt});
    return;
  }
  if (qzrWebLogOn(kQzrLogTraffic)) qzrWebLog(kQzrLogTraffic, "filedownload?" + path);
  auto self = std::static_pointer_cast<qzrHTTPConnection>(shared_from_this());
  auto complete = [self, method](std::optional<double> date, std::optional<std::string> data, const std::string& mime,
                                 int64_t loadedFlags) {
    self->replyWithLoadedFile(method, date, std::move(data), mime, loadedFlags);
  };
  // A stored file needs no server and no state of the main thread: a small one is read and
  // answered here, at once (a page's many files each paid two thread changes and a queue of
  // their own); a large one is read on a queue of its own, so the connection queue does not
  // wait for it.
  if (auto loaded = qzrhttpfileLoadStored(path, flags, kQzrHttpInlineFileBytes)) {
    replyWithLoadedFile(method, loaded->date, std::move(loaded->data), loaded->mime, loaded->flags);
    return;
  }
  // Names the stored copy on disk: a folder path is completed with index.htm first, so "/a/" looks
  // for the file of "/a/index.htm" with ".d" added.
  const std::string stored = qzrHttpfilepath(path.back() == '/' ? path + "index.htm" : path) + ".d";
  if (sys::exists(stored) && !sys::isDirectory(stored)) {
    // The copy exists but was not answered at once above, so no server address is looked up and
    // host and port stay empty.
    qzrhttpfiledownload(path, "", 0, flags, std::move(complete));
    return;
  }
  // Read here, before the post, so the task carries a plain copy and does not touch the
  // connection's fields from the main thread.
  const bool accountOpening = nTranseType_ == kQzrHttpTransferKH;
  // The server list lives on the main thread: the address is read there.
  sys::MainLoop::shared().post([path, flags, accountOpening, complete = std::move(complete)]() mutable {
    auto list = QZRServerListDeal::getShareClass();
    std::string host = accountOpening ? list->GetKHAddress() : list->GetZXAddress();
    int port = accountOpening ? list->GetKHPort() : list->GetZXPort();
    // Host and port fall back separately: a configured host with a port below 1 keeps the host and
    // gets only the default port.
    if (host.empty()) host = qzrHttpDefaultDownloadHost();
    if (port < 1) port = kQzrHttpDefaultDownloadPort;
    qzrhttpfiledownload(path, host, port, flags, std::move(complete));
  });
}
