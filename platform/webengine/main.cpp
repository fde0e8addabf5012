// qzr-webengine: the client's web engine (WebKitGTK) in a process of its own. The client
// starts it when its first web view loads and speaks to it over the socket on descriptor 3
// (sys::PipeReader / writePipeMessage): it creates views, loads, evaluates scripts, forwards
// taps, scrolling and typing, and asks for the page's picture or waits for its next change;
// this process reports loads, asks the client about every navigation a page starts and
// answers script dialogs through it. Pages render in offscreen windows, at the engine's
// display clock (display_clock.h); with no display this process starts a
// private Xvfb (an authority cookie of its own, no TCP) and uses it. It takes no download.
// It leads a process group of its own (Xvfb and WebKit's processes are in it) and ends the
// whole group when it ends, from a signal handler too (which only unlinks and kills).
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include "platform/sys/message_pipe.h"
#include "platform/webengine/display_clock.h"
#include "platform/webengine/main_frame.h"
#include "platform/webengine/page_pictures.h"
#include "platform/webengine/page_watch.h"

namespace {

using nlohmann::json;

constexpr int kChannel = 3;

// A navigation waiting for the client's answer.
struct Question {
  WebKitPolicyDecision* decision = nullptr;
  std::string url;
  int type = 5;
};

// A message to the client about the page's loads, in the order they happened; a finish waits
// for the page's title (needsTitle) and what came after it waits behind it.
struct Outgoing {
  json message;
  bool needsTitle = false;
};

struct View {
  long id = 0;
  GtkWidget* window = nullptr;
  WebKitWebView* web = nullptr;
  // Which navigations became the page's loads, and how each ended.
  webengine::MainFrameLoad main;
  std::map<long, Question> decisions;
  std::map<long, WebKitScriptDialog*> dialogs;
  // Addresses of <a download> links just clicked: their navigation is a download.
  std::set<std::string> downloadLinks;
  // What the client is told of the page's changes and the pictures it takes.
  std::unique_ptr<webengine::PagePictures> pictures;
  std::deque<Outgoing> outgoing;
  long titleAsked = 0;  // the number of the title asked for the finish first in line, 0: none
};

std::map<long, std::unique_ptr<View>> views;
WebKitWebContext* context = nullptr;
long nextTicket = 1;
// The watch over the pages' web processes (made once the arguments are read).
webengine::PageWatch* watch = nullptr;

// What the end removes, in fixed buffers a signal handler may read.
char authorityFile[PATH_MAX];
char authorityFolder[PATH_MAX];
volatile pid_t xvfb = 0;
bool ownGroup = false;
// This process, whose main thread's id is the process's.
pid_t mainProcess = 0;

// The signals that end this process.
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Holds the end signals off the main thread while it lives: what the handler removes is made
// whole before the handler may look at it.
class EndSignalsHeld {
public:
  EndSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndSignals) sigaddset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, &before_);
  }
  ~EndSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

private:
  sigset_t before_;
};

// Ends this process, its display and WebKit's processes at once (all of them together, so
// none outlives the display and complains about it), leaving no file behind. Only
// async-signal-safe calls: signal handlers use it.
[[noreturn]] void endNow(int status) {
  if (authorityFile[0]) ::unlink(authorityFile);
  if (authorityFolder[0]) ::rmdir(authorityFolder);
  if (ownGroup) ::kill(0, SIGKILL);
  if (xvfb > 0) ::kill(xvfb, SIGKILL);
  _exit(status);
}

void send(const json& head, std::string_view bytes = {}) {
  if (sys::writePipeMessage(kChannel, head, bytes)) return;
  // The client is gone.
  endNow(0);
}

View* viewOf(const json& m) {
  auto it = views.find(m.value("v", 0L));
  return it == views.end() ? nullptr : it->second.get();
}

// Which view asked and the number of its call: answers carry both.
struct Call {
  long view;
  long id;
};

void titleForFinish(GObject* source, GAsyncResult* result, gpointer data);
long nextTitleAsk = 1;

// Sends the view's load messages in their order; a finish first asks the page's title
// (WebKit reports it after the load at times), and the messages after it wait meanwhile.
void flushEvents(View* view) {
  while (!view->outgoing.empty()) {
    Outgoing& next = view->outgoing.front();
    if (next.needsTitle) {
      if (!view->titleAsked) {
        view->titleAsked = nextTitleAsk++;
        webkit_web_view_evaluate_javascript(view->web, "document.title", -1, nullptr, nullptr, nullptr, titleForFinish,
                                            new Call{view->id, view->titleAsked});
      }
      return;
    }
    send(next.message);
    view->outgoing.pop_front();
  }
}

// The finish first in line goes with the title it has (none, when its page's process ended
// before it told), and what waited behind it follows.
void finishWithTitle(View* view, const std::string& title) {
  view->titleAsked = 0;
  if (!view->outgoing.empty() && view->outgoing.front().needsTitle) {
    view->outgoing.front().message["title"] = title;
    view->outgoing.front().needsTitle = false;
  }
  flushEvents(view);
}

// Questions about navigations and reports of loads go out in the order they happened, so the
// client judges a navigation by the page it came from and never hears an old load's end
// after a new one began.
void sendEvent(View* view, json message, bool needsTitle = false) {
  message["v"] = view->id;
  view->outgoing.push_back({std::move(message), needsTitle});
  flushEvents(view);
}

void sendEvent(View* view, const std::optional<json>& message) {
  if (!message) return;
  sendEvent(view, *message, message->value("t", "") == "finished");
}

// ---- a display of our own when there is none

std::string randomHex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::read(fd, raw.data(), bytes) != static_cast<ssize_t>(bytes)) {
    if (fd >= 0) ::close(fd);
    return {};
  }
  ::close(fd);
  return raw;
}

// An Xauthority file holding one MIT-MAGIC-COOKIE-1 for every local display.
bool writeAuthority(const std::string& path, const std::string& cookie) {
  auto field = [](std::string& out, const std::string& s) {
    out += static_cast<char>(s.size() >> 8);
    out += static_cast<char>(s.size() & 0xff);
    out += s;
  };
  std::string entry;
  entry += '\xff';  // FamilyWild
  entry += '\xff';
  field(entry, "");
  field(entry, "");
  field(entry, "MIT-MAGIC-COOKIE-1");
  field(entry, cookie);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = ::write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
  ::close(fd);
  return ok;
}

// Starts Xvfb on a free display it picks (-displayfd) and points GTK at it; the reason on
// failure. It listens on Linux's abstract socket only ("@/tmp/.X11-unix/X<n>", which clients
// try first), never on a socket file or TCP: the end kills it with the group, and a socket
// file would be left in /tmp/.X11-unix by every engine, where an abstract socket goes with
// the process.
std::optional<std::string> startXvfb() {
  const char* tmp = ::getenv("TMPDIR");
  const std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qzr-webengine-XXXXXX";
  if (pattern.size() + 16 >= sizeof authorityFolder) return std::string("the temporary folder's name is too long");
  {
    // A signal now waits until the folder and its key are made (or not) and named whole.
    const EndSignalsHeld held;
    std::strcpy(authorityFolder, pattern.c_str());
    if (!::mkdtemp(authorityFolder)) {
      authorityFolder[0] = 0;
      return std::string("no temporary folder for the display's authority");
    }
    std::snprintf(authorityFile, sizeof authorityFile, "%s/Xauthority", authorityFolder);
    const std::string cookie = randomHex(16);
    if (cookie.empty() || !writeAuthority(authorityFile, cookie)) return std::string("cannot write the display's authority");
  }
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::string("no pipe");
  const pid_t child = ::fork();
  if (child < 0) return std::string("cannot start Xvfb");
  if (child == 0) {
    // The display ends with this process, however it ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(pipeFds[1], 9);
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    // It gets nothing else of this process (the client's channel above all).
    ::close_range(3, 8, 0);
    ::close_range(10, ~0U, 0);
    ::execlp("Xvfb", "Xvfb", "-displayfd", "9", "-nolisten", "tcp", "-nolisten", "unix", "-auth", authorityFile,
             "-screen", "0", "1280x1024x24", "-nocursor", static_cast<char*>(nullptr));
    _exit(127);
  }
  xvfb = child;
  ::close(pipeFds[1]);
  std::string number;
  char c;
  while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(pipeFds[0]);
  if (number.empty()) {
    ::waitpid(xvfb, nullptr, 0);
    xvfb = 0;
    return std::string("Xvfb did not start (is the xvfb package installed?)");
  }
  ::setenv("DISPLAY", (":" + number).c_str(), 1);
  ::setenv("XAUTHORITY", authorityFile, 1);
  return std::nullopt;
}

// ---- events to the client

WebKitNavigationType navigationTypeOf(WebKitNavigationAction* action) {
  return webkit_navigation_action_get_navigation_type(action);
}

// The client's navigation types: link, form, back/forward, reload, form again, other.
int clientType(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return 0;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return 1;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return 2;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return 3;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return 4;
    default: return 5;
  }
}

// The kind of a navigation as the client judges it: a download, a new window (target=_blank,
// window.open) or a page of this view.
const char* kindOf(View* view, const std::string& url, WebKitPolicyDecisionType type) {
  if (view->downloadLinks.erase(url)) return "download";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return "newWindow";
  return "page";
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    // Shown when the engine can show it; anything else would be a download: not taken. The
    // client hears of it as a download, and the page's load ends there.
    if (webkit_response_policy_decision_is_mime_type_supported(response)) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    if (webkit_response_policy_decision_is_main_frame_main_resource(response)) {
      WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
      const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
      sendEvent(view, json{{"t", "navigate"}, {"d", 0}, {"url", uri ? uri : ""}, {"method", "GET"},
                           {"type", clientType(WEBKIT_NAVIGATION_TYPE_OTHER)}, {"kind", "download"}});
      sendEvent(view, view->main.failed(uri ? uri : "", false,
                                        {{"code", 102}, {"domain", "WebKitErrorDomain"}, {"description", "Frame load interrupted"}}));
    }
    return TRUE;
  }
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string url = webkit_uri_request_get_uri(request) ? webkit_uri_request_get_uri(request) : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    // The client's own load is not asked about again; one it replaced before WebKit asked
    // about it is dropped.
    switch (view->main.judge(url, webkit_navigation_action_is_user_gesture(action))) {
      case webengine::MainFrameLoad::Verdict::Own: webkit_policy_decision_use(decision); return TRUE;
      case webengine::MainFrameLoad::Verdict::Drop: webkit_policy_decision_ignore(decision); return TRUE;
      case webengine::MainFrameLoad::Verdict::Ask: break;
    }
  }
  const std::string kind = kindOf(view, url, type);
  // An empty document carries nothing; every other address (data: and blob: too) is the
  // client's to judge.
  if (kind == "page" && (url == "about:blank" || url == "about:srcdoc")) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  const char* method = webkit_uri_request_get_http_method(request);
  json message = {{"t", "navigate"},
                  {"url", url},
                  {"method", method ? method : "GET"},
                  {"type", clientType(navigationTypeOf(action))},
                  {"kind", kind}};
  if (kind != "page") {
    // Never taken here: a download is refused whatever the client says, and a new window is
    // opened by the client (in this view or a page of its own) when it allows it.
    webkit_policy_decision_ignore(decision);
    message["d"] = 0;
    sendEvent(view, message);
    return TRUE;
  }
  const long ticket = nextTicket++;
  g_object_ref(decision);
  view->decisions[ticket] = {decision, url, message["type"].get<int>()};
  message["d"] = ticket;
  sendEvent(view, message);
  return TRUE;
}

// window.open: never a window of WebKit's own; the client judges the address as a new window.
GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  auto* view = static_cast<View*>(data);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string url = request && webkit_uri_request_get_uri(request) ? webkit_uri_request_get_uri(request) : "";
  if (url.empty() || url == "about:blank") return nullptr;
  sendEvent(view, json{{"t", "navigate"}, {"d", 0}, {"url", url}, {"method", "GET"},
                       {"type", clientType(navigationTypeOf(action))}, {"kind", "newWindow"}});
  return nullptr;
}

View* viewOfWeb(WebKitWebView* web) {
  for (auto& [id, view] : views)
    if (view->web == web) return view.get();
  return nullptr;
}

// Nothing a page offers is saved: every download is cancelled before it has a file, and the
// client hears of it (a navigation of the kind download, which it may only refuse).
gboolean refuseDestination(WebKitDownload*, gchar*, gpointer) { return TRUE; }

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(refuseDestination), nullptr);
  webkit_download_cancel(download);
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  View* view = viewOfWeb(webkit_download_get_web_view(download));
  if (!view) return;
  sendEvent(view, json{{"t", "navigate"}, {"d", 0}, {"url", uri ? uri : ""}, {"method", "GET"},
                       {"type", clientType(WEBKIT_NAVIGATION_TYPE_OTHER)}, {"kind", "download"}});
}

// Marks a click on an <a download> link before its navigation is asked about.
constexpr const char* kDownloadLinkScript =
    "window.addEventListener('click',function(e){var a=e.target;while(a&&!(a.tagName==='A'&&a.hasAttribute('download')))"
    "a=a.parentElement;if(a&&a.href&&window.webkit&&webkit.messageHandlers.qzrDownloadLink)"
    "webkit.messageHandlers.qzrDownloadLink.postMessage(String(a.href));},true);";

void onDownloadLink(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* view = static_cast<View*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  char* text = value ? jsc_value_to_string(value) : nullptr;
  if (text && view->downloadLinks.size() < 64) view->downloadLinks.insert(text);
  g_free(text);
}

// The page's title for the finish first in line: the page's own, as WebKit may report it
// only after the load.
void titleForFinish(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Call> call(static_cast<Call*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  std::string title;
  if (value && jsc_value_is_string(value)) {
    char* s = jsc_value_to_string(value);
    title = s ? s : "";
    g_free(s);
  }
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  auto it = views.find(call->view);
  if (it == views.end() || it->second->titleAsked != call->id) return;
  finishWithTitle(it->second.get(), title);
}

std::string uriOf(WebKitWebView* web) {
  const char* uri = webkit_web_view_get_uri(web);
  return uri ? uri : "";
}

// The main frame's loads: the client hears which navigation became the page's load (WebKit
// asks about frames' navigations and anchors alike) and how it ended.
void onLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer data) {
  auto* view = static_cast<View*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED: sendEvent(view, view->main.started(uriOf(web))); break;
    case WEBKIT_LOAD_REDIRECTED: break;
    case WEBKIT_LOAD_COMMITTED:
      view->pictures->changedWhole();
      webkit_web_view_set_zoom_level(web, 1);  // a new document starts at its own text size
      sendEvent(view, view->main.committed(uriOf(web)));
      break;
    case WEBKIT_LOAD_FINISHED: sendEvent(view, view->main.finished(uriOf(web))); break;
  }
}

// The view's address changed, or its loading: with no load of the main frame, the page moved
// within its document (an anchor, the history API).
void onUri(WebKitWebView* web, GParamSpec*, gpointer data) {
  auto* view = static_cast<View*>(data);
  sendEvent(view, view->main.addressChanged(uriOf(web), webkit_web_view_is_loading(web)));
}

void onLoading(WebKitWebView* web, GParamSpec*, gpointer data) {
  auto* view = static_cast<View*>(data);
  sendEvent(view, view->main.loadingChanged(uriOf(web), webkit_web_view_is_loading(web)));
}

// A navigation took an item of WebKit's history: a page a person goes back to (a script's
// navigation while the page loads, a reload and a move in the history take none).
void onHistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem* added, gpointer, gpointer data) {
  if (added) static_cast<View*>(data)->main.entryAdded();
}

// The page's title as it is now (a script may change it): the client answers its title
// without asking the page.
void onTitle(WebKitWebView* web, GParamSpec*, gpointer data) {
  auto* view = static_cast<View*>(data);
  const char* title = webkit_web_view_get_title(web);
  sendEvent(view, json{{"t", "title"}, {"title", title ? title : ""}});
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* view = static_cast<View*>(data);
  // A load cut short (stopped, replaced) or answered with nothing to show (a 204, a
  // navigation the client refused at its redirect) is no failure of the page: it stops.
  const bool quiet = g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
                     g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
  sendEvent(view, view->main.failed(uri ? uri : "", quiet,
                                    {{"code", error->code},
                                     {"domain", g_quark_to_string(error->domain)},
                                     {"description", error->message ? error->message : ""}}));
  return TRUE;
}

gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto* view = static_cast<View*>(data);
  const auto kind = webkit_script_dialog_get_dialog_type(dialog);
  const char* message = webkit_script_dialog_get_message(dialog);
  // Prompts and leave-page questions: declined.
  if (kind != WEBKIT_SCRIPT_DIALOG_ALERT && kind != WEBKIT_SCRIPT_DIALOG_CONFIRM) return TRUE;
  // An alert waits until the customer has closed it, a confirm until they have answered, as
  // in a browser: a page that alerts in a loop shows one box at a time.
  const long ticket = nextTicket++;
  view->dialogs[ticket] = webkit_script_dialog_ref(dialog);
  // The page waits for the client's answer, not hung meanwhile.
  watch->setWaitingForClient(view->id, true);
  send({{"t", kind == WEBKIT_SCRIPT_DIALOG_ALERT ? "alert" : "confirm"},
        {"v", view->id},
        {"d", ticket},
        {"message", message ? message : ""}});
  return TRUE;
}

// The page drew something new in a part of it since the client last looked.
gboolean onDamage(GtkWidget*, GdkEvent* event, gpointer data) {
  static_cast<View*>(data)->pictures->changed(event->expose.area);
  return FALSE;
}

// The text size the page asks for with its body's -webkit-text-size-adjust (a percentage),
// which desktop WebKit does not apply: the text alone is zoomed by as much.
constexpr const char* kTextSizeScript =
    "(function(){var p=CSSStyleDeclaration.prototype,n=Object.getOwnPropertyDescriptor(p,'webkitTextSizeAdjust'),"
    "kept=new WeakMap();Object.defineProperty(p,'webkitTextSizeAdjust',{configurable:true,"
    "get:function(){return n&&n.get?n.get.call(this):(kept.get(this)||'');},"
    "set:function(v){if(n&&n.set)n.set.call(this,v);else kept.set(this,String(v));"
    "var b=document.body;if(b&&this===b.style&&window.webkit&&webkit.messageHandlers.qzrTextSize)"
    "webkit.messageHandlers.qzrTextSize.postMessage(String(v));}});})();";

void onTextSize(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* view = static_cast<View*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  char* text = value ? jsc_value_to_string(value) : nullptr;
  const double percent = text ? std::atof(text) : 0;
  g_free(text);
  // "auto", "none" and nonsense leave the text at its own size.
  const double zoom = percent >= 20 && percent <= 500 ? percent / 100 : 1;
  webkit_settings_set_zoom_text_only(webkit_web_view_get_settings(view->web), TRUE);
  webkit_web_view_set_zoom_level(view->web, zoom);
}

gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) { return TRUE; }

// ---- requests from the client

// The page's size in points (the scale makes the pixels).
void resize(View* view, const json& m) {
  const int w = std::max(1, m.value("w", 320)), h = std::max(1, m.value("h", 480));
  gtk_widget_set_size_request(GTK_WIDGET(view->web), w, h);
  gtk_window_resize(GTK_WINDOW(view->window), w, h);
  if (view->pictures) view->pictures->changedWhole();
}

void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data);
gboolean onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data);

void create(const json& m) {
  auto view = std::make_unique<View>();
  view->id = m.value("v", 0L);
  view->window = gtk_offscreen_window_new();
  view->web = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  const long id = view->id;
  view->pictures = std::make_unique<webengine::PagePictures>(
      view->window, GTK_WIDGET(view->web), [id](long request, webengine::PagePictures::Picture picture) {
        send({{"t", "frame"}, {"v", id}, {"id", request}, {"w", picture.width}, {"h", picture.height}, {"parts", std::move(picture.parts)}},
             picture.bytes);
      });
  resize(view.get(), m);
  WebKitSettings* settings = webkit_web_view_get_settings(view->web);
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_default_charset(settings, "utf-8");
  // Drawn on the CPU: the page lives in an off-screen window and goes to the client as a
  // bitmap, so compositing layers through GL (Mesa's software renderer under Xvfb) only adds
  // a compositor thread and a GPU painter that cost a third more of the machine per page.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(view->window), GTK_WIDGET(view->web));
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view->web);
  g_signal_connect(content, "script-message-received::qzrTextSize", G_CALLBACK(onTextSize), view.get());
  webkit_user_content_manager_register_script_message_handler(content, "qzrTextSize");
  WebKitUserScript* textSize = webkit_user_script_new(kTextSizeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, textSize);
  webkit_user_script_unref(textSize);
  g_signal_connect(content, "script-message-received::qzrDownloadLink", G_CALLBACK(onDownloadLink), view.get());
  webkit_user_content_manager_register_script_message_handler(content, "qzrDownloadLink");
  WebKitUserScript* downloadLink = webkit_user_script_new(kDownloadLinkScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, downloadLink);
  webkit_user_script_unref(downloadLink);
  g_signal_connect(view->web, "decide-policy", G_CALLBACK(onDecidePolicy), view.get());
  g_signal_connect(view->web, "load-changed", G_CALLBACK(onLoadChanged), view.get());
  g_signal_connect(view->web, "notify::title", G_CALLBACK(onTitle), view.get());
  g_signal_connect(view->web, "notify::uri", G_CALLBACK(onUri), view.get());
  g_signal_connect(view->web, "notify::is-loading", G_CALLBACK(onLoading), view.get());
  g_signal_connect(webkit_web_view_get_back_forward_list(view->web), "changed", G_CALLBACK(onHistoryChanged), view.get());
  g_signal_connect(view->web, "create", G_CALLBACK(onCreate), view.get());
  g_signal_connect(view->web, "load-failed", G_CALLBACK(onLoadFailed), view.get());
  g_signal_connect(view->web, "script-dialog", G_CALLBACK(onScriptDialog), view.get());
  g_signal_connect(view->web, "context-menu", G_CALLBACK(onContextMenu), view.get());
  g_signal_connect(view->web, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), view.get());
  g_signal_connect(view->web, "user-message-received", G_CALLBACK(onUserMessage), view.get());
  g_signal_connect(view->window, "damage-event", G_CALLBACK(onDamage), view.get());
  gtk_widget_show_all(view->window);
  watch->addPage(view->id, view->web);
  views[view->id] = std::move(view);
}

void destroy(View* view) {
  for (auto& [ticket, question] : view->decisions) {
    webkit_policy_decision_ignore(question.decision);
    g_object_unref(question.decision);
  }
  for (auto& [ticket, dialog] : view->dialogs) {
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  }
  gtk_widget_destroy(view->window);
  watch->removePage(view->id);
  views.erase(view->id);
}

// ---- web processes that reported themselves, died or hang

// A page's web process names itself (the web process extension): the watch asks it, and the
// client hears of it (tests look at it).
gboolean onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (std::strcmp(webkit_user_message_get_name(message), "qzr-web-process") != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_INT32)) return TRUE;
  const pid_t pid = static_cast<pid_t>(g_variant_get_int32(parameters));
  if (watch->setProcess(view->id, pid)) send({{"t", "webProcess"}, {"v", view->id}, {"pid", pid}});
  return TRUE;
}

void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* view = static_cast<View*>(data);
  view->pictures->changedWhole();
  watch->processEnded(view->id);
  // One the watch ended (not answering, or stopped) was ended through WebKit: "unresponsive",
  // whichever way it stopped; one that died otherwise "crashed".
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory"
                    : reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API  ? "unresponsive"
                                                                      : "crashed";
  view->main.pageEnded();
  if (view->titleAsked) finishWithTitle(view, "");
  sendEvent(view, json{{"t", "pageEnded"}, {"reason", why}});
}

// An address as WebKit writes it, as its questions about navigations name it.
std::string addressAsWebKitWrites(const std::string& url) {
  WebKitURIRequest* request = webkit_uri_request_new(url.c_str());
  const char* address = webkit_uri_request_get_uri(request);
  std::string written = address ? address : url;
  g_object_unref(request);
  return written;
}

void load(View* view, const json& m) {
  const std::string url = m.value("url", "");
  WebKitURIRequest* request = webkit_uri_request_new(url.c_str());
  if (auto headers = m.find("headers"); headers != m.end() && headers->is_object()) {
    SoupMessageHeaders* h = webkit_uri_request_get_http_headers(request);
    for (auto& [name, value] : headers->items())
      if (h && value.is_string()) soup_message_headers_replace(h, name.c_str(), value.get<std::string>().c_str());
  }
  const char* address = webkit_uri_request_get_uri(request);
  view->main.clientLoads(address ? address : url);
  webkit_web_view_load_request(view->web, request);
  g_object_unref(request);
}

void evaluated(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Call> call(static_cast<Call*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  std::string text;
  // Answers as the platform's script call did: a value's text, nothing for undefined and null.
  if (value && !jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
    char* s = jsc_value_to_string(value);
    text = s ? s : "";
    g_free(s);
  }
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  send({{"t", "evaluated"}, {"v", call->view}, {"id", call->id}, {"value", text}});
}

void snapshotTaken(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Call> call(static_cast<Call*>(data));
  GError* error = nullptr;
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!surface) {
    send({{"t", "frame"}, {"v", call->view}, {"id", call->id}, {"w", 0}, {"h", 0}, {"error", error ? error->message : "no snapshot"}});
    if (error) g_error_free(error);
    return;
  }
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::string_view pixels(reinterpret_cast<const char*>(cairo_image_surface_get_data(surface)),
                          static_cast<std::size_t>(stride) * static_cast<std::size_t>(h));
  send({{"t", "frame"}, {"v", call->view}, {"id", call->id}, {"w", w}, {"h", h},
        {"parts", json::array({{{"x", 0}, {"y", 0}, {"w", w}, {"h", h}, {"stride", stride}}})}},
       pixels);
  cairo_surface_destroy(surface);
}

GdkDevice* pointer() {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

void sendPointer(View* view, GdkEventType type, double x, double y) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view->web));
  if (!window) return;
  GdkEvent* event = gdk_event_new(type);
  if (type == GDK_MOTION_NOTIFY) {
    event->motion.window = GDK_WINDOW(g_object_ref(window));
    event->motion.x = x;
    event->motion.y = y;
    event->motion.time = GDK_CURRENT_TIME;
  } else {
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.x = x;
    event->button.y = y;
    event->button.button = 1;
    event->button.time = GDK_CURRENT_TIME;
    if (type == GDK_BUTTON_RELEASE) event->button.state = GDK_BUTTON1_MASK;
  }
  if (GdkDevice* device = pointer()) gdk_event_set_device(event, device);
  gtk_main_do_event(event);
  gdk_event_free(event);
}

void tap(View* view, double x, double y) {
  gtk_widget_grab_focus(GTK_WIDGET(view->web));
  sendPointer(view, GDK_MOTION_NOTIFY, x, y);
  sendPointer(view, GDK_BUTTON_PRESS, x, y);
  sendPointer(view, GDK_BUTTON_RELEASE, x, y);
}

void runScript(View* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view->web, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void handle(const json& m) {
  const std::string t = m.value("t", "");
  if (t == "ping") return send({{"t", "pong"}});
  if (t == "create") return create(m);
  View* view = viewOf(m);
  if (!view) {
    // Answer what waits for an answer, so the client never waits for a view already gone.
    if (t == "eval") send({{"t", "evaluated"}, {"v", m.value("v", 0L)}, {"id", m.value("id", 0L)}, {"value", ""}});
    if (t == "snapshot") send({{"t", "frame"}, {"v", m.value("v", 0L)}, {"id", m.value("id", 0L)}, {"w", 0}, {"h", 0}});
    return;
  }
  if (t == "destroy") return destroy(view);
  if (t == "resize") return resize(view, m);
  if (t == "visible") {
    // A page not on the client's screen is hidden here too: WebKit then neither draws nor
    // animates it, and the watch does not ask it.
    const bool shown = m.value("shown", true);
    if (shown) {
      gtk_widget_show_all(view->window);
    } else {
      gtk_widget_hide(view->window);
      view->pictures->hidden();
    }
    watch->setShown(view->id, shown);
    return;
  }
  if (t == "load") return load(view, m);
  if (t == "html") {
    const std::string html = m.value("html", "");
    const std::string base = m.value("base", "");
    view->main.clientLoads(base.empty() ? "about:blank" : addressAsWebKitWrites(base));
    webkit_web_view_load_html(view->web, html.c_str(), base.empty() ? nullptr : base.c_str());
    return;
  }
  if (t == "stop") {
    view->main.clientStops();
    return webkit_web_view_stop_loading(view->web);
  }
  if (t == "decide") {
    auto it = view->decisions.find(m.value("d", 0L));
    if (it == view->decisions.end()) return;
    const Question question = it->second;
    view->decisions.erase(it);
    if (m.value("allow", false)) {
      view->main.allowed(question.url, question.type, m.value("own", false));
      webkit_policy_decision_use(question.decision);
    } else {
      webkit_policy_decision_ignore(question.decision);
    }
    g_object_unref(question.decision);
    return;
  }
  if (t == "answered") {
    auto it = view->dialogs.find(m.value("d", 0L));
    if (it == view->dialogs.end()) return;
    if (webkit_script_dialog_get_dialog_type(it->second) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
      webkit_script_dialog_confirm_set_confirmed(it->second, m.value("yes", false));
    webkit_script_dialog_close(it->second);
    webkit_script_dialog_unref(it->second);
    view->dialogs.erase(it);
    if (view->dialogs.empty()) watch->setWaitingForClient(view->id, false);
    return;
  }
  if (t == "eval") {
    const std::string script = m.value("script", "");
    webkit_web_view_evaluate_javascript(view->web, script.c_str(), -1, nullptr, nullptr, nullptr, evaluated,
                                        new Call{view->id, m.value("id", 0L)});
    return;
  }
  if (t == "snapshot") {
    const long id = m.value("id", 0L);
    // A hidden page has no picture (WebKit would not answer): an empty one at once.
    if (!gtk_widget_get_visible(view->window)) {
      send({{"t", "frame"}, {"v", view->id}, {"id", id}, {"w", 0}, {"h", 0}});
      return;
    }
    // The view waits for the page's next change.
    const std::string kind = m.value("kind", "");
    if (kind == "changes") return view->pictures->waitForChange(id, m.value("base", false));
    // The whole page painted anew: for the view (which then holds all that changed) or for a
    // tool that looks at it.
    if (kind == "page") view->pictures->tookWhole();
    webkit_web_view_get_snapshot(view->web, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                 snapshotTaken, new Call{view->id, id});
    return;
  }
  if (t == "tap") return tap(view, m.value("x", 0.0), m.value("y", 0.0));
  if (t == "scroll") {
    runScript(view, "window.scrollBy(" + std::to_string(m.value("dx", 0.0)) + "," + std::to_string(m.value("dy", 0.0)) + ")");
    return;
  }
  if (t == "text") {
    // Typed text goes into the focused field as the platform's text input does.
    runScript(view, "document.execCommand('insertText', false, " + json(m.value("text", "")).dump() + ")");
    return;
  }
  if (t == "key") {
    const std::string key = m.value("key", "");
    if (key == "Backspace") runScript(view, "document.execCommand('delete', false)");
    else if (key == "Enter")
      runScript(view,
                "(function(){var e=document.activeElement;if(!e)return;"
                "if(e.tagName==='TEXTAREA'){document.execCommand('insertText',false,'\\n');return;}"
                "if(e.form){if(e.form.requestSubmit)e.form.requestSubmit();else e.form.submit();}})()");
    return;
  }
}

gboolean onChannel(gint fd, GIOCondition condition, gpointer) {
  if (!(condition & G_IO_IN)) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  static sys::PipeReader reader(fd);
  // Every message that came whole with this one is handled before the channel is polled again.
  do {
    auto message = reader.read();
    if (!message) {
      gtk_main_quit();
      return G_SOURCE_REMOVE;
    }
    json m = json::parse(message->head, nullptr, false);
    if (m.is_object()) handle(m);
  } while (reader.holdsMessage());
  return G_SOURCE_CONTINUE;
}

// The end is the main thread's: a library starts a thread of its own before main() runs, and
// the handler, run there, would look at the display's folder while the main thread makes it
// (and kill the group after the main thread had made it: the folder was left). A signal taken
// on another thread of this process is passed on to the main thread; a child forked before
// its exec ends as this process does.
void onSignal(int signal) {
  if (::getpid() == mainProcess && ::gettid() != mainProcess) {
    ::tgkill(mainProcess, mainProcess, signal);
    return;
  }
  endNow(0);
}

// The web process extension's folder, beside this program (the build puts it there).
std::string extensionFolder() {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
  path = path.substr(0, path.rfind('/') + 1);
  return path + "qzr-webengine-extensions";
}

}  // namespace

int main(int argc, char** argv) {
  mainProcess = ::getpid();
  // A group of its own (the client starts it so): the end takes Xvfb and WebKit's processes.
  ownGroup = ::getpgrp() == ::getpid() || ::setpgid(0, 0) == 0;
  // Everything this process and WebKit's write under the client's home (caches, the
  // display's key) is the user's alone.
  ::umask(077);
  ::signal(SIGPIPE, SIG_IGN);
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigfillset(&action.sa_mask);
  for (int signal : kEndSignals) ::sigaction(signal, &action, nullptr);
  // This process ends with the client, however the client ends.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() == 1) return 0;
  struct stat st;
  if (::fstat(kChannel, &st) != 0) {
    std::fprintf(stderr, "qzr-webengine: started by qzr-mobile only (no channel on descriptor 3)\n");
    return 2;
  }
  // The channel is this process's alone: neither Xvfb nor WebKit's processes inherit it.
  ::fcntl(kChannel, F_SETFD, FD_CLOEXEC);
  // The device scale: pages are drawn at the client's pixels per point. How long a web
  // process may take to answer: the client's answer deadline.
  double answerLimit = 10;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0) ::setenv("GDK_SCALE", argv[i + 1], 1);
    if (std::strcmp(argv[i], "--answer-deadline") == 0 && std::atof(argv[i + 1]) > 0) answerLimit = std::atof(argv[i + 1]);
  }
  // QZR_WEBENGINE_WATCH=off leaves the pages unwatched (bench_web_engine_idle measures the
  // watch's cost so).
  const char* watchSetting = ::getenv("QZR_WEBENGINE_WATCH");
  static webengine::PageWatch pageWatch(
      std::chrono::duration_cast<webengine::PageWatch::Clock::duration>(std::chrono::duration<double>(answerLimit)),
      !(watchSetting && std::strcmp(watchSetting, "off") == 0));
  watch = &pageWatch;
  // Pages are drawn at the engine's display clock, whatever the display.
  webengine::useEngineDisplayClock();
  ::setenv("GDK_BACKEND", "x11", 0);
  ::unsetenv("GTK_MODULES");
  const char* display = ::getenv("DISPLAY");
  if (!display || !*display) {
    if (auto failure = startXvfb()) {
      send({{"t", "fatal"}, {"reason", *failure}});
      endNow(1);
    }
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    send({{"t", "fatal"}, {"reason", "no display for the web engine"}});
    endNow(1);
  }
  // Cookies, caches and storage live in memory only and end with this process.
  context = webkit_web_context_new_ephemeral();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  g_signal_connect(context, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
  // Each web process's pages name the process to the watch.
  const std::string extensions = extensionFolder();
  if (::access(extensions.c_str(), R_OK | X_OK) == 0)
    webkit_web_context_set_web_extensions_directory(context, extensions.c_str());
  else
    std::fprintf(stderr, "qzr-webengine: no %s: pages' web processes go unwatched\n", extensions.c_str());
  g_unix_fd_add(kChannel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onChannel, nullptr);
  send({{"t", "ready"}, {"version", std::to_string(webkit_get_major_version()) + "." +
                                        std::to_string(webkit_get_minor_version()) + "." +
                                        std::to_string(webkit_get_micro_version())}});
  gtk_main();
  endNow(0);
}
