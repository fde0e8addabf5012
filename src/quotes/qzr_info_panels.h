// What the quote pages ask of the information list and the web view, which live in the web
// library above them: the pages make them by class name through sys::ClassRegistry and speak
// to them through these interfaces, which the web library's classes implement. With no class
// registered under a name, a page has no such view.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/qzr_stock_info.h"
#include "platform/sys/object.h"
#include "platform/ui/view.h"

// The class names the quote pages make.
inline constexpr const char* kQzrInfoListClass = "qzrInfoTableView";
inline constexpr const char* kQzrWebPanelClass = "qzrWebView";

// The owner of an information list made by name: told of a chosen row.
class qzrInfoListOwner {
public:
  virtual ~qzrInfoListOwner() = default;
  // A row was chosen in `list`; `item` is the row (a qzrInfoItem of the web library).
  virtual void SetInfoItem(ui::View& list, const std::shared_ptr<sys::Object>& item) = 0;
};

// An information list (a quote view): the list of a menu ID for a stock.
class qzrInfoListPanel {
public:
  virtual ~qzrInfoListPanel() = default;
  // The list ID ("000" the information-mine list, empty the F10 list).
  virtual void setHsString(std::string id) = 0;
  virtual const std::string& hsString() const = 0;
  virtual void setNCellRow(int64_t rows) = 0;
  virtual void setNsBackImage(std::string image) = 0;
  // Keeps the stock; with the flag, requests the list.
  virtual void setStockInfo_Request(const std::shared_ptr<qzrStockInfo>& stock, bool request) = 0;
  // The owner told of a chosen row (held weakly).
  virtual void setInfoListOwner(std::weak_ptr<qzrInfoListOwner> owner) = 0;
  // Scrolls to the first row (top, not animated).
  virtual void scrollToFirstRow() = 0;
};

// A web view: an address, or an HTML text, shown through the platform web view.
class qzrWebPanel {
public:
  virtual ~qzrWebPanel() = default;
  // Loads the address ("http://" put in front when it has no scheme).
  virtual void setWebURL(std::optional<std::string_view> url) = 0;
  // Shows the HTML text.
  virtual void LoadHtmlData(std::string_view html) = 0;
};
