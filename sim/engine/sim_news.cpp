#include "sim/engine/sim_news.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include <strings.h>

#include "platform/sys/file.h"
#include "platform/sys/text.h"
#include "sim/engine/sim_market.h"

namespace sim {

struct SimNewsArticle {
  std::string id;
  std::string time;  // "yyyy-mm-dd hh:mm"
  std::string title;
  std::string source;
  std::string body;  // paragraphs joined by CR LF
};

struct SimNewsColumn {
  std::string id;
  std::string title;
};

struct SimNewsCatalogue {
  std::map<std::string, std::vector<SimNewsColumn>> children;  // "" is the root
  std::map<std::string, std::vector<SimNewsArticle>> lists;
  std::map<std::string, std::vector<SimNewsColumn>> stockColumns;  // by stock code
  std::map<std::string, std::string> columnTitles;

  bool isMenu(const std::string& id) const { return children.count(id) != 0; }
  bool isList(const std::string& id) const { return columnTitles.count(id) != 0 && !isMenu(id); }
  const SimNewsArticle* article(std::string_view id) const {
    for (const auto& [list, articles] : lists) {
      for (const SimNewsArticle& a : articles) {
        if (a.id == id) return &a;
      }
    }
    return nullptr;
  }
};

namespace {

constexpr std::string_view kNewsCrlf = "\r\n";
constexpr int kNewsDefaultPage = 10;
constexpr int kNewsLargestPage = 100;

std::vector<std::string> newsSplitTabs(std::string_view line) {
  std::vector<std::string> cells;
  while (true) {
    const std::size_t tab = line.find('\t');
    cells.emplace_back(line.substr(0, tab));
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  return cells;
}

// The rows of a catalogue file: comment and blank lines skipped, cells at tabs.
std::optional<std::vector<std::vector<std::string>>> newsReadTable(const std::filesystem::path& path) {
  const std::optional<std::string> text = sys::readFile(path);
  if (!text) return std::nullopt;
  std::vector<std::vector<std::string>> rows;
  std::string_view rest(*text);
  while (!rest.empty()) {
    const std::size_t cut = rest.find('\n');
    std::string_view line = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    rows.push_back(newsSplitTabs(line));
  }
  return rows;
}

std::string newsParagraphs(std::string_view body) {
  std::string out;
  while (true) {
    const std::size_t cut = body.find("\\n");
    out.append(body.substr(0, cut));
    if (cut == std::string_view::npos) break;
    out.append(kNewsCrlf);
    body.remove_prefix(cut + 2);
  }
  return out;
}

std::shared_ptr<const SimNewsCatalogue> newsLoadCatalogue(const std::filesystem::path& folder) {
  auto menus = newsReadTable(folder / "menus.tsv");
  if (!menus) return nullptr;
  auto catalogue = std::make_shared<SimNewsCatalogue>();
  for (const auto& row : *menus) {
    if (row.size() < 3 || row[1].empty()) continue;
    const std::string parent = row[0] == "-" ? std::string() : row[0];
    catalogue->children[parent].push_back({row[1], row[2]});
    catalogue->columnTitles[row[1]] = row[2];
  }
  if (auto articles = newsReadTable(folder / "articles.tsv")) {
    for (const auto& row : *articles) {
      if (row.size() < 6 || row[1].empty()) continue;
      catalogue->lists[row[0]].push_back({row[1], row[2], row[3], row[4], newsParagraphs(row[5])});
    }
  }
  if (auto stocks = newsReadTable(folder / "stocks.tsv")) {
    for (const auto& row : *stocks) {
      if (row.size() < 3 || !findSimStock(row[0])) continue;
      catalogue->stockColumns[row[0]].push_back({row[1], row[2]});
      catalogue->columnTitles[row[1]] = row[2];
    }
  }
  return catalogue;
}

bool newsEqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The id a request names: "menu_id" for 80 and 41011, else the first line of "hSString"
// (action 82 adds "iphoneKey=" lines after it). "000ID<n>" names the "000" list.
std::string newsRequestedId(const SimRequest& request) {
  std::string id = request.field("menu_id");
  if (id.empty()) id = request.field("hSString");
  if (const std::size_t cut = id.find_first_of("\r\n"); cut != std::string::npos) id.resize(cut);
  if (id.size() > 5 && newsEqualsIgnoringCase(std::string_view(id).substr(0, 5), "000ID")) id = "000";
  return id;
}

// The page a request asks for, as [first, first + count) of zero-based rows. StartPos counts
// from 1; the brand sends "0", which is the first row too.
std::pair<std::size_t, std::size_t> newsPage(const SimRequest& request, std::size_t total) {
  const int start = std::max(1, sys::intValue(request.field("StartPos")));
  int count = sys::intValue(request.field("MaxCount"));
  if (count <= 0) count = kNewsDefaultPage;
  count = std::min(count, kNewsLargestPage);
  const std::size_t first = std::min(total, static_cast<std::size_t>(start - 1));
  return {first, std::min(total - first, static_cast<std::size_t>(count))};
}

// "12-15 09:30" of "2026-12-15 09:30".
std::string newsShortTime(const std::string& time) {
  return time.size() > 5 ? time.substr(5) : time;
}

// Whether a headline begins with a clock time and a blank ("09:35 ...").
bool newsBeginsWithClock(std::string_view title) {
  const auto digit = [&](std::size_t i) { return title[i] >= '0' && title[i] <= '9'; };
  return title.size() > 6 && digit(0) && digit(1) && title[2] == ':' && digit(3) && digit(4) && title[5] == ' ';
}

// The clock part ("09:00") of a catalogue time ("2026-12-15 09:00"); empty without one.
std::string newsClockTime(const std::string& time) {
  const std::size_t blank = time.find(' ');
  return blank == std::string::npos ? std::string() : time.substr(blank + 1);
}

std::string newsRow(std::initializer_list<std::string_view> cells) {
  std::string row;
  for (std::string_view cell : cells) {
    row.append(cell);
    row.push_back('|');
  }
  row.append(kNewsCrlf);
  return row;
}

// One article; `count` is sent as MaxCount (the column's article count when it was asked by
// its place in a column).
SimAnswer newsArticleAnswer(const SimNewsCatalogue& catalogue, const std::string& id, int action,
                            std::size_t count = 1) {
  SimAnswer answer;
  answer.action = action;
  const SimNewsArticle* article = catalogue.article(id);
  if (!article) {
    return answer.set("ErrorNo", "-1").set("ErrorMessage", "该资讯不存在或已删除").set("Grid", "").set("MaxCount", "0");
  }
  return answer.set("ErrorNo", "0")
      .set("MaxCount", std::to_string(count))
      .set("Title", article->title)
      .set("Date", article->time)
      .set("SOURCE", article->source)
      .set("Grid", article->body);
}

// Action 82 for one article of a column by its place: the article at StartPos, with the
// column's article count as MaxCount.
SimAnswer newsColumnArticleAnswer(const SimNewsCatalogue& catalogue, const SimRequest& request,
                                  const std::string& column) {
  const auto list = catalogue.lists.find(column);
  const std::size_t total = list == catalogue.lists.end() ? 0 : list->second.size();
  const auto [first, count] = newsPage(request, total);
  if (count == 0) {
    SimAnswer answer;
    answer.action = 82;
    return answer.set("ErrorNo", "-1")
        .set("ErrorMessage", "该栏目暂无资讯")
        .set("MaxCount", std::to_string(total))
        .set("Grid", "");
  }
  return newsArticleAnswer(catalogue, list->second[first].id, 82, total);
}

SimAnswer newsUnknownList(int action, std::string_view id) {
  SimAnswer answer;
  answer.action = action;
  return answer.set("ErrorNo", "-1")
      .set("ErrorMessage", id.empty() ? "暂无资讯栏目" : "该栏目暂无资讯")
      .set("MaxCount", "0")
      .set("Grid", "");
}

// How one answer lays out its rows.
enum class NewsLayout {
  Plain,  // id, title, count, source, kind, date, time (seven cells; time in cell 6)
  Brand,  // time, id, title
  Stock,  // id, title, time, source, kind (five cells)
};

struct NewsRowItem {
  std::string id;
  std::string title;
  std::string time;
  std::string source;
  std::string count;
  int kind = 0;
};

SimAnswer newsListAnswer(const SimRequest& request, const std::vector<NewsRowItem>& items, int action,
                         NewsLayout layout, std::optional<int> bMenu, bool timeInTitle) {
  SimAnswer answer;
  answer.action = action;
  const auto [first, count] = newsPage(request, items.size());
  std::string grid;
  for (std::size_t i = first; i < first + count; ++i) {
    const NewsRowItem& item = items[i];
    const std::string kind = std::to_string(item.kind);
    switch (layout) {
      case NewsLayout::Plain:
        // The rolling list sends the time inside its titles and no time cell.
        grid += timeInTitle ? newsRow({item.id, item.title, item.count, item.source, kind})
                            : newsRow({item.id, item.title, item.count, item.source, kind, "", item.time});
        break;
      case NewsLayout::Brand:
        grid += newsRow({item.time, item.id, item.title});
        break;
      case NewsLayout::Stock:
        grid += newsRow({item.id, item.title, item.time, item.source, kind});
        break;
    }
  }
  answer.set("ErrorNo", "0");
  if (bMenu) answer.set("bMenu", std::to_string(*bMenu));
  answer.set("MaxCount", std::to_string(items.size())).set("Grid", grid);
  return answer;
}

std::vector<NewsRowItem> newsColumnItems(const SimNewsCatalogue& catalogue,
                                         const std::vector<SimNewsColumn>& columns) {
  std::vector<NewsRowItem> items;
  for (const SimNewsColumn& column : columns) {
    const bool menu = catalogue.isMenu(column.id);
    const auto list = catalogue.lists.find(column.id);
    const std::size_t count = menu ? catalogue.children.at(column.id).size()
                              : list == catalogue.lists.end() ? 0
                                                              : list->second.size();
    items.push_back({column.id, column.title, "", "", std::to_string(count), 1});
  }
  return items;
}

std::vector<NewsRowItem> newsArticleItems(const SimNewsCatalogue& catalogue, const std::string& listId,
                                          bool timeInTitle) {
  std::vector<NewsRowItem> items;
  if (auto it = catalogue.lists.find(listId); it != catalogue.lists.end()) {
    for (const SimNewsArticle& a : it->second) {
      if (!timeInTitle) {
        items.push_back({a.id, a.title, newsShortTime(a.time), a.source, "", 0});
        continue;
      }
      // A rolling headline begins with its clock time and a blank, which the list shows as the
      // row's time; a catalogue headline without one gets its article's.
      const std::string clock = newsClockTime(a.time);
      const bool timed = newsBeginsWithClock(a.title);
      items.push_back({a.id, timed || clock.empty() ? a.title : clock + " " + a.title, "", a.source, "", 0});
    }
  }
  return items;
}

// Action 80: the root menu (no id), a menu's columns, a list's articles, or an article.
SimAnswer newsMenuAnswer(const SimNewsCatalogue& catalogue, const SimRequest& request, bool brand) {
  const int action = brand ? kSimNewsBrandMenuAnswer : kSimNewsMenuAnswer;
  const NewsLayout layout = brand ? NewsLayout::Brand : NewsLayout::Plain;
  const std::string id = newsRequestedId(request);
  if (request.field("Title") == "0" || (!catalogue.isMenu(id) && !catalogue.isList(id) && catalogue.article(id))) {
    return newsArticleAnswer(catalogue, id, action);
  }
  if (catalogue.isMenu(id)) {
    return newsListAnswer(request, newsColumnItems(catalogue, catalogue.children.at(id)), action, layout, 1, false);
  }
  if (catalogue.isList(id)) {
    const bool rolling = newsEqualsIgnoringCase(id, "000");
    return newsListAnswer(request, newsArticleItems(catalogue, id, rolling), action, layout, 0, rolling);
  }
  return newsUnknownList(action, id);
}

// Actions 81 (the stock's columns) and 82 (one stock column's articles, or an article).
SimAnswer newsStockAnswer(const SimNewsCatalogue& catalogue, const SimRequest& request) {
  const std::string code = request.field("StockCode");
  if (request.action == 81) {
    const auto it = catalogue.stockColumns.find(code);
    if (it == catalogue.stockColumns.end()) return newsUnknownList(81, code);
    return newsListAnswer(request, newsColumnItems(catalogue, it->second), 81, NewsLayout::Stock, std::nullopt, false);
  }
  const std::string id = newsRequestedId(request);
  const bool column = catalogue.isList(id) || catalogue.isMenu(id);
  // The tablet's items page reads a stock column one article at a time: Title 0 with the
  // column's id asks for the article at StartPos (MaxCount then says how many there are).
  if (catalogue.isList(id) && request.field("Title") == "0") return newsColumnArticleAnswer(catalogue, request, id);
  if (!column && (request.field("Title") == "0" || catalogue.article(id))) return newsArticleAnswer(catalogue, id, 82);
  if (!column) return newsUnknownList(82, id);
  // A stock's page lists the rolling column with the times in the headlines too.
  std::vector<NewsRowItem> items = catalogue.isMenu(id)
                                       ? newsColumnItems(catalogue, catalogue.children.at(id))
                                       : newsArticleItems(catalogue, id, newsEqualsIgnoringCase(id, "000"));
  return newsListAnswer(request, items, 82, NewsLayout::Stock, std::nullopt, false);
}

// Action 44152: the brand's list of one special column, titled by "str2title".
SimAnswer newsBrandListAnswer(const SimNewsCatalogue& catalogue, const SimRequest& request) {
  const std::string id = newsRequestedId(request);
  if (!catalogue.isList(id)) return newsUnknownList(44152, id);
  return newsListAnswer(request, newsArticleItems(catalogue, id, false), 44152, NewsLayout::Brand, 0, false);
}

// Action 41011: a column's articles as four cells (id, date, time, title).
SimAnswer newsColumnListAnswer(const SimNewsCatalogue& catalogue, const SimRequest& request) {
  std::string id = newsRequestedId(request);
  if (id.empty()) id = "000";
  const auto it = catalogue.lists.find(id);
  if (it == catalogue.lists.end()) return newsUnknownList(41011, id);
  SimAnswer answer;
  answer.action = 41011;
  const auto [first, count] = newsPage(request, it->second.size());
  std::string grid;
  for (std::size_t i = first; i < first + count; ++i) {
    const SimNewsArticle& a = it->second[i];
    const std::size_t blank = a.time.find(' ');
    grid += newsRow({a.id, a.time.substr(0, blank), blank == std::string::npos ? "" : a.time.substr(blank), a.title});
  }
  return answer.set("ErrorNo", "0").set("MaxCount", std::to_string(it->second.size())).set("Grid", grid);
}

}  // namespace

std::filesystem::path SimNews::defaultFolder() {
#ifdef QZR_SIM_INFO_DIR
  return QZR_SIM_INFO_DIR;
#else
  return {};
#endif
}

SimNews::SimNews() : catalogue_(newsLoadCatalogue(defaultFolder())) {}

SimNews::~SimNews() = default;

bool SimNews::setFolder(const std::filesystem::path& folder) {
  auto loaded = newsLoadCatalogue(folder);
  if (!loaded) return false;
  std::lock_guard lock(mutex_);
  catalogue_ = std::move(loaded);
  return true;
}

std::shared_ptr<const SimNewsCatalogue> SimNews::catalogue() const {
  std::lock_guard lock(mutex_);
  return catalogue_;
}

SimAnswer SimNews::answer(const SimRequest& request) const {
  const auto catalogue = this->catalogue();
  if (!catalogue) return newsUnknownList(request.action, "");
  switch (request.action) {
    case 80: return newsMenuAnswer(*catalogue, request, brand());
    case 81:
    case 82: return newsStockAnswer(*catalogue, request);
    case 44152: return newsBrandListAnswer(*catalogue, request);
    case 41011: return newsColumnListAnswer(*catalogue, request);
    default: return unknownActionAnswer(request);
  }
}

std::vector<SimHandlerRow> newsHandlers(const SimNews& news) {
  auto answer = [&news](const SimRequest& request) { return news.answer(request); };
  return {
      {80, "information menu, list or article", answer},
      {81, "a stock's information columns", answer},
      {82, "a stock column's articles", answer},
      {44152, "brand information list", answer},
      {41011, "information column list", answer},
  };
}

}  // namespace sim
