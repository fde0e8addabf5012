// qzrTradeBusyView: the busy state of a trade form while its order, cancel or transfer is in
// flight. It lies over the whole form, so the form's controls take no touch meanwhile, and
// shows a small dark panel in the middle with a spinner and the kind's text ("委托处理中，
// 请稍候"). The form adds it when the request is handed to the link and removes it when the
// answer came or the outcome turned unknown. The multi-bank forms lie under one (with a tag of
// their own) while they wait for the customer's fund accounts.
#pragma once
#include <memory>
#include <string>

#include "platform/ui/activity_indicator.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class qzrTradeBusyView : public ui::View {
public:
  // The tag the busy view carries in its form.
  static constexpr long kTag = 8996;

  explicit qzrTradeBusyView(std::string text);
  std::string className() const override { return "qzrTradeBusyView"; }

  const std::string& text() const { return label_->text(); }
  // The panel's frame in the view.
  gfx::Rect panelFrame() const { return panel_->frame(); }

  // Fills its superview and centres the panel.
  void layoutSubviews() override;

private:
  std::shared_ptr<ui::View> panel_;
  std::shared_ptr<ui::ActivityIndicatorView> spinner_;
  std::shared_ptr<ui::Label> label_;
};
