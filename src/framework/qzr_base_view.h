// The two base views of the page framework: qzrBaseViewUIView, the content view of every
// page (keeps the tool bars put on it so the page can drop them at once), and QZRUIBaseView,
// the base of the content views that are not quote views (delegate, page message ID, current
// stock, request counter, keyboard closing on touch, "back" handed to the delegate).
// QZRUIBaseViewDelegate is what an owner (usually the page) offers these views and the
// title bar.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

class qzrStockInfo;

// The operations a view's owner may implement. Every one is optional: the owner answers
// which it implements through responds(), and views call (or attach buttons to) only those.
enum class qzrOwnerOp {
  OnReturnBack,
  OnBtnPreStock,
  OnBtnNextStock,
  OnBtnEditUserStock,
  OnBtnFullScreen,
  OnContactUS,
  OnBtnAddStock,
  OnSetButton,
  OnBtnSearch,
  OnToolbarMenuClick,  // the page's tool-bar handler (a base page implements it)
};

class QZRUIBaseViewDelegate {
public:
  virtual ~QZRUIBaseViewDelegate() = default;
  // Whether this owner implements the operation; only those are ever called.
  virtual bool responds(qzrOwnerOp op) const = 0;

  virtual void OnReturnBack() {}
  virtual void OnBtnPreStock(ui::View* sender) {}
  virtual void OnBtnNextStock(ui::View* sender) {}
  virtual void OnBtnEditUserStock(ui::View* sender) {}
  virtual void OnBtnFullScreen(ui::View* sender) {}
  virtual void OnContactUS(ui::View* sender) {}
  virtual void OnBtnAddStock(ui::View* sender) {}
  virtual void OnSetButton(ui::View* sender) {}
  virtual void OnBtnSearch(ui::View* sender) {}
  // Answers whether the tag of the sender was handled.
  virtual bool OnToolbarMenuClick(ui::View* sender) { return false; }
};

// The owner as the delegate protocol when it implements `op`; nullptr otherwise (no owner,
// an owner without the protocol, or one that does not implement the operation).
std::shared_ptr<QZRUIBaseViewDelegate> qzrDelegateFor(const std::shared_ptr<sys::Object>& owner, qzrOwnerOp op);

// The content base view of a page: fills the page, holds the title bar and the content, and
// lists the tool bars that tool-bar builders put on it.
class qzrBaseViewUIView : public ui::View {
public:
  qzrBaseViewUIView() = default;
  explicit qzrBaseViewUIView(gfx::Rect frame) : ui::View(frame) {}
  std::string className() const override { return "qzrBaseViewUIView"; }

  // Lists a tool bar shown on this view (the view itself is added by the builder).
  void addToolBar(std::shared_ptr<ui::View> toolBar);
  const std::vector<std::shared_ptr<ui::View>>& GetAyToolBar() const { return ayToolBar_; }
  // Removes every listed tool bar from its superview, then empties the list.
  void removeAllToolBar();

private:
  std::vector<std::shared_ptr<ui::View>> ayToolBar_;
};

class QZRUIBaseView : public ui::View {
public:
  QZRUIBaseView() = default;
  explicit QZRUIBaseView(gfx::Rect frame) : ui::View(frame) {}
  std::string className() const override { return "QZRUIBaseView"; }

  // The owner events go to (usually the page); not retained.
  std::shared_ptr<sys::Object> pDelegate() const { return pDelegate_.lock(); }
  void setPDelegate(std::weak_ptr<sys::Object> d) { pDelegate_ = std::move(d); }
  const std::string& nsStockCode() const { return nsStockCode_; }
  void setNsStockCode(std::string v) { nsStockCode_ = std::move(v); }
  // Request counter; advanced before each request (wraps 65534 to 1) and matched in answers.
  uint16_t nqzrReqNo() const { return nqzrReqNo_; }
  void setNqzrReqNo(uint16_t v) { nqzrReqNo_ = v; }
  const std::shared_ptr<qzrStockInfo>& pStockInfo() const { return pStockInfo_; }
  void setPStockInfo(std::shared_ptr<qzrStockInfo> v) { pStockInfo_ = std::move(v); }
  int64_t nMsgType() const { return nMsgType_; }
  // Views that keep state per page id (the query lists) reset it here.
  virtual void setNMsgType(int64_t v) { nMsgType_ = v; }

  // A touch ending on the view closes any keyboard opened inside it; the touch goes no further.
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
  // Makes `view` and every view under it give up first-responder status. Answers false.
  bool OnCloseKeybord(ui::View* view);
  // Tool-bar buttons of subclasses; the base handles none.
  virtual bool OnToolbarMenuClick(ui::View* sender);
  // Hands "back" to the delegate when it implements OnReturnBack (as the protocol above, or
  // as a hook called by name); nothing otherwise.
  virtual void OnReturnBack();

private:
  std::weak_ptr<sys::Object> pDelegate_;
  std::string nsStockCode_;
  uint16_t nqzrReqNo_ = 0;
  std::shared_ptr<qzrStockInfo> pStockInfo_;
  int64_t nMsgType_ = 0;
};
