// Loaded by WebKit into each web process that qzr-webengine's pages run in. Every page made in
// the process tells its view which process it is (the message "qzr-web-process" with the
// process id), so the engine's watch knows, without looking at the machine's process table,
// whose main thread to look at and which process to end; and the page answers the watch's
// question "qzr-ping" on that thread, where its scripts run, so an answer says the page is
// not stuck in one (a question costs no script).
//
// A page's alert and confirm say which frame opened them. Each window of the page's own script
// world has its alert and confirm wrapped as the window is made, before any script of its
// document runs: a call first tells the view the frame's address and whether it is the main
// frame, as WebKit knows them ("qzr-dialog-frame"), then opens the dialog, and tells the view
// when it is over ("qzr-dialog-done"). Nothing of the page's runs in between (its message is
// made text first), and scripts run one at a time here, so the dialog the view sees in between
// is that frame's. The address is WebKit's, never a text of the page's, and a frame's alert is
// reachable only from scripts of its own origin; a dialog opened some other way comes without
// one, and the client takes it for no page of its own.
#include <unistd.h>

#include <cstring>

#include <webkit2/webkit-web-extension.h>

namespace {

// Wraps the window's alert and confirm around `report`, called with true before the dialog
// and false after it. Made while no script of the page has run, so the built-ins it keeps are
// the window's own.
constexpr const char* kWrapDialogs = R"js((function (report) {
  var global = globalThis, toText = String, define = Object.defineProperty, apply = Reflect.apply;
  function wrap(name) {
    var native = global[name];
    if (typeof native !== 'function') return;
    var wrapped = function (message) {
      var given = arguments.length > 0, text = given ? toText(message) : '';
      report(true);
      try { return apply(native, global, given ? [text] : []); } finally { report(false); }
    };
    define(global, name, {value: wrapped, writable: true, enumerable: true, configurable: true});
  }
  wrap('alert');
  wrap('confirm');
}))js";

// The frame a window's dialogs come from, and the page to tell.
struct DialogSource {
  GWeakRef page;
  GWeakRef frame;
};

void forgetSource(gpointer data) {
  auto* source = static_cast<DialogSource*>(data);
  g_weak_ref_clear(&source->page);
  g_weak_ref_clear(&source->frame);
  delete source;
}

void reportDialog(gboolean opening, gpointer data) {
  auto* source = static_cast<DialogSource*>(data);
  auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&source->page));
  if (!page) return;
  WebKitUserMessage* message = nullptr;
  if (!opening) {
    message = webkit_user_message_new("qzr-dialog-done", nullptr);
  } else if (auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&source->frame))) {
    const char* url = webkit_frame_get_uri(frame);
    message = webkit_user_message_new("qzr-dialog-frame",
                                      g_variant_new("(sb)", url ? url : "", webkit_frame_is_main_frame(frame)));
    g_object_unref(frame);
  }
  if (message) webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
  g_object_unref(page);
}

void windowMade(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (!context) return;
  auto* source = new DialogSource;
  g_weak_ref_init(&source->page, page);
  g_weak_ref_init(&source->frame, frame);
  JSCValue* report = jsc_value_new_function(context, nullptr, G_CALLBACK(reportDialog), source, forgetSource,
                                            G_TYPE_NONE, 1, G_TYPE_BOOLEAN);
  JSCValue* wrap = jsc_context_evaluate(context, kWrapDialogs, -1);
  if (wrap && jsc_value_is_function(wrap)) {
    JSCValue* done = jsc_value_function_call(wrap, JSC_TYPE_VALUE, report, G_TYPE_NONE);
    if (done) g_object_unref(done);
  }
  jsc_context_clear_exception(context);
  if (wrap) g_object_unref(wrap);
  g_object_unref(report);
  g_object_unref(context);
}

gboolean onMessage(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
  if (std::strcmp(webkit_user_message_get_name(message), "qzr-ping") != 0) return FALSE;
  webkit_user_message_send_reply(message, webkit_user_message_new("qzr-pong", nullptr));
  return TRUE;
}

void pageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(onMessage), nullptr);
  WebKitUserMessage* message = webkit_user_message_new("qzr-web-process", g_variant_new_int32(static_cast<gint32>(::getpid())));
  webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(pageCreated), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(windowMade), nullptr);
}
