// qzrGroupRadioView: a row of equally wide check buttons made from item texts ("title|image
// name"), one of which at a time is checked; the choice goes to the delegate.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "platform/gfx/image.h"
#include "platform/ui/view.h"

class qzrGroupRadioView;

class qzrGroupRadioVideDelegate {
public:
  virtual ~qzrGroupRadioVideDelegate() = default;
  virtual void qzrGroupRadioView_selectAtIndex(qzrGroupRadioView* group, std::uint64_t index, bool state) {}
};

class qzrGroupRadioView : public ui::View, public qzrUIBaseViewCheckDelegate {
public:
  static constexpr long kFirstTag = 4660;
  static constexpr const char* kTitleKey = "qzrGroupRadioTitle";
  static constexpr const char* kImageKey = "qzrGroupRadioImage";

  struct Item {
    std::string title;
    std::string image;  // empty when the item gives none
  };

  // Items are "title|image"; empty item texts are skipped.
  static std::shared_ptr<qzrGroupRadioView> create(gfx::Rect frame, const std::vector<std::string>& items,
                                                   gfx::ImagePtr selectedImage);
  qzrGroupRadioView();
  std::string className() const override { return "qzrGroupRadioView"; }

  // Gives every item an equal column, making its check button on first use.
  void layoutSubviews() override;
  // A check button's report after it inverted its own state.
  void qzrUIBaseView_checked(ui::View& button, bool state) override;
  // Unchecks every other button without a report.
  void updateStates(std::uint64_t index);
  void updateStates() { updateStates(selectedIndex_); }
  void OnButtonClick(ui::View*) {}

  void setQzrDelegate(std::weak_ptr<qzrGroupRadioVideDelegate> d) { delegate_ = std::move(d); }
  std::uint64_t selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(std::uint64_t v) { selectedIndex_ = v; }
  const gfx::ImagePtr& selectedImage() const { return selectedImage_; }
  void setSelectedImage(gfx::ImagePtr image) { selectedImage_ = std::move(image); }
  const std::vector<Item>& ayItems() const { return items_; }
  const std::vector<std::shared_ptr<ui::View>>& ayControls() const { return controls_; }

private:
  std::weak_ptr<qzrGroupRadioVideDelegate> delegate_;
  std::uint64_t selectedIndex_ = 0;
  gfx::ImagePtr selectedImage_;
  std::vector<Item> items_;
  std::vector<std::shared_ptr<ui::View>> controls_;
};
