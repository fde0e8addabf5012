// A trade form's place among the trading link's listeners. The form is listed through a
// small relay that holds it weakly, so the list never keeps a form alive: a form joins when
// it is added to a view tree and leaves when it is taken out of one (on both devices), and
// a form whose tree was torn down without taking it out leaves when it is destroyed.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "comm/qzr_gcd_data_socket.h"

class qzrTradeLinkListener : public qzrSocketDataDelegate {
public:
  using qzrSocketDataDelegate::OnCommNotify;

  // The relay for `form`; nothing is listed yet.
  explicit qzrTradeLinkListener(std::weak_ptr<qzrSocketDataDelegate> form) : form_(std::move(form)) {}

  // Answers, refresh ticks and link failures go to the form while it lives.
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam) override;
  // As the form's: a listed form with nothing to refresh keeps the trading link quiet.
  bool wantsRefreshTicks() const override;
  std::optional<uint64_t> OnNotify(uint64_t wParam, const qzrMessageEvent* event) override;

private:
  std::weak_ptr<qzrSocketDataDelegate> form_;
};

// What a trade form keeps of its listing: join (the shared trading link's object is made
// when missing), leave (nothing when that object is gone), and whether it is listed now.
class qzrTradeLinkMembership {
public:
  qzrTradeLinkMembership() = default;
  ~qzrTradeLinkMembership() { leave(); }
  qzrTradeLinkMembership(const qzrTradeLinkMembership&) = delete;
  qzrTradeLinkMembership& operator=(const qzrTradeLinkMembership&) = delete;

  // Lists the form (once; a listed form stays where it is).
  void join(std::weak_ptr<qzrSocketDataDelegate> form);
  void leave();
  bool joined() const;

private:
  std::shared_ptr<qzrTradeLinkListener> relay_;
};
