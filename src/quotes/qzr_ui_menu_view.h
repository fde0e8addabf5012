// QZRUIMenuView: the market menu at the left of the tablet quote page. It wraps a menu list
// filled from the market-menu outline ("qzrMarketMenu") and hands the chosen entry to its
// owner, the page. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qzr_menu_list_view.h"
#include "platform/gfx/context.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/view.h"

class QZRUIMenuView : public ui::View, public qzrUITableListViewDelegate {
public:
  static constexpr const char* kMarketMenuFile = "qzrMarketMenu";

  QZRUIMenuView() = default;
  std::string className() const override { return "QZRUIMenuView"; }

  // Makes the list once (the frame less one point of width) with every entry open, later
  // only re-frames and reloads it; ignores an empty rect.
  void setFrame(gfx::Rect frame) override;
  // The quote background with an outline.
  void drawRect(gfx::Context& context, gfx::Rect rect) override;
  // Selects the entry of the menu ID, which the list reports back as chosen. A menu without
  // that entry (a server's menu, or a page's default the shipped menu lacks) selects its
  // first market list instead (firstListMenuId), so the page always opens on a list.
  void setCurrentMenu(const std::string& menuId);
  // Whether the menu holds an entry of this ID (at any depth).
  bool hasMenu(const std::string& menuId) const;
  // The ID of the menu's first entry, in outline order, that lists a market rather than
  // a code list (own or recent stocks, which may be empty); the first entry that lists
  // anything when there is none; nothing for a menu without lists.
  std::optional<std::string> firstListMenuId() const;
  // The title of the selected entry; nothing without a list or before a selection.
  std::optional<std::string> GetCurrentMenuTitle() const;

  // ---- list owner: the chosen entry goes on to the page
  bool respondsDealWithMenu() const override { return true; }
  void DealWithMenu(int64_t msgType, const std::string& param,
                    const std::optional<std::vector<std::string>>& fields) override;
  std::optional<bool> qzrUITableListView_withMsgType(qzrUITableListView&, int64_t,
                                                     const std::optional<std::string>&) override {
    return true;
  }

  qzrUITableListView* pTableView() const { return pTableView_.get(); }
  std::shared_ptr<qzrUITableListViewDelegate> pDelegate() const { return pDelegate_.lock(); }
  void setPDelegate(std::weak_ptr<qzrUITableListViewDelegate> d) { pDelegate_ = std::move(d); }

private:
  // The IDs of the entries without entries of their own, in outline order.
  std::vector<std::string> leafMenuIds() const;

  std::shared_ptr<qzrUITableListView> pTableView_;
  std::weak_ptr<qzrUITableListViewDelegate> pDelegate_;
};
