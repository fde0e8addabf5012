/*
 * Lays out and paints a bar around one text field and turns the field's events into delegate calls
 * that pass the bar. A private adapter handles the begin, end and return events, while text
 * changes arrive through a control action. The bar's delegate is looked up at each event, so it
 * may be replaced or go away between them.
 */
#include "platform/ui/search_bar.h"

#include "platform/gfx/context.h"

namespace ui {

// Passes the field's questions and events on to the search bar's delegate.
class SearchBar::FieldDelegate : public TextFieldDelegate {
public:
  explicit FieldDelegate(SearchBar* bar) : bar_(bar) {}
  std::optional<bool> textFieldShouldBeginEditing(TextField&) override {
    // The delegate's answer goes back unchanged; without a delegate it is empty, neither yes nor
    // no.
    if (auto d = bar_->delegate()) return d->searchBarShouldBeginEditing(*bar_);
    return std::nullopt;
  }
  void textFieldDidBeginEditing(TextField&) override {
    if (auto d = bar_->delegate()) d->searchBarTextDidBeginEditing(*bar_);
  }
  void textFieldDidEndEditing(TextField&) override {
    if (auto d = bar_->delegate()) d->searchBarTextDidEndEditing(*bar_);
  }
  std::optional<bool> textFieldShouldReturn(TextField&) override {
    bar_->pressSearch();
    // Return serves as the search key, so the field is answered false even when no delegate is
    // set.
    return false;
  }
  SearchBar* bar_;
};

SearchBar::SearchBar() : SearchBar(gfx::Rect(0, 0, 320, 44)) {}

SearchBar::SearchBar(gfx::Rect frame) : View(frame) {
  field_ = std::make_shared<TextField>();
  field_->setBorderStyle(TextBorderStyle::RoundedRect);
  field_->setFont(gfx::Font::system(14));
  field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
  field_->setReturnKeyType(ReturnKeyType::Search);
  fieldDelegate_ = std::make_shared<FieldDelegate>(this);
  field_->setDelegate(fieldDelegate_);
  field_->addAction([this](Control&) {
    if (auto d = delegate()) d->textDidChange(*this, field_->text());
  }, ControlEventEditingChanged);
  addSubview(field_);
}

void SearchBar::pressSearch() {
  if (auto d = delegate()) d->searchBarSearchButtonClicked(*this);
}

void SearchBar::pressCancel() {
  if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
}

void SearchBar::layoutSubviews() {
  gfx::Rect b = bounds();
  // Room kept on the right. A bar 320 wide gives the field 242 points with the cancel button and
  // 304 without; a very narrow bar gives zero, not a negative width.
  double right = showsCancel_ ? 70 : 8;
  field_->setFrame(gfx::Rect(8, (b.size.height - 28) / 2, std::max(0.0, b.size.width - 8 - right), 28));
}

void SearchBar::drawRect(gfx::Context& ctx, gfx::Rect) {
  gfx::Rect b = bounds();
  if (background_) {
    ctx.drawImage(*background_, b);
  } else if (barTint_) {
    ctx.setFillColor(*barTint_);
    ctx.fillRect(b);
  } else {
    ctx.setFillColor(gfx::Color::rgb255(201, 201, 206));
    ctx.fillRect(b);
  }
}

}  // namespace ui
