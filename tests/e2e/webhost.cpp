// qzr-webhost: the client's web road alone, for tests in a real browser. It makes a home of
// its own, points the client's configuration at the qzr-sim ports it is given, opens the
// server links and the loopback server as the application does, and prints
//
//     QZR-WEB-URL <url of service/index.htm, with the loopback server's secret>
//
// Then it reads one JSON command a line on standard input and answers one JSON line:
//   {"cmd":"state"}  what the application shows and keeps: the status-bar text, the
//                    notifications posted (with their objects), the hub messages, the files
//                    and the CRC list under "HttpServer", the page map
//   {"cmd":"login"}  records an ordinary trading session of the sample customer, so that the
//                    session's values answer
//   {"cmd":"link","source":URL,"target":URL,"type":N}
//                    runs the container's real link decision: a qzrWebView loads the source
//                    page, then the page shown navigates to the target (navigation type N,
//                    0 a link by default); answers whether the target loads, the URLs the
//                    stacked views were asked to load afterwards, the stack's size, the hub
//                    messages (the busy indicator's 10049 counted apart), the owner's risk
//                    signs and the message boxes shown
//   {"cmd":"quit"}   closes everything and ends (so does the end of the input)
//
// --warm fills the web-file cache with the first-start copy of the shipped folders before the
// loopback server starts (its check, action 3010, then names the files the server changed);
// without it the cache starts empty and every page comes from the download service.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_http_file_path.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_keychain.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_status_bar.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_zj_account_info.h"
#include "core/qzr_message_box.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_stock_info.h"
#include "platform/net/io_threads.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/object.h"
#include "platform/sys/param.h"
#include "platform/sys/plist.h"
#include "platform/sys/queue.h"
#include "platform/sys/value.h"
#include "platform/ui/device.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "quotes/qzr_user_stock.h"
#include "sim/engine/sim_roles.h"
#include "web/qzr_http_data.h"
#include "web/qzr_http_server.h"
#include "web/qzr_web_registration.h"
#include "web/qzr_web_view.h"

namespace fs = std::filesystem;

namespace {

// The sample device's saved mobile number: the links send it as their own MobileCode.
constexpr const char* kWebHostMobileCode = "13800138000";
// The sample customer of the trading book (branch 0001), for the "login" command.
constexpr const char* kWebHostAccount = "10880001";
constexpr const char* kWebHostBranch = "0001";

struct WebHostOptions {
  std::map<int, int> portOfDemoPort;  // a role's demo port -> the simulator's port
  bool warm = false;
  bool keepHome = false;
  fs::path home;
};

int webHostUsage(const std::string& why) {
  std::fprintf(stderr,
               "qzr-webhost: %s\n"
               "usage: qzr-webhost --port ROLE=PORT... [--warm] [--home DIR] [--keep-home]\n"
               "  --port ROLE=PORT  a qzr-sim listener (roles as qzr-sim prints them)\n"
               "  --warm            fill the web-file cache with the first-start copy first\n"
               "  --home DIR        the home folder (default: a new temporary one, removed at the end)\n",
               why.c_str());
  return 2;
}

std::optional<WebHostOptions> parseWebHostOptions(int argc, char** argv, std::string& error) {
  WebHostOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--warm") {
      options.warm = true;
    } else if (arg == "--keep-home") {
      options.keepHome = true;
    } else if (arg == "--home" && i + 1 < argc) {
      options.home = argv[++i];
    } else if (arg == "--port" && i + 1 < argc) {
      const std::string portArg = argv[++i];
      const auto eq = portArg.find('=');
      const auto role = eq == std::string::npos ? std::nullopt : sim::roleFromName(portArg.substr(0, eq));
      if (!role) {
        error = "bad --port " + portArg;
        return std::nullopt;
      }
      const int port = std::atoi(portArg.c_str() + eq + 1);
      if (port <= 0 || port > 65535) {
        error = "bad port in " + portArg;
        return std::nullopt;
      }
      options.portOfDemoPort[sim::roleInfo(*role).demoPort] = port;
    } else {
      error = "unknown argument " + arg;
      return std::nullopt;
    }
  }
  if (options.portOfDemoPort.empty()) {
    error = "no --port given";
    return std::nullopt;
  }
  return options;
}

// Documents/qzrSystermSetting.plist: the shipped configuration with each demo port replaced
// by the simulator's, which the client reads before the bundle's copy.
bool writeWebHostConfiguration(const std::map<int, int>& portOfDemoPort) {
  const fs::path shipped = fs::path(QZR_RESOURCE_DIR) / "WKVN_iphone.bundle/plist/qzrSystermSetting.plist";
  auto text = sys::readFile(shipped);
  if (!text) return false;
  for (const auto& [demo, port] : portOfDemoPort) {
    const std::string from = "<string>" + std::to_string(demo) + "</string>";
    const std::string to = "<string>" + std::to_string(port) + "</string>";
    for (auto at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
      text->replace(at, from.size(), to);
  }
  return sys::writeFileAtomic(sys::Home::documentsDir() / "qzrSystermSetting.plist", *text);
}

// The first-start copy of the shipped web folders, as the application object makes it.
void copyShippedWebFolders() {
  std::vector<std::string> folders = {"service", "pub"};
  if (auto config = QZRCSystermConfig::getShareClass()) {
    const auto it = config->pDict().find("qzrBrandWebFolders");
    if (it != config->pDict().end() && it->is_array())
      for (const auto& folder : *it)
        if (folder.is_string()) folders.push_back(folder.get<std::string>());
  }
  folders.push_back("sjkh");
  for (const auto& folder : folders) QZRAppObj::qzrCopyAjaxDataFromBundle("WKVN_iphone", folder);
}

std::vector<std::shared_ptr<qzrMoblieStockComm>> webHostComms() {
  return {qzrMoblieStockComm::getShareInstance(), qzrMoblieStockComm::getSharehqInstance(),
          qzrMoblieStockComm::getSharezxInstance()};
}

bool webHostLinksOpen() {
  for (const auto& comm : webHostComms()) {
    auto link = comm->dataSocket();
    if (!link || link->sessionflag() != kQzrLinkOpen) return false;
  }
  return true;
}

sys::Value paramJson(const sys::Param& param) {
  switch (param.kind()) {
    case sys::Param::Kind::None: return nullptr;
    case sys::Param::Kind::Int: return param.asInt();
    case sys::Param::Kind::Text: return param.asText();
    case sys::Param::Kind::Dictionary: {
      auto value = param.valueRef();
      return value ? *value : sys::Value();
    }
    case sys::Param::Kind::Object: {
      if (auto stock = param.asObject<qzrStockInfo>()) return sys::Value{{"stockCode", stock->stockCode().value_or("")}};
      auto object = param.asObject<sys::Object>();
      return object ? "<" + object->className() + ">" : std::string("<gone>");
    }
  }
  return nullptr;
}

// Everything under Library/Documents/HttpServer: relative path -> size in bytes.
sys::Value webHostFiles() {
  sys::Value files = sys::Value::object();
  const fs::path root = sys::Home::libraryDocumentsDir() / "HttpServer";
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec)) files[fs::relative(it->path(), root).generic_string()] = it->file_size(ec);
  }
  return files;
}

// The owner of the link command's web view: what the container hands it.
class WebHostLinkOwner : public qzrWebViewDelegate {
public:
  std::vector<std::string> riskSigns;
  std::optional<bool> setRiskSign(const std::string& sign) override {
    riskSigns.push_back(sign);
    return true;
  }
};

class WebHost {
public:
  explicit WebHost(WebHostOptions options) : options_(std::move(options)) {}

  int run();

private:
  bool setUp();
  void record();
  void command(const std::string& line);
  sys::Value state() const;
  void login();
  sys::Value link(const sys::Value& request);
  void quit();
  void answer(const sys::Value& value) {
    std::printf("%s\n", value.dump().c_str());
    std::fflush(stdout);
  }

  WebHostOptions options_;
  bool madeHome_ = false;
  std::shared_ptr<qzrlocalHTTPServer> server_;
  std::shared_ptr<ui::Window> window_;
  std::vector<sys::ObserverToken> observers_;
  sys::Value notifications_ = sys::Value::array();
  sys::Value hubMessages_ = sys::Value::array();
};

bool WebHost::setUp() {
  if (options_.home.empty()) {
    char pattern[] = "/tmp/qzr-webhost-XXXXXX";
    if (!::mkdtemp(pattern)) return false;
    options_.home = pattern;
    madeHome_ = true;
  }
  sys::Home::setRoot(options_.home);
  if (!writeWebHostConfiguration(options_.portOfDemoPort)) {
    std::fprintf(stderr, "qzr-webhost: the configuration copy could not be written\n");
    return false;
  }
  qzrRegisterWebClasses();
  // The window the link command's web views and message boxes go on.
  window_ = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window_->makeKeyAndVisible();
  // The sample device: a saved mobile number, the configured own stocks.
  qzrKeyChain::save(qzrKeyChainMobileCodeName(), sys::Value(kWebHostMobileCode));
  qzrUserStock::GetNSUserStock();
  // The web-file tree exists from the first start on (private files go there).
  sys::createDirectories(qzrHttpfilepath(""));
  if (options_.warm) copyShippedWebFolders();

  // The links, pointed at the simulator through the configuration copy.
  auto list = QZRServerListDeal::getShareClass();
  const int infoPort = options_.portOfDemoPort.count(sim::roleInfo(sim::Role::Info).demoPort)
                           ? options_.portOfDemoPort.at(sim::roleInfo(sim::Role::Info).demoPort)
                           : 0;
  if (list->GetZXPort() != infoPort) {
    std::fprintf(stderr, "qzr-webhost: the configuration did not reach the server list (info port %d, not %d)\n",
                 list->GetZXPort(), infoPort);
    return false;
  }
  for (const auto& comm : webHostComms()) comm->onInitGCDDataSocket();
  if (!sys::MainLoop::shared().runUntil(webHostLinksOpen, 20)) {
    std::fprintf(stderr, "qzr-webhost: the links did not open\n");
    return false;
  }
  // The loopback server; its creation sends the web-file check on the information link.
  server_ = qzrlocalHTTPServer::getShareInstance();
  if (!server_ || !server_->isRunning()) {
    std::fprintf(stderr, "qzr-webhost: the loopback server did not start\n");
    return false;
  }
  record();
  return true;
}

void WebHost::record() {
  for (const char* name : {kQzrNotifiOpenDocument, kQzrNotifiOnFinishLoad, kQzrNotifiChangeTabBarStatus,
                           kQzrNotifiChangeShortCut}) {
    observers_.push_back(sys::NotificationCenter::shared().addObserver(name, [this](const sys::Notification& n) {
      notifications_.push_back(sys::Value{{"name", n.name}, {"object", paramJson(n.object)}});
    }));
  }
  qzrPageHub::setOnMsg([this](int64_t msgID, const sys::Param& wParam, const sys::Param& lParam) {
    hubMessages_.push_back(sys::Value{{"id", msgID}, {"wParam", paramJson(wParam)}, {"lParam", paramJson(lParam)}});
    return true;
  });
}

sys::Value WebHost::state() const {
  sys::Value out = sys::Value::object();
  out["home"] = options_.home.string();
  out["port"] = server_ ? server_->port() : 0;
  auto bar = qzrStatusBar::sharedView();
  out["statusBar"] = bar && bar->stringLabel() ? bar->stringLabel()->text() : std::string();
  out["notifications"] = notifications_;
  out["hubMessages"] = hubMessages_;
  out["files"] = webHostFiles();
  out["crcList"] = sys::readPlistDictionaryOrEmpty(qzrhttpcrcPath());
  out["pageMap"] = qzrHTTPData::getShareInstance()->getMapValue();
  out["mobileCode"] = kWebHostMobileCode;
  out["ownStocks"] = qzrUserStock::GetNSUserStock();
  out["trade"] = webHostLinksOpen();
  return out;
}

void WebHost::login() {
  qzrZJAccountInfo account;
  account.setNsAccount(kWebHostAccount);
  account.setNsAccountType("ZJACCOUNT");
  account.setNsAccountName("演示客户");
  account.setNsCellIndex(kWebHostBranch);
  account.setNsCellName("营业部" + std::string(kWebHostBranch));
  qzrJYLoginInfo::SetCurJYLoginInfo(0, static_cast<int64_t>(qzrJYLoginInfo::sessionsOfKind(0).size()), &account);
  if (auto session = qzrJYLoginInfo::GetCurJYLoginInfo(0)) {
    session->setBGetInfoSuc(true);
    session->setNsFundAccount(kWebHostAccount);
    session->setNsUserName("演示客户");
  }
  QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock);
}

sys::Value WebHost::link(const sys::Value& request) {
  auto text = [&](const char* key) {
    return request.contains(key) && request[key].is_string() ? request[key].get<std::string>() : std::string();
  };
  const std::string source = text("source");
  const std::string target = text("target");
  const int type = request.contains("type") && request["type"].is_number_integer() ? request["type"].get<int>() : 0;
  if (source.empty() || target.empty() || type < 0 || type > 5)
    return sys::Value{{"ok", false}, {"error", "link needs a source, a target and a type 0-5"}};

  auto web = qzrWebView::initWithFrame(gfx::Rect(0, 0, 320, 460));
  auto owner = std::make_shared<WebHostLinkOwner>();
  web->setQzrDelegate(owner);
  window_->addSubview(web);
  auto done = [&web] { web->closeAllHTTPWebView(); web->removeFromSuperview(); };
  web->setWebURL(source);
  auto shown = web->getCurWebView();
  sys::MainLoop::shared().runUntil([&shown] { return !shown || !shown->isLoading(); }, 10);
  auto* engine = shown ? dynamic_cast<ui::HeadlessWebEngine*>(shown->engine()) : nullptr;
  if (!engine || !shown->hasCommittedPage()) {
    done();
    return sys::Value{{"ok", false}, {"error", "the source page did not load"}};
  }

  // What each stacked view had been asked to load before the tap.
  std::map<const ui::WebView*, std::size_t> loadsBefore;
  for (const auto& view : web->GetAyWebViews())
    if (auto* e = dynamic_cast<ui::HeadlessWebEngine*>(view->engine())) loadsBefore[view.get()] = e->loadedURLs().size();
  const std::size_t hubBefore = hubMessages_.size();
  const std::size_t boxesBefore = QZRUIMessageBox::openBoxes().size();

  const bool loads = engine->tapLink(target, static_cast<ui::WebViewNavigationType>(type));

  sys::Value loaded = sys::Value::array();
  for (const auto& view : web->GetAyWebViews()) {
    auto* e = dynamic_cast<ui::HeadlessWebEngine*>(view->engine());
    if (!e) continue;
    const auto it = loadsBefore.find(view.get());
    for (std::size_t i = it == loadsBefore.end() ? 0 : it->second; i < e->loadedURLs().size(); ++i)
      loaded.push_back(e->loadedURLs()[i]);
  }
  sys::Value hub = sys::Value::array();
  int indicator = 0;
  for (std::size_t i = hubBefore; i < hubMessages_.size(); ++i) {
    const sys::Value& m = hubMessages_[i];
    if (m["id"] == 3100 && m["wParam"].is_string() && m["wParam"].get<std::string>().rfind("10049", 0) == 0) ++indicator;
    else hub.push_back(m);
  }
  sys::Value boxes = sys::Value::array();
  const auto open = QZRUIMessageBox::openBoxes();
  for (std::size_t i = boxesBefore; i < open.size(); ++i) {
    boxes.push_back(sys::Value{{"title", open[i]->m_nsTitle()}, {"content", open[i]->m_nsContent()}});
    open[i]->hide();
  }
  sys::Value signs = sys::Value::array();
  for (const auto& sign : owner->riskSigns) signs.push_back(sign);
  sys::Value answer{{"ok", true},    {"load", loads},         {"loaded", loaded},
                    {"hub", hub},    {"indicator", indicator}, {"riskSigns", signs},
                    {"boxes", boxes}, {"views", web->GetAyWebViews().size()}};
  done();
  return answer;
}

void WebHost::quit() {
  observers_.clear();
  window_.reset();
  qzrPageHub::setOnMsg(nullptr);
  server_.reset();
  qzrlocalHTTPServer::freeShareInstance();
  qzrMoblieStockComm::freeAllCommInstance();
  sys::MainLoop::shared().stop();
}

void WebHost::command(const std::string& line) {
  const sys::Value request = sys::Value::parse(line, nullptr, false);
  const std::string cmd = request.is_object() && request.contains("cmd") && request["cmd"].is_string()
                              ? request["cmd"].get<std::string>()
                              : std::string();
  if (cmd == "state") {
    answer(state());
  } else if (cmd == "login") {
    login();
    answer(sys::Value{{"ok", true}});
  } else if (cmd == "link") {
    answer(link(request));
  } else if (cmd == "quit") {
    answer(sys::Value{{"ok", true}});
    quit();
  } else {
    answer(sys::Value{{"ok", false}, {"error", "unknown command"}});
  }
}

int WebHost::run() {
  if (!setUp()) return 1;
  std::printf("QZR-WEB-URL %s\n", qzrlocalHTTPServer::getLocalHttpUrl("service/index.htm").c_str());
  std::fflush(stdout);
  // Standard input is read on a thread of its own; each line is handled on the main loop.
  std::thread reader([this] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.empty()) continue;
      sys::MainLoop::shared().post([this, line] { command(line); });
    }
    sys::MainLoop::shared().post([this] {
      if (server_) quit();
    });
  });
  reader.detach();
  sys::MainLoop::shared().run();
  if (madeHome_ && !options_.keepHome) {
    std::error_code ec;
    fs::remove_all(options_.home, ec);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = parseWebHostOptions(argc, argv, error);
  if (!options) return webHostUsage(error);
  sys::Queue::prepareWorkers(4);
  net::startIoThreads();
  WebHost host(std::move(*options));
  const int status = host.run();
  std::fflush(nullptr);
  // Work still on other threads (the stdin reader, the queues) is not waited for.
  std::_Exit(status);
}
