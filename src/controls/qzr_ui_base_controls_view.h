// qzrUIBaseControlsView: one table of a form. It turns a table entry of a page definition
// into rows (qzrUIBaseControlsCell) of property-string controls, lays them out left to
// right and top to bottom, sizes itself to its rows, keeps its controls by tag code,
// checks their input in definition order, closes keyboards and drop lists, and passes the
// controls' events on to its delegate (the form page).
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "platform/sys/value.h"
#include "platform/ui/view.h"

class qzrUIDroplistView;

// Makes every responder in the view's tree give up the keyboard, depth first.
void qzrCloseKeyboardInTree(ui::View& view);

class qzrUIBaseControlsCell : public ui::View {
public:
  qzrUIBaseControlsCell();
  std::string className() const override { return "qzrUIBaseControlsCell"; }

  const std::string& cellname() const { return cellname_; }
  void setCellname(std::string name) { cellname_ = std::move(name); }
  bool bgridline() const { return gridline_; }
  void setBgridline(bool on);
  const std::string& nsgridcolor() const { return gridcolor_; }
  void setNsgridcolor(std::string color) { gridcolor_ = std::move(color); }
  std::shared_ptr<qzrSysKeyboardDelegate> qzrdelegate() const { return delegate_.lock(); }
  void setQzrdelegate(std::weak_ptr<qzrSysKeyboardDelegate> d) { delegate_ = std::move(d); }
  bool bDetailShow() const { return detailShow_; }
  void setBDetailShow(bool v) { detailShow_ = v; }
  ui::View* separatorLine() const { return line_.get(); }

  void setFrame(gfx::Rect frame) override;
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

private:
  std::string cellname_;
  bool gridline_ = true;
  std::string gridcolor_;
  std::weak_ptr<qzrSysKeyboardDelegate> delegate_;
  bool detailShow_ = false;
  std::shared_ptr<ui::View> line_;
};

class qzrUIBaseControlsView : public ui::View,
                              public qzrUIBaseViewTagDelegate,
                              public qzrUIDroplistViewDelegate,
                              public qzrUIBaseViewTextDelegate,
                              public qzrUIBaseViewCheckDelegate,
                              public qzrUIButtonDelegate {
public:
  static constexpr long kDetailPanelTag = 34697;

  qzrUIBaseControlsView();
  ~qzrUIBaseControlsView() override;
  static std::shared_ptr<qzrUIBaseControlsView> create(gfx::Rect frame);
  std::string className() const override { return "qzrUIBaseControlsView"; }

  // ---- building
  const sys::Value& tableinfo() const { return tableinfo_; }
  // The entry held in place, for owners that change its "Show" values.
  sys::Value& tableinfoRef() { return tableinfo_; }
  void setTableinfo(const sys::Value& entry);
  void setFrame(gfx::Rect frame) override;
  void OnRefreshView();
  std::vector<std::shared_ptr<qzrUIBaseControlsCell>> getAyCells() const { return cells_; }

  std::int32_t nRadius() const { return radius_; }
  void setNRadius(std::int32_t radius);
  bool bGridLine() const { return gridLine_; }
  void setBGridLine(bool v) { gridLine_ = v; }
  const std::string& nsgridcolor() const { return gridColor_; }
  void setNsgridcolor(std::string c) { gridColor_ = std::move(c); }
  bool bAutoCalcul() const { return autoCalcul_; }
  void setBAutoCalcul(bool v) { autoCalcul_ = v; }
  double cellheight() const { return cellHeight_; }
  void setCellheight(double h) { cellHeight_ = h; }
  const gfx::Color& clBackground() const { return background_; }
  void setClBackground(const gfx::Color& c);
  bool bDetailShow() const { return detailShow_; }
  void setBDetailShow(bool v) { detailShow_ = v; }
  std::shared_ptr<qzrSysKeyboardDelegate> qzrdelegate() const { return delegate_.lock(); }
  void setQzrdelegate(std::weak_ptr<qzrSysKeyboardDelegate> d) { delegate_ = std::move(d); }

  // ---- control registry
  void setqzrUIBaseViewControl(const std::string& tagcode, const std::shared_ptr<ui::View>& control) override;
  std::shared_ptr<ui::View> getqzrUIBaseViewWithTag(const std::string& tagcode) const override;
  void removeqzrUIBaseView(const std::string& tagcode) override;
  // The registered controls in page-definition order (by view tag).
  std::vector<std::shared_ptr<ui::View>> registeredControls() const;

  // ---- input and keyboards
  // Checks the registered controls in definition order; the first failing control's
  // placeholder is shown as a message.
  std::optional<bool> OnCheckData(ui::View& sender) override;
  void keyboardDidHide() override;
  void doHiddenDroplist(ui::View* sender);
  void doHiddenDroplistEx(ui::View* sender);
  void setCellHidenFlag(const std::string&, bool) {}

  // ---- detail list
  void setListViewData(const std::vector<std::string>& titles, const std::vector<std::string>& values);
  void setListViewData(const std::vector<std::string>& values);

  // ---- control events, passed on
  void OnButtonClick(qzrUIButton& button) override;
  void qzrUIBaseView_checked(ui::View& control, bool checked) override;
  void qzrUIBaseView_textchange(ui::View& control, const std::string& text) override;
  void qzrUIBaseView_focuseChanged(ui::View& control, const std::string& text) override;
  std::optional<gfx::Point> qzrDroplistView_point(qzrUIDroplistView& list, gfx::Point point) override;
  std::optional<bool> qzrDroplistView_showlistview(qzrUIDroplistView& list, ui::View& listView) override;
  void qzrDroplistViewWithDataview(qzrUIDroplistView& list) override;
  void qzrDroplistViewBeginShowData(qzrUIDroplistView& list) override;
  void qzrDroplistViewGetData(qzrUIDroplistView& list) override;
  std::optional<bool> qzrDroplistView_didDeleteIndex(qzrUIDroplistView& list, std::int64_t index) override;
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, std::int64_t index) override;
  void qzrDroplistViewWithDataviewHide(qzrUIDroplistView& list) override;

  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

private:
  void buildPass(bool reload);
  double buildRow(qzrUIBaseControlsCell& row, const sys::Value& entry, bool reload);
  std::pair<double, double> buildControl(qzrUIBaseControlsCell& row, const sys::Value& item, std::size_t k,
                                         double orgx, bool reload);
  std::shared_ptr<ui::View> makeControl(const std::string& type, const std::string& property, double rowWidth);
  double placeControl(ui::View& control, double orgx, double rowWidth, double rowHeight);
  template <class P>
  std::shared_ptr<P> delegateAs() const {
    return std::dynamic_pointer_cast<P>(delegate_.lock());
  }

  std::int32_t radius_ = 10;
  bool gridLine_ = true;
  std::string gridColor_;
  bool autoCalcul_ = true;
  sys::Value tableinfo_;
  std::vector<std::shared_ptr<qzrUIBaseControlsCell>> cells_;
  std::map<std::string, std::shared_ptr<ui::View>> controls_;
  bool hasRegistry_ = false;
  double cellHeight_;
  std::weak_ptr<qzrSysKeyboardDelegate> delegate_;
  gfx::Color background_;
  bool detailShow_ = false;
};
