// qzrUIBaseSetView: the base of the settings views. A form (qzrTableView) built from a named
// page definition (tableConfig) fills the view, and one hook, onReadWriteSettingValue, reads
// the stored values into the form (YES) or writes the form back (NO); the base stores
// nothing. The settings host page calls the hook as it shows and hides; a view whose values
// must also be written when it goes (the tablet places some without a host page) writes
// them from its own destructor unless the host page already did.
#pragma once
#include <memory>
#include <string>

#include "controls/qzr_control_contract.h"
#include "framework/qzr_base_view.h"

class qzrUIVCBaseView;

class qzrUIBaseSetView : public QZRUIBaseView,
                         public qzrUIButtonDelegate,
                         public qzrUIBaseViewCheckDelegate,
                         public qzrUIBaseViewTextDelegate,
                         public qzrUIDroplistViewDelegate {
public:
  std::string className() const override { return "qzrUIBaseSetView"; }

  // The form over the bounds (inset 10 left and right and 5 top and bottom in the dark skin),
  // half as wide on a tablet; made once, then moved (its tables laid across again when its
  // width changes, as a skin change's inset changes it); the definition applied and the values
  // read in. Nothing for a null or empty rectangle.
  void setFrame(gfx::Rect frame) override;
  // Stores the name; with a form, applies it and reads the values in.
  void onSetTableConfig(const std::string& name);
  virtual void onReadWriteSettingValue(bool read) {}

  const std::shared_ptr<qzrUIVCBaseView>& qzrTableView() const { return qzrTableView_; }
  const std::string& tableConfig() const { return tableConfig_; }

protected:
  // The values were written as the host page left and nothing was read since: a view's own
  // write when it goes is then left out, so a form shown long ago never overwrites values
  // changed elsewhere meanwhile.
  bool writtenOnLeaving() const { return writtenOnLeaving_; }
  void setWrittenOnLeaving(bool v) { writtenOnLeaving_ = v; }

private:
  bool writtenOnLeaving_ = false;
  std::shared_ptr<qzrUIVCBaseView> qzrTableView_;
  std::string tableConfig_;
};
