#include "platform/webengine/main_frame.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace webengine {

namespace {
// Only a few are remembered: a replaced load WebKit never asks about is long gone.
constexpr std::size_t kReplacedKept = 8;
// The client's navigation type "other".
constexpr int kOtherNavigation = 5;
}  // namespace

void MainFrameLoad::clientLoads(const std::string& address) {
  clientStops();
  asked_ = address;
}

void MainFrameLoad::clientStops() {
  if (asked_) {
    if (replaced_.size() == kReplacedKept) replaced_.erase(replaced_.begin());
    replaced_.push_back(*asked_);
    asked_.reset();
  }
  letThrough_.reset();
  // Asked for later, the client's load replaces the one under way (or the client stopped it,
  // and said so itself).
  if (load_) load_->replaced = true;
}

MainFrameLoad::Verdict MainFrameLoad::judge(const std::string& address, bool userGesture) {
  if (userGesture) return Verdict::Ask;
  if (asked_ && *asked_ == address) {
    asked_.reset();
    letThrough_ = address;
    // WebKit asks in the order the loads were asked for: the replaced ones come no more.
    replaced_.clear();
    return Verdict::Own;
  }
  if (auto it = std::find(replaced_.begin(), replaced_.end(), address); it != replaced_.end()) {
    replaced_.erase(replaced_.begin(), std::next(it));
    return Verdict::Drop;
  }
  return Verdict::Ask;
}

void MainFrameLoad::allowed(const std::string& address, int type, bool own) {
  if (own) {
    if (asked_ == address) asked_.reset();
    letThrough_ = address;
    return;
  }
  allowedAddress_ = address;
  allowedType_ = type;
}

std::optional<MainFrameLoad::Event> MainFrameLoad::started(const std::string& address) {
  Load load;
  load.own = letThrough_.has_value();
  letThrough_.reset();
  // The page's navigation, begun before a load the client asked for since and that WebKit has
  // not taken up yet (WebKit's report of the start crossed the client's request): the client's
  // load replaces it, so it is not the client's to hear of, its quiet end least of all (the
  // client would take it for the end of its own load).
  load.replaced = !load.own && asked_.has_value();
  Event event{{"t", "started"}, {"own", load.own}};
  if (load.own) {
    event["url"] = address;
  } else {
    // WebKit names the page shown as the address while the page's navigation starts: the
    // address is the navigation's (the commit names the document that came).
    event["url"] = allowedAddress_.empty() ? address : allowedAddress_;
    event["type"] = allowedType_;
  }
  allowedAddress_.clear();
  allowedType_ = kOtherNavigation;
  load_ = load;
  if (load.replaced) return std::nullopt;
  return event;
}

void MainFrameLoad::entryAdded() {
  if (load_) load_->newEntry = true;
}

std::optional<MainFrameLoad::Event> MainFrameLoad::committed(const std::string& address) {
  document_ = address;
  allowedAddress_.clear();
  if (!load_) return Event{{"t", "committed"}, {"url", address}, {"newEntry", true}};
  load_->committed = true;
  if (load_->replaced) return std::nullopt;
  return Event{{"t", "committed"}, {"url", address}, {"newEntry", load_->newEntry}};
}

std::optional<MainFrameLoad::Event> MainFrameLoad::failed(const std::string& address, bool quiet, const Event& error) {
  if (!load_) {
    // A load that fails before it started.
    load_ = Load{};
    load_->own = letThrough_.has_value();
    letThrough_.reset();
    load_->replaced = !load_->own && asked_.has_value();
  }
  if (load_->replaced || load_->failed || load_->stopped) return std::nullopt;
  if (quiet) {
    load_->stopped = true;
    load_->stoppedAt = address;
    return std::nullopt;
  }
  load_->failed = true;
  Event event = error;
  event["t"] = "failed";
  event["url"] = address;
  return event;
}

std::optional<MainFrameLoad::Event> MainFrameLoad::finished(const std::string& address) {
  const std::optional<Load> load = std::exchange(load_, std::nullopt);
  if (!load || load->replaced || load->failed) return std::nullopt;
  // Stopped before its document came: the page shown stays, and no page of its own came.
  if (load->stopped && !load->committed) return Event{{"t", "stopped"}, {"url", load->stoppedAt}};
  // Finished, or stopped by the page after its document came (as far as it loaded).
  return Event{{"t", "finished"}, {"url", address}};
}

std::optional<MainFrameLoad::Event> MainFrameLoad::addressChanged(const std::string& address, bool loading) {
  if (loading || load_ || address.empty() || address == document_) return std::nullopt;
  const bool own = letThrough_ == address;
  if (own) letThrough_.reset();
  return withinDocument(address, own);
}

std::optional<MainFrameLoad::Event> MainFrameLoad::loadingChanged(const std::string& address, bool loading) {
  // The client's own load, let through, is over with no load of the main frame: it went to
  // an anchor of the document shown.
  if (loading || load_ || !letThrough_ || *letThrough_ != address) return std::nullopt;
  letThrough_.reset();
  return withinDocument(address, true);
}

void MainFrameLoad::pageEnded() {
  load_.reset();
  letThrough_.reset();
  allowedAddress_.clear();
}

MainFrameLoad::Event MainFrameLoad::withinDocument(const std::string& address, bool own) {
  document_ = address;
  return Event{{"t", "sameDocument"}, {"url", address}, {"own", own}};
}

}  // namespace webengine
