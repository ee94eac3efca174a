#pragma once
// One run of the analyses as a whole: the data file and how it was imported, the randomizations
// and the seed the generator actually started from, the further results and their options. The
// window and the batch tool fill it as the run goes (OpenData.cpp when a file is opened,
// BeginComparison when the comparison starts), every output states it, and ToCommand turns it back
// into the batch tool's command line that repeats the run with the same numbers.
//
// Options that later analyses add go into ExtraArguments (each an option and, unless it is a
// flag, its value), in the order the command line should carry them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "analysis/FurtherResults.h"
#include "data/ImportOptions.h"

namespace tevra {

enum class TSeedSource {
  Given,  // by the user (--seed)
  Clock   // from the clock, recorded so that the run can be repeated
};

struct TAnalysisRequest {
  std::string DataFile;    // absolute path; empty until a file is opened
  std::string DataSha256;  // of the file's bytes, lower-case hex; empty when it was unreadable
  bool Imported = false;   // another program's file, read with Import
  TImportOptions Import;   // as applied (read only when Imported)
  std::uint64_t DroppedRows = 0;  // incomplete rows left out by the import
  bool Compared = false;          // the comparison started: the fields below are set
  std::uint32_t R = 0;            // randomizations, the observed arrangement included
  std::int32_t Seed = 0;          // the seed the generator was initialised with
  TSeedSource SeedSource = TSeedSource::Clock;
  std::string Generator = "ran1";
  TFurtherOptions Further;
  std::string Date;  // when the comparison started, UTC, ISO 8601 ("2026-12-31T17:42:27Z")
  std::vector<std::pair<std::string, std::string>> ExtraArguments;

  // The words of the reproducing command, "tevra-cli" first.
  std::vector<std::string> CommandWords() const;
  // Those words joined by spaces, each quoted for a POSIX shell where it needs it.
  std::string ToCommand() const;
};

// The run as lines "Name: value": program, date, data file, SHA-256, import, randomizations, seed
// and its source, generator, options and, when a file was opened, the command last.
std::vector<std::string> RunInformationLines(const TAnalysisRequest& request);

// `word` as a POSIX shell reads it back unchanged: as it is when it holds only letters, digits and
// "_@%+=:,./-", else in single quotes (a single quote inside written '\'').
std::string ShellQuote(const std::string& word);

// The human name of a generator of TAnalysisRequest::Generator.
std::string GeneratorDescription(const std::string& generator);

// "2026-12-31T17:42:27Z" for now.
std::string UtcTimestampNow();

// The program's name and version as every new output states them.
const char* ProgramName();
const char* ProgramVersion();

}  // namespace tevra
