/*
 * Reads a command line by looking up each option word in a table of handlers that the command
 * filled beforehand. Value and Flag add rows to the table; Parse walks the words, runs the
 * matching handler at once and collects the rest as positional words. Handlers write straight into
 * variables of the caller, so these must live until Parse returns, and values stored before an
 * error stay stored. The functions after the class supply number checks and groups of options that
 * several commands share.
 */
#include "cli/Options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "data/Counts.h"
#include "import/CsvTable.h"
#include "stats/CpuFeatures.h"

namespace tevra::cli {

// Registering --threads here gives it to every command; its handler needs no variable of the
// command, as it sets the thread counts of the process during parsing.
Options::Options(std::string command) : command_(std::move(command)) {
  Value({"--threads"}, [](const std::string& text) {
    const auto n = ParseWholeNumber(text, 1, 1024);
    if (!n)
      return std::optional<std::string>(
          "the number of threads must be a whole number from 1 to 1024, not '" + text + "'");
    SetWorkerThreads(static_cast<int>(*n));
    SetCsvReadingThreads(static_cast<int>(*n));
    return std::optional<std::string>();
  });
}

// Exactly one of the two handlers is set in each row, and Parse tells flags from options with a
// value by testing which.
Options& Options::Value(std::initializer_list<std::string> names, ValueHandler handler) {
  options_.push_back(Option{names, std::move(handler), nullptr});
  return *this;
}

Options& Options::Flag(std::initializer_list<std::string> names, std::function<void()> handler) {
  options_.push_back(Option{names, nullptr, std::move(handler)});
  return *this;
}

// The pointer leads into options_, so adding an option can invalidate it. If two rows share a
// name, the one declared first wins.
const Options::Option* Options::Find(const std::string& name) const {
  for (const Option& option : options_)
    for (const std::string& n : option.names)
      if (n == name) return &option;
  return nullptr;
}

std::optional<std::string> Options::Parse(const Args& args) {
  positional_.clear();
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // A lone "-" is shorter than two characters and counts as positional, as does the empty word.
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      positional_.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // Only long names are split at the first "=": --seed=5 gives --seed and 5, while -r=10 is
    // looked up whole and reported as unknown. With --size= the value is present but empty, and
    // the handler decides on it.
    std::string name = word;
    std::optional<std::string> inlineValue;
    if (const std::size_t eq = word.find('=');
        word.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = word.substr(0, eq);
      inlineValue = word.substr(eq + 1);
    }
    const Option* option = Find(name);
    if (!option) return "unknown option '" + name + "' for '" + command_ + "'";
    if (option->flag) {
      if (inlineValue) return "'" + name + "' takes no value";
      option->flag();
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) return "'" + name + "' needs a value";
      // The next word is taken whatever it looks like, which is what lets "--seed -5" pass a
      // negative number.
      inlineValue = args[++i];
    }
    if (auto error = option->value(*inlineValue)) return "'" + name + "': " + *error;
  }
  return std::nullopt;
}

std::optional<long long> ParseWholeNumber(const std::string& text, long long lo, long long hi) {
  std::size_t i = 0;
  bool negative = false;
  // The sign is consumed only at the front, so "+-5" fails at its second character, and a sign
  // alone fails at the next test.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    // Anything beyond 18 digits is far outside every range asked for here.
    if (value > std::numeric_limits<long long>::max() / 10 - 10) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  // The range is compared after the sign is applied, so with a range from 1 to 1024 the text "-5"
  // is read as -5 and then refused.
  if (negative) value = -value;
  if (value < lo || value > hi) return std::nullopt;
  return value;
}

void AddRandomizationOptions(Options& options, RandomizationOptions& values) {
  options.Value({"-r", "--randomizations"}, [&values](const std::string& text) {
    const auto n = ParseWholeNumber(text, 0, kMaxRandomizations);
    if (!n)
      return std::optional<std::string>(
          "the number of randomizations must be a whole number from 0 to " +
          std::to_string(kMaxRandomizations) + ", not '" + text + "'");
    values.count = static_cast<TCount>(*n);
    return std::optional<std::string>();
  });
  options.Value({"--seed"}, [&values](const std::string& text) {
    const auto s = ParseWholeNumber(text, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
    // Zero lies inside the 32-bit range, so it needs a test of its own.
    if (!s || *s == 0)
      return std::optional<std::string>(
          "the seed must be a whole number of 32 bits other than 0 (0 means \"from the clock\"), "
          "not '" +
          text + "'");
    values.seed = static_cast<std::int32_t>(*s);
    return std::optional<std::string>();
  });
}

// values changes only when the text is accepted; Enabled is not touched, so giving priors does not
// by itself turn the further results on.
std::optional<std::string> ParsePriors(const std::string& text, TFurtherOptions& values) {
  if (text == "equal") {
    values.PriorKind = TPriorKind::Equal;
    return std::nullopt;
  }
  if (text == "proportional") {
    values.PriorKind = TPriorKind::Proportional;
    return std::nullopt;
  }
  const std::string bad =
      "the priors must be 'equal', 'proportional' or two numbers above 0 as A,B, not '" + text +
      "'";
  const auto comma = text.find(',');
  if (comma == std::string::npos) return bad;
  const auto number = [](const std::string& t) -> std::optional<double> {
    // strtod skips leading white space, so "1, 3" would pass without this test.
    if (t.empty() || std::isspace(static_cast<unsigned char>(t.front())) != 0) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double x = std::strtod(t.c_str(), &end);
    // The number must use up its whole text: "1,2,3" is split at the first comma, and "2,3" then
    // fails because reading stops at the second. errno catches values out of range such as 1e400,
    // and the negated comparison also refuses NaN.
    if (end != t.c_str() + t.size() || errno != 0 || !std::isfinite(x) || !(x > 0.0))
      return std::nullopt;
    return x;
  };
  const auto a = number(text.substr(0, comma)), b = number(text.substr(comma + 1));
  if (!a || !b) return bad;
  values.PriorKind = TPriorKind::Given;
  values.GivenA = *a;
  values.GivenB = *b;
  return std::nullopt;
}

// The handlers keep references to values and given, and given records which options appeared even
// if they repeat a default.
void AddFurtherOptions(Options& options, TFurtherOptions& values, FurtherOptionsGiven& given,
                       bool withFlag, bool withExactLimit) {
  if (withFlag)
    options.Flag({"--further"}, [&values, &given] {
      values.Enabled = true;
      given.further = true;
    });
  options.Value({"--priors"}, [&values, &given](const std::string& text) {
    given.priors = true;
    return ParsePriors(text, values);
  });
  if (withExactLimit)
    options.Value({"--exact-limit"}, [&values, &given](const std::string& text) {
      given.exactLimit = true;
      const auto n = ParseWholeNumber(text, 0, 1'000'000'000'000LL);
      if (!n)
        return std::optional<std::string>(
            "the exact test's limit must be a whole number from 0 to 1000000000000, not '" + text +
            "'");
      values.ExactLimit = static_cast<std::uint64_t>(*n);
      return std::optional<std::string>();
    });
}

}  // namespace tevra::cli
