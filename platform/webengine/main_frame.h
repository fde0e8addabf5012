// webengine::MainFrameLoad: what the client hears of one view's page loads. WebKit asks about
// every navigation alike (a frame's, an in-page anchor's, the page's own) and marks none as the
// page's; only the main frame's load events (started, committed, finished, a failure before the
// finish) and its address tell which of them became a load of the page. This keeps that
// account for one view: the client's own load as WebKit lets it through, the page's navigation
// the client allowed last (where a main-frame load that starts goes), how each load ends
// (finished, failed, or stopped with no page of its own: a 204 answer, window.stop()), and the
// page's moves within its document (an anchor, the history API); the ends of loads the client
// replaced or stopped are its own business and are not told. A frame's navigation starts no
// main-frame load, so the client never hears of it beyond its question.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace webengine {

class MainFrameLoad {
public:
  using Event = nlohmann::json;

  // The client asks for a load (an address as WebKit writes it, or HTML at its base) or
  // stops: a load under way is no longer the client's to hear of.
  void clientLoads(const std::string& address);
  void clientStops();

  // What to do with a navigation WebKit asks about: let the client's own load through, drop
  // a load the client replaced before WebKit asked about it, or ask the client.
  enum class Verdict { Own, Drop, Ask };
  Verdict judge(const std::string& address, bool userGesture);
  // The client allowed a navigation it was asked about (`own`: it was the client's own load).
  void allowed(const std::string& address, int type, bool own);

  // The main frame's events, each with what the client hears of it (if anything).
  std::optional<Event> started(const std::string& address);
  // WebKit's back-forward list took an item: a load under way makes a page of its own.
  void entryAdded();
  std::optional<Event> committed(const std::string& address);
  // A failure: `quiet` when there is no error to tell (cancelled, interrupted: the load just
  // stops); else `error` ("code", "domain", "description") is told as the load's failure.
  std::optional<Event> failed(const std::string& address, bool quiet, const Event& error);
  // The load's end; a finish still wants the page's title.
  std::optional<Event> finished(const std::string& address);
  // The view's address or its loading changed: without a load of the main frame, a move
  // within the document.
  std::optional<Event> addressChanged(const std::string& address, bool loading);
  std::optional<Event> loadingChanged(const std::string& address, bool loading);
  // The page's web process ended: its load with it (the client hears that on its own).
  void pageEnded();

private:
  struct Load {
    bool own = false;         // the client's own load
    bool committed = false;   // its document replaced the one shown
    bool newEntry = false;    // it took an item of WebKit's back-forward list
    bool replaced = false;    // the client replaced or stopped it
    bool failed = false;      // its failure was told
    bool stopped = false;     // it ended quietly
    std::string stoppedAt;
  };
  Event withinDocument(const std::string& address, bool own);

  std::optional<std::string> asked_;   // the client's load, not yet let through
  std::vector<std::string> replaced_;  // the client's loads replaced before WebKit asked
  std::optional<std::string> letThrough_;  // the client's load let through, not yet started
  std::string allowedAddress_;         // the page's navigation the client allowed last
  int allowedType_ = 5;
  std::optional<Load> load_;           // the main frame's load, from its start to its end
  std::string document_;               // the main frame's address as the client last heard it
};

}  // namespace webengine
