/*
 * Turns the simulator's command line into one SimOptions value and builds the matching help text.
 * parseSimOptions walks the arguments once from left to right; an if/else chain picks the branch
 * of an option, which checks its value before storing it, and the first wrong argument ends the
 * walk with a message and no options. Single settings are overwritten when given again, while
 * faults, trade failures, delays and probe rules pile up in the order given. Compound values are
 * cut at their commas here or handed to parsers such as parseFaultSpec. simUsage reads roles,
 * fault kinds and limits from the live tables and defaults, but its option list is written by
 * hand, so a new option needs both a branch and a usage entry.
 */
#include "sim/engine/sim_options.h"

#include "sim/engine/sim_news.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include <fmt/format.h>

#include "sim/engine/sim_web_download.h"

namespace sim {

namespace {

// A whole number from min to max, the whole text; nothing otherwise.
std::optional<std::size_t> parseCount(const std::string& text, std::size_t min, std::size_t max) {
  std::size_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars skips no blanks and takes no plus sign, and for an unsigned type no minus sign
  // either, so " 5", "+5" and "-5" all fail here. Callers that want a negative number strip the
  // minus themselves and negate the result.
  auto [stop, ec] = std::from_chars(text.data(), end, value);
  // Empty text and a number too big for size_t both set ec; stop != end catches trailing
  // characters, as in "12x", where parsing halts at the x. The bounds are inclusive.
  if (ec != std::errc() || stop != end || value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// Options are built in a local value and returned only after the whole list has been read, so a
// caller never sees a half-filled result. Order matters where options touch the same setting: the
// later one wins.
std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args,
                                          std::string* error) {
  // Every refusal goes through here, so the message and the empty result stay together. error may
  // be null, and it is left untouched when parsing succeeds.
  auto fail = [error](std::string why) -> std::optional<SimOptions> {
    if (error) {
      *error = std::move(why);
    }
    return std::nullopt;
  };
  SimOptions options;
  // One entry per role is laid down before any argument is read, because setPort only changes
  // entries it finds and adds none. Port 0 asks for a free port.
  for (const RoleInfo& info : roleTable()) {
    options.ports.emplace_back(info.role, 0);
  }
  auto setPort = [&options](Role role, int port) {
    for (auto& entry : options.ports) {
      if (entry.first == role) {
        entry.second = port;
      }
    }
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A reference to the element, not to the position: it still names the option after value() has
    // moved i on, which the messages built from arg rely on.
    const std::string& arg = args[i];
    // Takes the next argument as the option's value and moves i past it, so the loop does not read
    // it as an option. Call it once per option, since a second call would swallow another
    // argument. The text is taken whatever it looks like: "--web-dir --brand" gives a folder named
    // "--brand" and leaves the brand mode off.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        return std::nullopt;
      }
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      // Only sets the flag and reads on, so a wrong argument after --help still makes the whole
      // parse fail.
      options.help = true;
    } else if (arg == "--demo-ports") {
      // Overwrites every role's port, including one set by an earlier --port. To change a single
      // demo port, --port has to come after --demo-ports.
      for (const RoleInfo& info : roleTable()) {
        setPort(info.role, info.demoPort);
      }
    } else if (arg == "--port") {
      auto text = value();
      if (!text) {
        return fail("--port needs ROLE=PORT");
      }
      auto eq = text->find('=');
      // Without an equals sign eq is npos and the whole text is looked up as a role; the port then
      // stays -1, so the argument is refused even when the role exists.
      auto role = roleFromName(std::string_view(*text).substr(0, eq));
      // -1 marks a port that was missing or unreadable. An int is parsed here, so a typed minus
      // sign is accepted by from_chars and has to be caught by the range check below.
      int port = -1;
      if (eq != std::string::npos) {
        const char* begin = text->data() + eq + 1;
        const char* end = text->data() + text->size();
        auto [stop, ec] = std::from_chars(begin, end, port);
        // Resets the port when digits are followed by something else: "80x" stores 80 before
        // stopping at the x, and without the reset it would pass as port 80.
        if (ec != std::errc() || stop != end) {
          port = -1;
        }
      }
      if (!role || port < 0 || port > 65535) {
        return fail("bad --port \"" + *text + "\" (ROLE=PORT, port 0 picks a free one)");
      }
      setPort(*role, port);
    } else if (arg == "--fault") {
      auto text = value();
      if (!text) {
        return fail("--fault needs a fault");
      }
      SimOptions::FaultOption option;
      std::string why;
      // parseFaultSpec gives back the rule and fills the role and the reason through its pointers;
      // the reason is only used when there is no rule.
      auto rule = parseFaultSpec(*text, &option.role, &why);
      if (!rule) {
        return fail("bad --fault \"" + *text + "\": " + why);
      }
      option.rule = *rule;
      options.faults.push_back(option);
    } else if (arg == "--max-connections" || arg == "--max-buffer" || arg == "--request-ring") {
      auto text = value();
      // The buffer limit may go up to 2^30 = 1073741824 bytes, the two counts up to 1000000. The
      // same max appears in the message, so the check and its text cannot drift apart.
      const std::size_t max = arg == "--max-buffer" ? (std::size_t{1} << 30) : 1'000'000;
      // A missing value and a malformed one both end up as an empty count and share one message.
      auto count = text ? parseCount(*text, 1, max) : std::nullopt;
      if (!count) {
        return fail(arg + " needs a whole number from 1 to " + std::to_string(max));
      }
      (arg == "--max-connections" ? options.limits.maxConnectionsPerRole
       : arg == "--max-buffer"    ? options.limits.maxBufferedBytes
                                  : options.limits.requestRingSize) = *count;
    } else if (arg == "--idle-close") {
      auto text = value();
      auto seconds = text ? parseCount(*text, 1, 86400) : std::nullopt;
      if (!seconds) {
        return fail("--idle-close needs whole seconds from 1 to 86400");
      }
      options.limits.idleCloseSeconds = static_cast<double>(*seconds);
    } else if (arg == "--web-dir") {
      auto text = value();
      // An empty folder name is refused because an empty webDir stands for the default folder, so
      // "" would silently mean "not given". --info-dir, --trade-book and --request-log refuse
      // empty text in the same way.
      if (!text || text->empty()) {
        return fail("--web-dir needs a folder");
      }
      options.webDir = *text;
    } else if (arg == "--info-dir") {
      auto text = value();
      if (!text || text->empty()) {
        return fail("--info-dir needs a folder");
      }
      options.infoDir = *text;
    } else if (arg == "--trade-book") {
      auto text = value();
      if (!text || text->empty()) {
        return fail("--trade-book needs a file");
      }
      options.tradeBook = *text;
    } else if (arg == "--trade-seed" || arg == "--trade-token-refresh") {
      auto text = value();
      // The seed may be 0, but the refresh period starts at 1, as 0 is the field's unset value.
      // The upper bound of 999999999 fits both a 32-bit unsigned and an int, so the casts below
      // lose nothing.
      auto number = text ? parseCount(*text, arg == "--trade-seed" ? 0 : 1, 999999999) : std::nullopt;
      if (!number) {
        return fail(arg + " needs a whole number");
      }
      if (arg == "--trade-seed") {
        options.tradeSeed = static_cast<std::uint32_t>(*number);
      } else {
        options.tradeTokenRefresh = static_cast<int>(*number);
      }
    } else if (arg == "--trade-fail") {
      // ACTION,COUNT,ERRORNO[,MESSAGE]; the message may hold commas.
      auto text = value();
      SimOptions::TradeFailure failure;
      bool ok = false;
      if (text) {
        // Finds the first three commas, each search resting on the one before; once a comma is
        // missing, the later positions stay npos. For "301,2,-5,a,b" they are a=3, b=5 and c=8,
        // giving action 301, count 2, error "-5" and message "a,b".
        const std::size_t a = text->find(',');
        const std::size_t b = a == std::string::npos ? a : text->find(',', a + 1);
        const std::size_t c = b == std::string::npos ? b : text->find(',', b + 1);
        // The second comma is the least that is needed, since it separates the count from the
        // error number. With fewer, ok stays false.
        if (b != std::string::npos) {
          auto action = parseCount(text->substr(0, a), 1, 999999);
          auto count = parseCount(text->substr(a + 1, b - a - 1), 1, 999999);
          failure.errorNo = text->substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
          // The default message applies only when the third comma is absent. "301,2,-5," has the
          // comma, so its message is empty.
          failure.message = c == std::string::npos ? "模拟错误" : text->substr(c + 1);
          // The number is checked but kept as text, minus sign included. "-" fails on its size and
          // "-0" on the minimum of 1.
          const bool negative = failure.errorNo.size() > 1 && failure.errorNo[0] == '-' &&
                                parseCount(failure.errorNo.substr(1), 1, 999999999).has_value();
          if (action && count && negative) {
            failure.action = static_cast<int>(*action);
            failure.count = static_cast<int>(*count);
            ok = true;
          }
        }
      }
      if (!ok) {
        return fail("--trade-fail needs ACTION,COUNT,ERRORNO[,MESSAGE] with a negative ERRORNO");
      }
      options.tradeFailures.push_back(std::move(failure));
    } else if (arg == "--trade-end-login") {
      // ACCOUNT,AFTER[,ERRORNO]
      auto text = value();
      SimOptions::TradeEndLogin rule;
      bool ok = false;
      if (text) {
        // "acc,3,-7" gives a=3 and b=5: account "acc", after 3, error -7. Everything behind the
        // second comma is read as the error number, so a further comma makes it fail.
        const std::size_t a = text->find(',');
        const std::size_t b = a == std::string::npos ? a : text->find(',', a + 1);
        rule.account = text->substr(0, a);
        auto after = a == std::string::npos ? std::nullopt
                                            : parseCount(text->substr(a + 1, b == std::string::npos ? b : b - a - 1), 1, 999999);
        // Holds the size of the error number without its sign; it is negated when stored. The
        // default stands when the third field is absent, while a malformed field empties the
        // optional and so refuses the argument.
        std::optional<std::size_t> errorNo = 204009;
        if (b != std::string::npos) {
          const std::string number = text->substr(b + 1);
          errorNo = number.size() > 1 && number[0] == '-' ? parseCount(number.substr(1), 1, 999999999) : std::nullopt;
        }
        if (!rule.account.empty() && after && errorNo) {
          rule.afterAnswers = static_cast<int>(*after);
          rule.errorNo = -static_cast<int>(*errorNo);
          ok = true;
        }
      }
      if (!ok) {
        return fail("--trade-end-login needs ACCOUNT,AFTER[,ERRORNO] with a negative ERRORNO");
      }
      options.tradeEndLogins.push_back(std::move(rule));
    } else if (arg == "--fund-settle-after") {
      auto text = value();
      // Starts at 1 because 0 is the field's default and means settling at the turn of the day.
      auto seconds = text ? parseCount(*text, 1, 86400) : std::nullopt;
      if (!seconds) return fail("--fund-settle-after needs SECONDS from 1 to 86400");
      options.fundSettleAfter = static_cast<int>(*seconds);
    } else if (arg == "--trade-delay") {
      // SECONDS[,ACTION]
      auto text = value();
      // milliseconds starts empty and action starts at 0, the value for every trading action. A
      // missing value therefore fails on milliseconds, and leaving out the action does not fail.
      std::optional<std::size_t> milliseconds, action = 0;
      if (text) {
        const std::size_t a = text->find(',');
        const std::string seconds = text->substr(0, a);
        // Whole or decimal seconds up to an hour, to the millisecond.
        const std::size_t dot = seconds.find('.');
        // The part before the dot must be a number of its own, so ".5" is refused while "0.5" is
        // taken.
        auto whole = parseCount(seconds.substr(0, dot), 0, 3600);
        std::optional<std::size_t> fraction = 0;
        if (dot != std::string::npos) {
          std::string digits = seconds.substr(dot + 1);
          // Pads the decimals with zeros to three digits so they read as milliseconds: "5" becomes
          // "500" and "05" becomes "050". "1.5" thus gives 1 * 1000 + 500 = 1500. No digits after
          // the dot, or more than three, are refused rather than rounded.
          fraction = digits.empty() || digits.size() > 3 ? std::nullopt : parseCount(digits + std::string(3 - digits.size(), '0'), 0, 999);
        }
        if (whole && fraction) milliseconds = *whole * 1000 + *fraction;
        // A typed action starts at 1, so 0 can only come from leaving the action out.
        if (a != std::string::npos) action = parseCount(text->substr(a + 1), 1, 999999);
      }
      // Checks the sum, not just its parts: "3600.001" passes both part checks but makes 3600001
      // and is refused here, as are "0" and "0.000".
      if (!milliseconds || *milliseconds == 0 || *milliseconds > 3600000 || !action) {
        return fail("--trade-delay needs SECONDS[,ACTION] with SECONDS above 0 and at most 3600");
      }
      options.tradeDelays.emplace_back(static_cast<double>(*milliseconds) / 1000.0, static_cast<int>(*action));
    } else if (arg == "--hosts") {
      auto text = value();
      auto hosts = text ? parseSimHosts(*text) : std::nullopt;
      if (!hosts) return fail("--hosts needs HOST[,HOST]... of 127.x.x.x addresses");
      // Replaces the whole default list instead of adding to it, so a host that should stay has to
      // be named again.
      options.hosts = *hosts;
    } else if (arg == "--probe") {
      auto text = value();
      auto rule = text ? parseSimProbeRule(*text) : std::nullopt;
      if (!rule) return fail("--probe needs HOST=MILLISECONDS (0-60000) or HOST=silent with a 127.x.x.x HOST");
      options.probeRules.push_back(*rule);
    } else if (arg == "--brand") {
      options.brand = true;
    } else if (arg == "--request-log") {
      auto text = value();
      if (!text || text->empty()) {
        return fail("--request-log needs a file");
      }
      options.requestLog = *text;
    } else if (arg == "--market-time") {
      auto text = value();
      if (text && *text == "real") {
        // A real clock and a set time exclude each other. Each branch clears the other's setting,
        // so the last --market-time given decides.
        options.marketRealTime = true;
        options.marketTime.reset();
      } else if (auto time = text ? parseMarketTime(*text) : std::nullopt) {
        options.marketTime = time;
        options.marketRealTime = false;
      } else {
        return fail("--market-time needs YYYYMMDD-HH:MM within the session, or real");
      }
    } else if (arg == "--update") {
      auto text = value();
      // A repeated --update replaces the earlier offer as a whole, tip included.
      auto offer = text ? parseUpdateOffer(*text) : std::nullopt;
      if (!offer) {
        return fail("--update needs SIGN,ADDRESS[,TIP] (sign 0-9, an http or https address)");
      }
      options.update = *offer;
    } else if (arg == "--balancing") {
      auto text = value();
      if (text && *text == "answer") {
        options.balancingMode = SimBalancingMode::Answer;
      } else if (text && *text == "25026") {
        options.balancingMode = SimBalancingMode::Redirect;
      } else if (text && text->starts_with("refuse")) {
        options.balancingMode = SimBalancingMode::Refuse;
        // Set afresh each time, so a plain "refuse" after "refuse=5" goes back to -1.
        options.balancingErrorNo = -1;
        // Anything behind the six letters of "refuse" must be an equals sign and a number.
        // "refuse=5" stores -5; "refused" fails on its seventh character, and "refuse=" fails
        // because its number is empty.
        if (text->size() > 6) {
          auto number = text->at(6) == '=' ? parseCount(text->substr(7), 1, 999999999) : std::nullopt;
          if (!number) return fail("--balancing refuse=N needs N from 1 to 999999999 (sent as -N)");
          options.balancingErrorNo = -static_cast<int>(*number);
        }
      } else {
        return fail("--balancing needs answer, 25026 or refuse[=N]");
      }
    } else if (arg == "--shuffle-bars") {
      options.shuffledBars = true;
    } else if (arg == "--list-fault") {
      auto text = value();
      auto rule = text ? parseListFault(*text) : std::nullopt;
      if (!rule) return fail("--list-fault needs ACTION:empty or ACTION:error[=MESSAGE]");
      options.listFaults.push_back(std::move(*rule));
    } else {
      // Also reached by a stray word that no option took as its value, since there are no
      // positional arguments.
      return fail("unknown argument \"" + arg + "\"");
    }
  }
  return options;
}

// Builds the fragments that depend on tables first, then puts them into one fixed text. It takes
// no options, so the output is the same whatever else was on the command line.
std::string simUsage() {
  std::string roles, faults, demo;
  for (const RoleInfo& info : roleTable()) {
    roles += fmt::format("{}{}", roles.empty() ? "" : ", ", info.name);
    // Each entry ends in its own newline, which is why the --demo-ports placeholder below is
    // followed directly by the next option's line. Names are padded to 16 columns to line up the
    // ports.
    demo += fmt::format("    {:<16} {}\n", info.name, info.demoPort);
  }
  for (Fault fault : allFaults()) {
    faults += fmt::format("{}{}", faults.empty() ? "" : ", ", faultName(fault));
  }
  // A fresh SimLimits supplies the defaults shown, so changing a limit's initial value changes the
  // help with it.
  const SimLimits defaults;
  // The placeholders carry no numbers and are filled in order, so moving an option that shows a
  // default means moving its argument at the end as well. A literal brace added to the text would
  // have to be doubled.
  return fmt::format(
      "usage: qzr-sim [--demo-ports] [--port ROLE=PORT]... [--fault FAULT]...\n"
      "               [--max-connections N] [--max-buffer BYTES] [--idle-close SECONDS]\n"
      "               [--request-ring N] [--request-log FILE] [--web-dir DIR]\n"
      "               [--info-dir DIR] [--brand]\n"
      "               [--market-time YYYYMMDD-HH:MM|real] [--shuffle-bars]\n"
      "               [--list-fault ACTION:empty|ACTION:error[=MESSAGE]]...\n"
      "               [--update SIGN,ADDRESS[,TIP]] [--balancing answer|25026|refuse[=N]]\n"
      "               [--trade-book FILE] [--trade-seed N] [--trade-token-refresh N]\n"
      "               [--trade-fail ACTION,COUNT,ERRORNO[,MESSAGE]]...\n"
      "               [--trade-end-login ACCOUNT,AFTER[,ERRORNO]]... [--trade-delay SECONDS[,ACTION]]...\n"
      "               [--fund-settle-after SECONDS]\n"
      "               [--hosts HOST[,HOST]...] [--probe HOST=MS|HOST=silent]...\n"
      "\n"
      "Simulated brokerage back end on loopback addresses (127.0.0.1, 127.0.0.2 and 127.0.0.3\n"
      "unless --hosts says otherwise): one listener per role and address, each role on one\n"
      "port, a free one unless given; prints \"<role> <first host>:<port>\" per role, then\n"
      "\"ready\". Ends on SIGINT or SIGTERM.\n"
      "\n"
      "  --demo-ports          the fixed ports of the demo set-up:\n{}"
      "  --port ROLE=PORT      one role's port (0 = a free one). Roles: {}\n"
      "  --fault FAULT         KIND[,count=N][,action=A][,ms=N][,role=ROLE]: misbehave on the\n"
      "                        next N answers (default 1; 0 = every answer) to action A\n"
      "                        (default any action but the heartbeat 46), on ROLE's\n"
      "                        connections or all; delay holds each answer back ms\n"
      "                        milliseconds, twice writes it twice, reqno-time changes the\n"
      "                        time part of its request number, lost carries the request\n"
      "                        out and closes the connection instead of answering.\n"
      "                        Repeatable; every rule given applies, the first matching one\n"
      "                        first. Kinds: {}\n"
      "  --max-connections N   connections open at once per role; more are closed when\n"
      "                        accepted (default {})\n"
      "  --max-buffer BYTES    bytes one connection may hold (requests not yet handled,\n"
      "                        answers not yet taken); a connection needing more is closed\n"
      "                        (default {})\n"
      "  --idle-close SECONDS  close a connection nothing arrived on for this long\n"
      "                        (default {:g}; the client's heartbeat comes every 60 s)\n"
      "  --request-ring N      requests kept in memory for inspection (default {})\n"
      "  --request-log FILE    append one line per request to FILE (tokens and secret\n"
      "                        fields hidden)\n"
      "  --web-dir DIR         the web files served (<path>.d in stored form, as qzr-webpack\n"
      "                        writes them; default {})\n"
      "  --info-dir DIR        the news catalogue (menus.tsv, articles.tsv, stocks.tsv;\n"
      "                        default {})\n"
      "  --brand               answer news menus in the brand's action (44151) and cells\n"
      "  --market-time T       where the market stands: a trading minute YYYYMMDD-HH:MM, or\n"
      "                        real (the wall clock in China's time zone); default the\n"
      "                        close of 2026-12-11\n"
      "  --shuffle-bars        answer K-line bars in a shuffled order\n"
      "  --list-fault F        answer the quote list of an action (0: every list) with no\n"
      "                        rows (ACTION:empty) or an error (ACTION:error[=MESSAGE]);\n"
      "                        repeatable\n"
      "  --update SIGN,ADDRESS[,TIP]\n"
      "                        the balancing answer offers an update: sign 1 optional, 2 or\n"
      "                        more forced; the tip goes in its ErrorMessage\n"
      "  --balancing MODE      the balancing answer: answer (default), 25026 (balancing ends,\n"
      "                        nothing applied) or refuse[=N] (ErrorNo -N, default -1)\n"
      "  --trade-book FILE     the trading book (customers, banks, holdings; default\n"
      "                        resources/sim/trading-book.json)\n"
      "  --trade-seed N        the seed of the trading book's 90-day history (default 1)\n"
      "  --trade-token-refresh N\n"
      "                        hand out a fresh Token in every N-th answer of a login\n"
      "  --trade-fail ACTION,COUNT,ERRORNO[,MESSAGE]\n"
      "                        the next COUNT requests of ACTION get that error answer\n"
      "  --trade-end-login ACCOUNT,AFTER[,ERRORNO]\n"
      "                        every login of ACCOUNT ends after AFTER answered requests: its\n"
      "                        next request gets ERRORNO (default -204009)\n"
      "  --trade-delay SECONDS[,ACTION]\n"
      "                        hold trading answers (of ACTION only, when given) back that long\n"
      "  --fund-settle-after SECONDS\n"
      "                        confirm fund orders that long after they were placed (else when\n"
      "                        the sim's day turns)\n"
      "  --hosts HOST[,HOST]...\n"
      "                        the 127.x.x.x addresses every role listens on\n"
      "  --probe HOST=MS|HOST=silent\n"
      "                        answer the server speed test's probe on HOST after MS\n"
      "                        milliseconds, or never; repeatable\n"
      "  --help, -h            this text\n",
      demo, roles, faults, defaults.maxConnectionsPerRole, defaults.maxBufferedBytes,
      defaults.idleCloseSeconds, defaults.requestRingSize, SimWebFiles::defaultFolder().string(),
      SimNews::defaultFolder().string());
}

// "2,ADDRESS,a,b" gives sign 2, the address up to the second comma and the tip "a,b". The address
// itself therefore cannot hold a comma.
std::optional<SimUpdateOffer> parseUpdateOffer(const std::string& text) {
  const std::size_t comma = text.find(',');
  // Requiring the first comma at position 1 covers several cases at once: empty text, no comma
  // (npos) and a sign of two or more characters. It also guarantees that text[0] exists.
  if (comma != 1 || text[0] < '0' || text[0] > '9') return std::nullopt;
  SimUpdateOffer offer;
  offer.sign = text[0] - '0';
  const std::size_t tipComma = text.find(',', comma + 1);
  offer.address = text.substr(comma + 1, tipComma == std::string::npos ? std::string::npos : tipComma - comma - 1);
  if (tipComma != std::string::npos) offer.tip = text.substr(tipComma + 1);
  // Only the scheme at the start is checked, in lower case; the rest of the address is taken as
  // typed.
  const bool web = offer.address.starts_with("http://") || offer.address.starts_with("https://");
  // With sign 0 even an empty address passes, so "0," is a valid value.
  if (offer.sign != 0 && !web) return std::nullopt;
  return offer;
}

// The result counts minutes of trading rather than of the day: 09:30 is 0, 11:30 and 13:00 are
// both 120, and 15:00 is 240.
std::optional<SimMarketTime> parseMarketTime(const std::string& text) {
  unsigned date = 0, hour = 0, minute = 0;
  char tail = 0;
  // Exactly three conversions must succeed. The trailing %c is there to catch a leftover
  // character: "20261211-9:305" has the right length, but the minute stops after "30", the "5"
  // fills tail and the count becomes 4.
  if (text.size() != 14 || std::sscanf(text.c_str(), "%8u-%2u:%2u%c", &date, &hour, &minute, &tail) != 3) {
    return std::nullopt;
  }
  const std::optional<uint32_t> trading = SimMarket::tradingDate(date);
  // The date must be one that tradingDate gives back unchanged; a different day or none is refused
  // instead of being moved. The minute check is needed because "09:90" would otherwise add up to
  // 630 and pass as 10:30. The hour needs no check of its own, since the session ranges below
  // bound it.
  if (!trading || *trading != date || minute > 59) return std::nullopt;
  const int clock = static_cast<int>(hour * 60 + minute);
  // Minutes since 09:30 (570 in minutes of the day): 10:00 is 600 - 570 = 30. Both ends of the
  // session are included.
  if (clock >= 9 * 60 + 30 && clock <= 11 * 60 + 30) return SimMarketTime{date, clock - (9 * 60 + 30)};
  // The afternoon carries on from the morning's 120 minutes, leaving out the lunch break: 13:01 is
  // 120 + 781 - 780 = 121.
  if (clock >= 13 * 60 && clock <= 15 * 60) return SimMarketTime{date, std::max(120, 120 + clock - 13 * 60)};
  // Reached before 09:30, from 11:31 to 12:59 and after 15:00.
  return std::nullopt;
}

}  // namespace sim
