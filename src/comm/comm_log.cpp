/*
 * Prints log lines to standard error with secret values replaced by ***. Both printing functions
 * end in write, which sends the message through qzrRedactLogText, a chain of four text passes,
 * each reading the text the one before it returned. Each pass builds a new string and keeps in
 * copied the index up to which its input has been copied or replaced, so the final append adds the
 * untouched rest. One word list decides which names are secret, both for the first three passes
 * and for the structured values that qzrRedactSecrets edits in place.
 */
#include "comm/comm_log.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/qzr_utility.h"
#include "platform/sys/text.h"

namespace {

// Kept in upper case because qzrIsSecretField searches an upper-cased key for them exactly. A word
// counts anywhere in a name, so access_token is secret through TOKEN.
constexpr std::string_view kSecretWords[] = {"TOKEN",  "PASSWORD", "PASSWD",   "PWD",
                                             "CHECKKEY", "SECURE", "QZRSECRET", "COOKIE"};

bool containsSecretWord(std::string_view text) {
  for (std::string_view word : kSecretWords) {
    if (sys::findIgnoringAsciiCase(text, word) != std::string_view::npos) return true;
  }
  return false;
}

bool isLogBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isLogLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::size_t skipLogBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && isLogBlank(text[at])) ++at;
  return at;
}

// The end of a JSON string value opening at text[open] (one past its closing quote), or
// npos when it does not close: a backslash escapes the next character except a line end.
std::size_t quotedValueEnd(std::string_view text, std::size_t open) {
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '"') return i + 1;
    if (text[i] == '\\') {
      if (i + 1 >= text.size() || text[i + 1] == '\n' || text[i + 1] == '\r') return std::string_view::npos;
      // Together with the loop's own step this passes the escaped character, so in "a\"b" the
      // middle quote does not end the value.
      ++i;
    }
  }
  return std::string_view::npos;
}

// "key": "value" with a secret word in the key: the value becomes "***".
std::string redactQuotedSecrets(std::string_view text) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t open = text.find('"'); open != std::string_view::npos; open = text.find('"', open + 1)) {
    const std::size_t keyEnd = text.find('"', open + 1);
    if (keyEnd == std::string_view::npos) break;
    // The next search starts just after open, so the closing quote of a rejected key is tried as
    // an opening one, and a stray quote earlier in the text does not by itself hide a later key.
    if (!containsSecretWord(text.substr(open + 1, keyEnd - open - 1))) continue;
    std::size_t i = skipLogBlanks(text, keyEnd + 1);
    if (i >= text.size() || text[i] != ':') continue;
    i = skipLogBlanks(text, i + 1);
    if (i >= text.size() || text[i] != '"') continue;
    const std::size_t end = quotedValueEnd(text, i);
    if (end == std::string_view::npos) continue;
    // In {"token":"ab"} i is 9 and end is 13: the text through the colon is kept, indexes 9 to 12
    // become "***", and the search resumes after the value.
    out.append(text.substr(copied, i - copied)).append("\"***\"");
    copied = end;
    open = end - 1;
  }
  return out.append(text.substr(copied));
}

// key=value with a secret word in the key (letters and "_"): the value, up to "&" or a
// blank, becomes ***.
std::string redactSecretPairs(std::string_view text) {
  std::string out;
  std::size_t copied = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isLogLetter(text[i]) && text[i] != '_') {
      ++i;
      continue;
    }
    std::size_t keyEnd = i;
    while (keyEnd < text.size() && (isLogLetter(text[keyEnd]) || text[keyEnd] == '_')) ++keyEnd;
    if (keyEnd < text.size() && text[keyEnd] == '=' && containsSecretWord(text.substr(i, keyEnd - i))) {
      std::size_t end = keyEnd + 1;
      while (end < text.size() && text[end] != '&' && !isLogBlank(text[end])) ++end;
      out.append(text.substr(copied, keyEnd + 1 - copied)).append("***");
      copied = end;
    }
    // Goes on after the name, or after the hidden value if there was one, so the value's letters
    // are not read as a new key. In a=1&token=xy&b=2 the hidden value ends at 12, the second &.
    i = std::max(keyEnd, copied);
  }
  return out.append(text.substr(copied));
}

// "Name: value" header lines whose name holds a secret word (Cookie, Set-Cookie, a token
// header): the value, to the end of the line, becomes ***.
std::string redactSecretHeaderLines(std::string_view text) {
  const auto isNameChar = [](char c) { return isLogLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_'; };
  std::string out;
  std::size_t copied = 0;
  for (std::size_t line = 0; line < text.size();) {
    std::size_t nameEnd = line;
    while (nameEnd < text.size() && isNameChar(text[nameEnd])) ++nameEnd;
    std::size_t lineEnd = text.find_first_of("\r\n", line);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    if (nameEnd > line && nameEnd < lineEnd && text[nameEnd] == ':' &&
        containsSecretWord(text.substr(line, nameEnd - line))) {
      out.append(text.substr(copied, nameEnd + 1 - copied)).append(" ***");
      // Stops before the line break, which is copied later, so the next header stays on its own
      // line.
      copied = lineEnd;
    }
    line = text.find_first_not_of("\r\n", lineEnd);
    if (line == std::string_view::npos) break;
  }
  return out.append(text.substr(copied));
}

// scheme://user:password@ in addresses: the user part becomes ***.
std::string redactAddressCredentials(std::string_view text) {
  const auto isSchemeChar = [](char c) {
    return isLogLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '.' || c == '-';
  };
  std::string out;
  std::size_t copied = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isLogLetter(text[i])) {
      ++i;
      continue;
    }
    std::size_t schemeEnd = i + 1;
    while (schemeEnd < text.size() && isSchemeChar(text[schemeEnd])) ++schemeEnd;
    // Set before the tests, so each continue below resumes after this run instead of scanning it
    // again from its next letter.
    i = schemeEnd;
    if (text.substr(schemeEnd, 3) != "://") continue;
    const std::size_t user = schemeEnd + 3;
    std::size_t at = user;
    while (at < text.size() && text[at] != '/' && text[at] != '@' && !isLogBlank(text[at])) ++at;
    if (at == user || at >= text.size() || text[at] != '@') continue;
    out.append(text.substr(copied, user - copied)).append("***@");
    copied = i = at + 1;
  }
  return out.append(text.substr(copied));
}

void write(std::string_view message) {
  // Redacting here covers both callers. The line is printed through %s, so percent signs in it are
  // not read as formats.
  const std::string line = qzrRedactLogText(message);
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

void qzrCommLog(int bit, std::string_view message) {
  if (!qzrCommLogOn(bit)) return;
  write(message);
}

// A mask of 6 prints bits 2 and 4 but not 8.
bool qzrCommLogOn(int bit) { return (qzrLogMask() & bit) != 0; }

void qzrCommLogAlways(std::string_view message) { write(message); }

bool qzrIsSecretField(std::string_view key) {
  const std::string upper = sys::toUpper(key);
  for (std::string_view word : kSecretWords) {
    if (upper.find(word) != std::string::npos) return true;
  }
  return false;
}

void qzrRedactSecrets(sys::Value& value) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (qzrIsSecretField(it.key())) {
        // The whole value is replaced, even a number, array or object, so nothing below a secret
        // key needs a visit.
        it.value() = "***";
      } else {
        qzrRedactSecrets(it.value());
      }
    }
  } else if (value.is_array()) {
    for (sys::Value& item : value) qzrRedactSecrets(item);
  }
}

std::string qzrRedactLogText(std::string_view text) {
  // The calls run from the inside out: quoted values, header lines, pairs, addresses. The *** left
  // by one pass has no letters, so a later pass finds no key or scheme in it.
  return redactAddressCredentials(redactSecretPairs(redactSecretHeaderLines(redactQuotedSecrets(text))));
}
