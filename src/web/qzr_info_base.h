// The information request engine: qzrInfoItem (one row of a menu or list, or one article)
// and qzrInfoBase, which builds the menu, list and article requests, sends them on the
// quote link, turns the matching answers into items, keeps the paging state and caches the
// first page of a menu under "Library/Documents/Info".
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qzr_hq_base_view.h"
#include "platform/sys/object.h"
#include "platform/sys/value.h"
#include "platform/ui/view.h"

class qzrNewMSParse;

class qzrInfoItem : public sys::Object {
public:
  std::string className() const override { return "qzrInfoItem"; }

  std::string IndexID;
  std::string InfoContent;
  std::string InfoSubCount;
  std::string InfoTime;
  std::string InfoTitle;
  int32_t nIsIndex = 1;
  int32_t nLevel = 0;
  std::optional<std::string> InfoSource;
};

using qzrInfoItems = std::vector<std::shared_ptr<qzrInfoItem>>;

// The rows of a list as one object, so a message word can carry them (the hub's 3602 hands a
// list's rows to the article page). Replaced, not changed, when the rows change.
class qzrInfoItemList : public sys::Object {
public:
  qzrInfoItemList() = default;
  explicit qzrInfoItemList(qzrInfoItems rows) : items(std::move(rows)) {}
  std::string className() const override { return "NSArray"; }
  qzrInfoItems items;
};

// The owner of an engine or of an information view. Both operations are optional: an owner
// that takes chosen rows says so through respondsSetInfoItem().
class qzrInfoDelegate {
public:
  virtual ~qzrInfoDelegate() = default;
  // New rows or a new article arrived.
  virtual void SetInfoData(const qzrInfoItems& rows) {}
  // A row of a list was chosen; `sender` is the list view.
  virtual bool respondsSetInfoItem() const { return false; }
  virtual void SetInfoItem(ui::View& sender, const std::shared_ptr<qzrInfoItem>& item) {}
  // A list took new rows (and chose its first row where it does so): its wait may be over.
  virtual void InfoListChanged(ui::View& sender) {}
};

// Registers the hooks the hub's 3602 reads of an item ("nIsIndex", "InfoContent").
void qzrRegisterInfoItemHooks();

class qzrInfoBase : public qzrHqBaseView {
public:
  // A new engine that listens on the quote link; its owner calls close() when it goes.
  static std::shared_ptr<qzrInfoBase> create();
  qzrInfoBase();
  std::string className() const override { return "qzrInfoBase"; }

  // Leaves the quote link's listeners and forgets the delegate (the owner's view leaves).
  void close();

  void acquireDate(std::optional<std::string> date) { titleDate = std::move(date); }
  void setMenu(std::optional<std::string> title, std::optional<std::string> content) {
    menuTitle = std::move(title);
    infoContent = std::move(content);
  }
  void ClearData();
  // Sends the menu, list or article request; a given id becomes menuID. Answers 0.
  int GetMenu(const std::optional<std::string>& menuId);
  // A request the link took is on its way: no answer to it has come yet.
  bool awaitingAnswer() const { return awaitingAnswer_; }
  // The column-list request (action 41011).
  void GetInfo();
  // The fields and action of the next GetMenu / GetInfo request (advances the counter);
  // what GetMenu sends.
  std::pair<std::string, sys::Value> buildMenuRequest(const std::optional<std::string>& menuId);
  std::pair<std::string, sys::Value> buildInfoRequest();

  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // Refresh ticks send nothing.
  void onRequestData(bool) override {}

  bool dealParse(const qzrNewMSParse& answer, bool isRead);
  void readParse(int action);
  // The cache file of menuID and an action; nothing when menuID cannot name a file.
  std::optional<std::string> cachePath(int action) const;

  bool HaveNextPage() const { return nHaveMax >= nStartPos + nMaxCount; }
  bool NextPage();
  bool HaveBackPage() const { return nStartPos > 1; }
  bool BackPage();
  bool HaveNextContent() const { return nHaveCur < static_cast<int64_t>(ayInfoData.size()) - 1; }
  bool NextContent();
  bool HaveBackContent() const { return nHaveCur > 0; }
  bool BackContent();

  void setPDelegate(const std::shared_ptr<qzrInfoDelegate>& d) { pDelegate_ = d; }
  std::shared_ptr<qzrInfoDelegate> pDelegate() const { return pDelegate_.lock(); }

  int64_t nStartPos = 1;
  int64_t nMaxCount = 10;
  int64_t nHaveCur = 0;
  int64_t nHaveMax = 0;
  std::string hSString;
  std::string menuID;
  std::optional<std::string> nsOp_Type = std::string("0");
  qzrInfoItems ayInfoData;
  int64_t nIsMenu = 1;
  bool bRequestList = false;
  bool bShowLocal = false;
  std::optional<std::string> menuKind;
  std::optional<std::string> infoContent;
  std::optional<std::string> menuTitle;
  std::optional<std::string> titleDate;

private:
  void tellDelegate();
  // Each request and each server answer moves the generation; a cache replay that finds
  // it moved (a server answer came first) is dropped.
  uint64_t answerGeneration_ = 0;
  bool awaitingAnswer_ = false;
  std::weak_ptr<qzrInfoDelegate> pDelegate_;
  bool joined_ = false;
};
