// qzrTechView: the K-line chart of one security, data side. It asks the quote link for the
// bars of one cycle (action 64), merges every answer into its bar list, keeps the first
// page of the day cycle in a cache file per security, and feeds up to three panes (price,
// volume, indicator) that compute their values and geometry from that list.
//
// Made by create(frame): the chart joins the quote link's listeners after construction
// and leaves them in removeFromSuperview or onSetViewRequest(NO), never in its destructor
// (the link holds its listeners strongly).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart_views/qzr_tech_obj.h"
#include "chart_views/qzr_ui_edit_value_view.h"
#include "chart_views/qzr_ui_picker_view.h"
#include "charts/qzr_kline_layout.h"
#include "charts/qzr_price_scale.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_tech_value.h"
#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/button.h"
#include "platform/ui/touch.h"

class qzrNewMSParse;

// Cycle codes of the chart (and of the cycle picker's rows).
inline constexpr int32_t kQzrCycleDay = 0;
inline constexpr int32_t kQzrCycle5Min = 1;
inline constexpr int32_t kQzrCycle60Min = 4;
inline constexpr int32_t kQzrCycleCustomDays = 7;
inline constexpr int32_t kQzrCycleCustomMinutes = 8;
inline constexpr int32_t kQzrCycleOneMinute = 90;
inline constexpr int32_t kQzrCycleChuQuan = 200;  // not a cycle: toggles the ex-rights mode

// Tags of the one picker (cycles or indicators) and of the editor editing a custom cycle.
inline constexpr long kQzrTechPickerCycleTag = 0x10000;
inline constexpr long kQzrTechPickerIndicatorTag = 0x20000;
inline constexpr long kQzrTechEditCycleTag = 0x30000;
// Width a docked picker takes from the chart.
inline constexpr double kQzrTechDockedPickerWidth = 70;

class qzrTechView : public qzrHqBaseView,
                    public qzrTechObjDelegate,
                    public qzrPickerViewDelegate,
                    public qzrEditViewDelegate {
public:
  // The chart, registered with the quote link.
  static std::shared_ptr<qzrTechView> create(gfx::Rect frame);
  // Use create(); public only so the factory can make the shared object.
  explicit qzrTechView(gfx::Rect frame);
  std::string className() const override { return "qzrTechView"; }

  // Defaults, pane mask 5, zeroed record and head, buttons made (not laid out), picker rows.
  void initdata();

  // The security, and when request is non-zero: clear, request, and the day cycle's cache.
  // Funds show the price pane only (a net-value or money-fund line) without the cycle button.
  void setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) override;
  // Renaming: takes the security and tells the owner (qzrhqView_setStockCode).
  void setStockInfo(const std::shared_ptr<qzrStockInfo>& stock);

  // Sends the action-64 request for the newest bars when bRequest is set (the refresh tick
  // passes NO): after paging back too, so the running bar stays live.
  void onRequestData(bool first) override;
  // Asks for bars from startPos on (paging to older bars), whatever bRequest says.
  void OnMovess(int64_t startPos);
  // Answers to this chart's latest request, and to its older page still on its way, go to
  // dealParse; others answer 0.
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // Applies an action-64 answer (isRead: it came from the cache file) asked in an ex-rights
  // mode (by default that of the latest request); 1 when applied. The bars held are of one
  // mode: an answer of the newest bars in another mode replaces them, an older page of
  // another mode is left out. A cached page holds only until the live newest page comes,
  // which replaces it whole; a cache read finishing after that is left out.
  int dealParse(qzrNewMSParse& answer, bool isRead, std::optional<uint64_t> mode = std::nullopt);

  // The cache file of the current security in the current ex-rights mode; nothing when its
  // code cannot name a file.
  std::optional<std::string> getTechPath() const;
  // Loads the cache file (day cycle, cached market types); for the others only redraws.
  void readParse();

  void onClearData() override;
  // Sorts the bars and keeps one per time.
  void onCacluteTechArray();
  // Merge, values, visible range (kept when scrolled back, newest otherwise); no redraw.
  void OnRefresh();
  // Sets bRequest, unless refreshing is switched off (interval 0).
  void qzrStopRequest(bool flag);

  // The data side of the cycle picker's choices: 200 toggles ex-rights, other codes change
  // the cycle (7 and 8 with the stored custom counts).
  void qzrChangeCycle(int32_t code);
  // A custom cycle length confirmed: count stored and saved, cycle 7 (days) or 8 (minutes).
  void qzrChangeCustomCycle(int32_t code, uint64_t count);
  // Flips the ex-rights mode (not saved) and reloads.
  void onChangeChuQuan();

  // Pane set-up by mask (1 price, 2 volume, 4 indicator).
  void setTechMapNum(int32_t mask);
  // The indicator of the indicator pane (the volume pane's when there is none).
  void setKLineZhibiao(int32_t id);
  // Pane values, the value-axis width (never narrowing) and the pane rectangles.
  void CalculateValue();
  // The visible range and cursor bar (modes kQzrKLineRange*); NO when nothing to compute.
  bool CalculateDrawIndex(int mode);
  // Applies a zoom level (0 to 5): bar width and pitch for every pane; YES when it changed.
  bool onSetTechZoom(int16_t level);
  // The zoom level shared by every K-line chart of the process (1 at start).
  static int16_t zoomLevel();
  static void setZoomLevel(int16_t level);

  // ---- layout, drawing and touch (qzr_tech_view_touch.cpp)
  // The drawing pass: docked picker, visible range, panes, buttons, tip box, history button.
  void drawRect(gfx::Context& context, gfx::Rect rect) override;
  // Zoom buttons at the pane's lower right, the cycle button at the top left.
  void setBtnFrame(gfx::Rect rect);
  // The cursor bar's figures against the bar before it; sets tipBox.
  void onDrawTips(gfx::Context& context, gfx::Rect rect);
  // Where the last pass drew the tip box (null without one): a zoom button it covers is
  // hidden meanwhile, so neither prints over the other.
  gfx::Rect tipBox() const { return tipBox_; }
  // The red "分时" box under the cursor (day cycle, not a fund); sets rcHisTrend.
  void onDrawHisBtn(gfx::Rect rect, gfx::Context& context);
  gfx::Rect rcHisTrend() const { return rcHisTrend_; }

  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
  // A drag pages the bars when moving is on: a pager holding the chart leaves it to the chart.
  bool dragsItsOwnContent() const override { return bTechMoved_; }
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

  void onClickZoom(ui::Button* sender);
  // One zoom step: narrower bars (YES) or wider (NO), with the buttons' enable state.
  void OnZoom(bool narrower);
  void onClickCycle(ui::Button* sender);
  void onClickZhiBiao(ui::Button* sender);
  qzrUIPickerView* pickerView() const { return pickerView_.get(); }
  qzrUIEditValueView* editView() const { return editView_.get(); }

  // Picker delegate
  std::optional<int64_t> numberOfComponentsInqzrPickerView(qzrUIPickerView& picker) override;
  std::optional<int64_t> qzrPickerView_numberOfRowsInComponent(qzrUIPickerView& picker, int64_t component) override;
  std::optional<std::string> qzrPickerView_titleForRow(qzrUIPickerView& picker, int64_t row,
                                                      int64_t component) override;
  std::optional<bool> qzrPickerView_isSelectForRow(qzrUIPickerView& picker, int64_t row, int64_t component) override;
  void qzrPickerView_didSelectRow(qzrUIPickerView& picker, int64_t row, int64_t component) override;

  // A cycle chosen (also from a page's own cycle buttons, with no picker): 200 toggles
  // ex-rights, 7 and 8 open the custom-length editor, other codes change the cycle.
  void qzrChangeCycle(int32_t code, qzrUIPickerView* picker);
  void qzrChangeZhiBiao(int32_t id);

  // Opens the parameter editor of a pane (not in drag mode, not without a parameter set).
  void onDbClickParam(qzrTechObj& pane);
  // Shows the editor with rows and a title, bound to a tag (custom cycle) or a pane.
  void onClickEditView(const sys::Value& rows, const std::string& titleTip, long tag, qzrTechObj* pane);

  // Editor delegate: a confirmed value, and keyboard avoidance.
  void qzrEditView_didEditValue(qzrUIEditValueView& editor, sys::Value& rows) override;
  void qzrEditView_shouldBeginEdit(qzrUIEditValueView& editor, ui::TextField& field) override;
  void qzrEditView_shouldEndEdit(qzrUIEditValueView& editor, ui::TextField& field) override;
  double nKeybordOffset() const { return nKeybordOffset_; }

  // Steps the cursor bar for the history-day page; the new bar's time, or an empty text.
  std::string GetHisDate(qzrHqBaseView& view, uint16_t direction);
  // The bar under the cursor, nullptr when none.
  const qzrTechValue* GetCurIndexTechValue() const;

  const TNewPriceData* GetNewPriceData() const { return &PriceData_; }
  const TNewKLineHead* GetNewKLineHead() const { return &techHead_; }
  const std::vector<qzrTechValue>& qzrTechObjAyValue(const qzrTechPane& pane) override;

  // Panes (none until the mask makes them)
  const std::shared_ptr<qzrTechObj>& TechObjPKLine() const { return TechObjPKLine_; }
  const std::shared_ptr<qzrTechObj>& TechObjVol() const { return TechObjVol_; }
  const std::shared_ptr<qzrTechObj>& TechObjMACD() const { return TechObjMACD_; }
  const std::shared_ptr<ui::Button>& btnCycle() const { return btnCycle_; }
  const std::shared_ptr<ui::Button>& btnZhiBiao() const { return btnZhiBiao_; }
  const std::shared_ptr<ui::Button>& btnZoomIn() const { return btnZoomIn_; }
  const std::shared_ptr<ui::Button>& btnZoomOut() const { return btnZoomOut_; }

  const std::vector<qzrTechValue>& ayTechValue() const { return ayTechValue_; }
  void setAyTechValue(const std::vector<qzrTechValue>& bars) { ayTechValue_ = bars; }
  const std::vector<int32_t>& ayCycle() const { return ayCycle_; }
  const std::vector<int32_t>& ayZhiBiao() const { return ayZhiBiao_; }
  int32_t KLineZhibiao() const { return KLineZhibiao_; }
  int32_t KLineCycleStyle() const { return KLineCycleStyle_; }
  void setKLineCycleStyle(int32_t cycle);
  int32_t KLineMapNum() const { return KLineMapNum_; }
  double YAxisWidth() const { return YAxisWidth_; }
  void setYAxisWidth(double v) { YAxisWidth_ = v; }
  int64_t KLineCellWidth() const { return KLineCellWidth_; }
  gfx::Rect KLineDrawRect() const { return KLineDrawRect_; }
  void setKLineDrawRect(gfx::Rect r) { KLineDrawRect_ = r; }
  int64_t nStartPos() const { return range_.nStartPos; }

  // Visible range and cursor
  int64_t TechCount() const { return range_.TechCount; }
  int64_t TechStartIndex() const { return range_.TechStartIndex; }
  void setTechStartIndex(int64_t v) { range_.TechStartIndex = v; }
  int64_t TechEndIndex() const { return range_.TechEndIndex; }
  int64_t TechCurIndex() const { return range_.TechCurIndex; }
  void setTechCurIndex(int64_t v) { range_.TechCurIndex = v; }
  bool TechCursorDraw() const { return range_.TechCursorDraw; }
  void setTechCursorDraw(bool v) { range_.TechCursorDraw = v; }
  bool bMoved() const { return range_.bMoved; }
  void setBMoved(bool v) { range_.bMoved = v; }
  gfx::Point TechCursorPoint() const { return {range_.cursorX, TechCursorY_}; }
  void setTechCursorPoint(gfx::Point p) {
    range_.cursorX = p.x;
    TechCursorY_ = p.y;
  }

  // Flags offered to hosting pages and the drawing side
  bool bTechMoved() const { return bTechMoved_; }
  void setBTechMoved(bool v) { bTechMoved_ = v; }
  bool bSupportTechCursor() const { return bSupportTechCursor_; }
  void setBSupportTechCursor(bool v) { bSupportTechCursor_ = v; }
  bool bTouchParams() const { return bTouchParams_; }
  void setBTouchParams(bool v) { bTouchParams_ = v; }
  bool bShowTechParams() const { return bShowTechParams_; }
  void setBShowTechParams(bool v) { bShowTechParams_ = v; }
  bool bShowLeftInSide() const { return bShowLeftInSide_; }
  void setBShowLeftInSide(bool v) { bShowLeftInSide_ = v; }
  bool bShowMaxMin() const { return bShowMaxMin_; }
  void setBShowMaxMin(bool v) { bShowMaxMin_ = v; }
  bool needPickerView() const { return needPickerView_; }
  void setNeedPickerView(bool v) { needPickerView_ = v; }
  bool bShowHisBtn() const { return bShowHisBtn_; }
  void setHisBtnShow(bool v) { bShowHisBtn_ = v; }
  bool bShowTips() const { return bShowTips_; }
  void setTipsShow(bool v) { bShowTips_ = v; }

private:
  bool isFund() const;
  // The security's price scale for every pane: the K-line head's (qzrHeadPriceScale puts the
  // forex family on ten-thousandths with the quote record's decimals).
  qzrPriceScale priceScale() const;
  void hidePicker();
  void hideEditor();
  // Makes the picker on first use (delegate = this chart, added to the chart).
  qzrUIPickerView& ensurePicker(gfx::Rect frame);
  // Draws one shown pane: frame, cursor and range, bars; YES when it drew its bars.
  bool drawPane(qzrTechObj& pane, const gfx::Rect& rect, gfx::Context& context);
  // Drag mode: one move's paging by the finger's speed; NO when the move ends there.
  bool dragPage(const ui::Touch& touch, double dt);
  // Makes or re-uses the pane of one mask bit.
  std::shared_ptr<qzrTechObj> makePane(std::shared_ptr<qzrTechObj>& pane, int32_t indicator);
  // The panes that exist and are not hidden, in the order price, volume, indicator.
  std::vector<qzrTechObj*> shownPanes() const;
  // Gives each shown pane its rectangle of the mask table (no overlaps) and its geometry.
  void layoutPanes();
  // Sends the request for the bars from startPos back (0: the newest).
  void sendRequest(int64_t startPos);
  // Queues the answer's write to the cache file of the security and mode it answers.
  void writeCache(const qzrNewMSParse& answer, uint64_t mode);
  // The view's bounds less a docked picker's width.
  gfx::Rect paneBounds() const;
  // The chart area: paneBounds below the parameter row's height.
  gfx::Rect chartArea() const;

  std::shared_ptr<qzrTechObj> TechObjPKLine_, TechObjVol_, TechObjMACD_;
  int32_t KLineZhibiao_ = 1901;
  std::shared_ptr<ui::Button> btnCycle_, btnZhiBiao_, btnZoomIn_, btnZoomOut_;
  gfx::Rect KLineDrawRect_;
  double TechCursorY_ = 0;
  bool bTechMoved_ = false;
  QzrKLineRange range_;
  double YAxisWidth_ = 0;
  int64_t KLineCellWidth_ = 0;
  int32_t KLineMapNum_ = 0;
  int32_t KLineCycleStyle_ = kQzrCycleDay;
  std::vector<qzrTechValue> ayTechValue_;
  std::vector<int32_t> ayCycle_;
  std::vector<int32_t> ayZhiBiao_;
  TNewPriceData PriceData_{};
  TNewKLineHead techHead_{};
  bool bShowHisBtn_ = true;
  bool bShowTips_ = true;
  bool bSupportTechCursor_ = true;
  bool bTouchParams_ = true;
  bool bShowTechParams_ = true;
  bool bShowLeftInSide_ = false;
  bool bShowMaxMin_ = false;
  bool needPickerView_ = false;
  std::shared_ptr<qzrUIPickerView> pickerView_;
  std::shared_ptr<qzrUIEditValueView> editView_;
  std::weak_ptr<qzrTechObj> editPane_;  // the pane whose parameters the editor edits
  gfx::Rect rcHisTrend_;
  gfx::Rect tipBox_ = gfx::Rect::null();
  gfx::Point preClickPoint_, beginPoint_, beginPointEx_, lastPoint_, currentPoint_, currentPointEx_;
  bool bTwoTouchBegin_ = false;
  double nPrevious_ = 0;
  double nKeybordOffset_ = 0;
  // Counts clears: a cache read dispatched before a clear is dropped when it finishes.
  uint64_t clearEpoch_ = 0;
  // A request on its way: its number and the ex-rights mode it asked in.
  struct KLineRequest {
    uint16_t counter = 0;
    uint64_t mode = 0;
  };
  KLineRequest latest_;                // the newest request sent
  std::optional<KLineRequest> page_;   // an older page asked for and not yet answered
  std::optional<uint64_t> barsMode_;   // the ex-rights mode of the bars held
  bool cachedPage_ = false;            // the bars held are the cache file's page
  bool liveNewestPage_ = false;        // the live newest page came since the last clear
};
