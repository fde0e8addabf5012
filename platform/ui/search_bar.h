// ui::SearchBar: a bar holding a search text field, with a placeholder, tints, a background
// image and a delegate that may refuse editing (so the bar never takes the keyboard).
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/image.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view.h"

namespace ui {

// Declares a bar that owns a text field and passes text, placeholder and input traits through to
// it, so those values live in the field alone. Tints, background image and the cancel flag are the
// bar's own state, and their setters ask for a repaint or a layout where the change needs one.
// Delegate methods have default bodies, so an implementer overrides just those it needs.
class SearchBar;

class SearchBarDelegate {
public:
  virtual ~SearchBarDelegate() = default;
  // An empty answer means no opinion, as distinct from an explicit false.
  virtual std::optional<bool> searchBarShouldBeginEditing(SearchBar&) { return {}; }
  virtual void searchBarTextDidBeginEditing(SearchBar&) {}
  virtual void searchBarTextDidEndEditing(SearchBar&) {}
  // Gets the field's full text, not just the edited part.
  virtual void textDidChange(SearchBar&, const std::string&) {}
  virtual void searchBarSearchButtonClicked(SearchBar&) {}
  virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

class SearchBar : public View {
public:
  SearchBar();
  explicit SearchBar(gfx::Rect frame);
  std::string className() const override { return "UISearchBar"; }

  std::string text() const { return field_->text(); }
  void setText(std::string t) { field_->setText(std::move(t)); }
  const std::string& placeholder() const { return field_->placeholder(); }
  void setPlaceholder(std::string p) { field_->setPlaceholder(std::move(p)); }
  // The bar keeps ownership; the pointer must not be used after the bar is gone.
  TextField* searchField() const { return field_.get(); }
  TextInputTraits& traits() { return field_->traits(); }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool v) { translucent_ = v; }
  const gfx::Color& tintColor() const { return tint_; }
  void setTintColor(gfx::Color c) { tint_ = std::move(c); }
  const std::optional<gfx::Color>& barTintColor() const { return barTint_; }
  // An empty value goes back to the default grey; a background image is drawn instead of either.
  void setBarTintColor(std::optional<gfx::Color> c) { barTint_ = std::move(c); setNeedsDisplay(); }
  const gfx::ImagePtr& backgroundImage() const { return background_; }
  void setBackgroundImage(gfx::ImagePtr i) { background_ = std::move(i); setNeedsDisplay(); }
  bool showsCancelButton() const { return showsCancel_; }
  void setShowsCancelButton(bool v) { showsCancel_ = v; setNeedsLayout(); }

  // Held weakly, so the caller must keep the delegate alive; once it is gone, events are dropped.
  void setDelegate(std::weak_ptr<SearchBarDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
  // The search key and the cancel button, as the user presses them.
  void pressSearch();
  // Only tells the delegate; the field's text and editing state are not touched here.
  void pressCancel();

  void layoutSubviews() override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

private:
  class FieldDelegate;
  std::shared_ptr<TextField> field_;
  std::shared_ptr<FieldDelegate> fieldDelegate_;
  bool translucent_ = true;
  gfx::Color tint_ = gfx::Color::systemBlue();
  std::optional<gfx::Color> barTint_;
  gfx::ImagePtr background_;
  bool showsCancel_ = false;
  std::weak_ptr<SearchBarDelegate> delegate_;
};

}  // namespace ui
