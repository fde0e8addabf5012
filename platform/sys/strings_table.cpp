/*
 * Turns the bytes of a strings table into an object of keys and texts. The leading bytes, or a
 * plist tag anywhere, choose between the property-list parser and the classic text form. Classic
 * text is first stripped of its byte-order mark and, if UTF-16, converted to UTF-8, then read by a
 * parser whose single cursor only moves forward. An error at any stage yields nothing, never a
 * partly filled table.
 */
#include "platform/sys/strings_table.h"

#include "platform/sys/file.h"
#include "platform/sys/plist.h"
#include "platform/sys/utf8.h"

namespace sys {
namespace {

// UTF-16 (after its byte-order mark) to UTF-8; nothing for an odd length or a lone surrogate.
std::optional<std::string> utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  auto unit = [&](std::size_t i) -> uint32_t {
    auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    uint32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00) {
      if (i + 3 >= bytes.size()) return std::nullopt;
      uint32_t low = unit(i + 2);
      if (low < 0xDC00 || low >= 0xE000) return std::nullopt;
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (u >= 0xDC00 && u < 0xE000) {
      return std::nullopt;
    }
    appendUtf8(out, u);
  }
  return out;
}

// Reader of the classic text form.
class TextForm {
public:
  explicit TextForm(std::string_view text) : s_(text) {}

  std::optional<Value> parse() {
    Value table = Value::object();
    for (;;) {
      if (!skipBlanks()) return std::nullopt;
      // The end is accepted only between entries, so empty or comment-only input gives an empty
      // table.
      if (pos_ == s_.size()) return table;
      auto key = token();
      if (!key || !skipBlanks()) return std::nullopt;
      // A key with no "=" part serves as its own text: Cancel; maps Cancel to Cancel.
      std::string value = *key;
      if (peek() == '=') {
        ++pos_;
        if (!skipBlanks()) return std::nullopt;
        auto v = token();
        if (!v || !skipBlanks()) return std::nullopt;
        value = std::move(*v);
      }
      // The semicolon is required after the last entry too.
      if (peek() != ';') return std::nullopt;
      ++pos_;
      // A repeated key keeps its last text.
      table[*key] = std::move(value);
    }
  }

private:
  // The NUL given at the end matches nothing the parser tests for, so callers need no bounds check
  // of their own.
  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

  // Skips white space and comments; false on an unclosed comment.
  bool skipBlanks() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (s_.substr(pos_, 2) == "/*") {
        auto end = s_.find("*/", pos_ + 2);
        if (end == std::string_view::npos) return false;
        pos_ = end + 2;
      } else if (s_.substr(pos_, 2) == "//") {
        auto end = s_.find('\n', pos_);
        pos_ = end == std::string_view::npos ? s_.size() : end + 1;
      } else {
        break;
      }
    }
    return true;
  }

  static bool isBareChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("_$+/:.-").find(c) != std::string_view::npos;
  }

  // Outside quotes, takes the longest run of bare characters. Slashes are among them, so a//b is
  // one token and starts no comment. An empty run is an error, whereas quotes may hold an empty
  // text.
  std::optional<std::string> token() {
    if (peek() == '"') return quoted();
    std::size_t start = pos_;
    while (pos_ < s_.size() && isBareChar(s_[pos_])) ++pos_;
    if (pos_ == start) return std::nullopt;
    return std::string(s_.substr(start, pos_ - start));
  }

  // Needs exactly count digits and leaves the cursor after them; the end of the text counts as a
  // bad digit.
  std::optional<uint32_t> hexDigits(int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i, ++pos_) {
      char c = peek();
      int d = (c >= '0' && c <= '9') ? c - '0'
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                       : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    return v;
  }

  std::optional<std::string> quoted() {
    ++pos_;  // opening quote
    std::string out;
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (pos_ >= s_.size()) return std::nullopt;
      char e = s_[pos_++];
      switch (e) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case 'a': out.push_back('\a'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'v': out.push_back('\v'); break;
        case 'U':
        case 'u': {
          auto cp = hexDigits(4);
          if (!cp) return std::nullopt;
          uint32_t code = *cp;
          // A high half takes its partner from the next escape: \UD83D\UDE00 becomes the single
          // character U+1F600.
          if (code >= 0xD800 && code < 0xDC00 && s_.substr(pos_, 2) == "\\U") {
            pos_ += 2;
            auto low = hexDigits(4);
            if (!low || *low < 0xDC00 || *low >= 0xE000) return std::nullopt;
            code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
          }
          // Rejects a half left without a partner, which UTF-8 cannot represent.
          if (code >= 0xD800 && code < 0xE000) return std::nullopt;
          appendUtf8(out, code);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            uint32_t v = static_cast<uint32_t>(e - '0');
            // At most two more octal digits join the first: \101 is 64 + 0 + 1 = 65, the letter A,
            // and a fourth digit would be ordinary text.
            for (int i = 0; i < 2 && peek() >= '0' && peek() <= '7'; ++i) v = v * 8 + static_cast<uint32_t>(s_[pos_++] - '0');
            out.push_back(static_cast<char>(v & 0xFF));
          } else {
            out.push_back(e);  // \" \\ and any other escaped character stand for themselves
          }
      }
    }
    return std::nullopt;  // unclosed text
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

// An empty dictionary passes; a single number, array or nested dictionary fails the whole table.
bool allTexts(const Value& v) {
  return v.is_object() && std::all_of(v.begin(), v.end(), [](const Value& x) { return x.is_string(); });
}

}  // namespace

std::optional<Value> parseStringsTable(std::string_view bytes) {
  // This choice is final: a property list that fails to parse is not retried as classic text.
  if (bytes.starts_with("bplist") || bytes.find("<plist") != std::string_view::npos) {
    auto v = parsePlist(bytes);
    if (v && allTexts(*v)) return v;
    return std::nullopt;
  }
  std::optional<std::string> text;
  if (bytes.starts_with("\xFF\xFE")) {
    text = utf16ToUtf8(bytes.substr(2), false);
  } else if (bytes.starts_with("\xFE\xFF")) {
    text = utf16ToUtf8(bytes.substr(2), true);
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    // The mark has to go, since the parser would stop at its first byte as an invalid token.
    text = std::string(bytes.substr(3));
  } else {
    text = std::string(bytes);
  }
  if (!text) return std::nullopt;
  // TextForm only views the text, so the converted copy must outlive the parse.
  return TextForm(*text).parse();
}

std::optional<Value> readStringsTable(const std::filesystem::path& path) {
  auto bytes = readFile(path);
  if (!bytes) return std::nullopt;
  return parseStringsTable(*bytes);
}

}  // namespace sys
