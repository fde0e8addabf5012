// The contract every property-string control offers its owner: value and tag-code access,
// the input check, the event protocols through which controls report to their delegate,
// and the two keyboard notifications. Delegate operations are optional: void ones default
// to doing nothing; those whose answer matters give std::nullopt for "not implemented", so
// callers can apply their own fallback.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/qzr_notification_names.h"
#include "platform/gfx/geometry.h"

namespace ui {
class View;
}


// Value and tag-code access, adopted by every property-string control.
class qzrUIBaseViewDelegate {
public:
  virtual ~qzrUIBaseViewDelegate() = default;
  virtual std::string getqzrUIBaseViewValue() const = 0;
  virtual void setqzrUIBaseViewValue(const std::string& value) = 0;
  // Empty when unset.
  virtual const std::string& qzrtagcode() const = 0;
  virtual void setQzrtagcode(std::string code) = 0;
  // The input check: nothing for a control that has none (the label).
  virtual std::optional<bool> onCheckdata() const { return std::nullopt; }
  // The placeholder shown as the message when the check fails; nothing for controls without.
  virtual std::optional<std::string> qzrPlaceholder() const { return std::nullopt; }
};

class qzrUIButton;

class qzrUIButtonDelegate {
public:
  virtual ~qzrUIButtonDelegate() = default;
  virtual void OnButtonClick(qzrUIButton&) {}
  // NO stops the tap; nothing = not implemented (the tap goes on unchecked).
  virtual std::optional<bool> OnCheckData(ui::View&) { return std::nullopt; }
};

class qzrUIBaseViewCheckDelegate {
public:
  virtual ~qzrUIBaseViewCheckDelegate() = default;
  virtual void qzrUIBaseView_checked(ui::View&, bool) {}
};

class qzrUIBaseViewTextDelegate {
public:
  virtual ~qzrUIBaseViewTextDelegate() = default;
  virtual void qzrUIBaseView_textchange(ui::View&, const std::string&) {}
  virtual void qzrUIBaseView_textmaxlen(ui::View&, const std::string&) {}
  virtual void qzrUIBaseView_focuseChanged(ui::View&, const std::string&) {}
  virtual void qzrUIBaseView_beginEditText(ui::View&, const std::string&) {}
  virtual void qzrUIBaseView_willChangeHeight(ui::View&, double) {}
};

class qzrSysKeyboardDelegate {
public:
  virtual ~qzrSysKeyboardDelegate() = default;
  virtual void keyboardDidHide() {}
};

class qzrUIDroplistView;

class qzrUIDroplistViewDelegate : public virtual qzrSysKeyboardDelegate {
public:
  virtual void qzrDroplistViewBeginShowData(qzrUIDroplistView&) {}
  virtual void qzrDroplistViewWithDataview(qzrUIDroplistView&) {}
  virtual void qzrDroplistViewGetData(qzrUIDroplistView&) {}
  virtual std::optional<bool> qzrDroplistView_showlistview(qzrUIDroplistView&, ui::View&) { return std::nullopt; }
  virtual std::optional<gfx::Point> qzrDroplistView_point(qzrUIDroplistView&, gfx::Point) { return std::nullopt; }
  virtual void qzrDroplistViewWithDataviewHide(qzrUIDroplistView&) {}
  virtual void qzrDroplistView_didSelectIndex(qzrUIDroplistView&, std::int64_t) {}
  virtual std::optional<bool> qzrDroplistView_didDeleteIndex(qzrUIDroplistView&, std::int64_t) { return std::nullopt; }
};

// The control registry of a form table, by tag code.
class qzrUIBaseViewTagDelegate {
public:
  virtual ~qzrUIBaseViewTagDelegate() = default;
  virtual void setqzrUIBaseViewControl(const std::string& tagcode, const std::shared_ptr<ui::View>& control) = 0;
  virtual std::shared_ptr<ui::View> getqzrUIBaseViewWithTag(const std::string& tagcode) const = 0;
  virtual void removeqzrUIBaseView(const std::string& tagcode) = 0;
};
