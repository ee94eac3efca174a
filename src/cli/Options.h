#pragma once
// The batch tool's command-line options: one parser for every command, so that the same option is
// read and checked the same way everywhere. A command declares its options (each with its own
// check) and reads the words that are not options as its positional arguments.
//
//   Options options("report");
//   RandomizationOptions randomization;
//   AddRandomizationOptions(options, randomization);
//   options.Flag({"--quiet"}, [&] { quiet = true; });
//   if (const auto error = options.Parse(args)) return UsageError(*error);
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "analysis/FurtherResults.h"
#include "cli/Commands.h"
#include "data/Counts.h"

namespace tevra::cli {

class Options {
 public:
  // Checks one option's value: returns an error text (without the option's name), or nothing when
  // the value is taken.
  using ValueHandler = std::function<std::optional<std::string>(const std::string& value)>;

  // Every command takes "--threads N" (N from 1 to 1024; default every core), the threads of its
  // computations, which never change a result.
  explicit Options(std::string command);

  // An option followed by a value ("-r 10"; "--randomizations=10" also works for long names).
  Options& Value(std::initializer_list<std::string> names, ValueHandler handler);
  // An option without a value.
  Options& Flag(std::initializer_list<std::string> names, std::function<void()> handler);

  // Reads args: options anywhere, "--" ends them, "-" alone is a positional word. Returns the text
  // of the first usage error, or nothing; the positional words are then in Positional().
  std::optional<std::string> Parse(const Args& args);
  const std::vector<std::string>& Positional() const { return positional_; }

 private:
  struct Option {
    std::vector<std::string> names;
    ValueHandler value;          // set for options with a value
    std::function<void()> flag;  // set for flags
  };
  const Option* Find(const std::string& name) const;

  std::string command_;
  std::vector<Option> options_;
  std::vector<std::string> positional_;
};

// A whole decimal number, optionally signed, within [lo, hi]; nothing else around it.
std::optional<long long> ParseWholeNumber(const std::string& text, long long lo, long long hi);

// The randomization count and the generator's seed, shared by every command that runs the
// comparison: "-r N" / "--randomizations N" with N from 0 to kMaxRandomizations, and "--seed S"
// with S a whole number of 32 bits other than 0 (0 would mean "from the clock", which no run can
// repeat).
struct RandomizationOptions {
  std::optional<TCount> count;
  std::optional<std::int32_t> seed;
};
void AddRandomizationOptions(Options& options, RandomizationOptions& values);

// The further results: "--further" turns them on, "--priors equal|proportional|A,B" (A and B
// finite numbers above 0) sets the priors of the classification, "--exact-limit N" (N from 0 to
// 10^12) the most arrangements of the exact test. Only the options in `which` are declared.
struct FurtherOptionsGiven {
  bool further = false, priors = false, exactLimit = false;
};
void AddFurtherOptions(Options& options, TFurtherOptions& values, FurtherOptionsGiven& given,
                       bool withFlag, bool withExactLimit);
// The priors from the text of --priors; an error text or nothing.
std::optional<std::string> ParsePriors(const std::string& text, TFurtherOptions& values);

}  // namespace tevra::cli
