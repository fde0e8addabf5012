// Loaded by WebKit into each web process that qzr-webengine's pages run in. Every page made in
// the process tells its view which process it is (the message "qzr-web-process" with the
// process id), so the engine's watch knows, without looking at the machine's process table,
// whose main thread to look at and which process to end; and the page answers the watch's
// question "qzr-ping" on that thread, where its scripts run, so an answer says the page is
// not stuck in one (a question costs no script).
#include <unistd.h>

#include <cstring>

#include <webkit2/webkit-web-extension.h>

namespace {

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
}
