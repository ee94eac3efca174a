/*
 * Goes through the 1-based group codes in row order, either to count the two groups or to find the
 * first row out of order. That row's message is built apart from showing it, so the check itself
 * changes nothing.
 */
#include "data/GroupCodes.h"

#include "data/Counts.h"
#include "data/TextLayout.h"

namespace tevra {

TGroupSizes CountGroups(const TFloatVector& codes, TCount count) {
  TGroupSizes sizes;
  for (long r = 1; r <= count; ++r) {
    const double code = codes.Get(r);
    // Exact comparison: a code such as 1.5 counts in neither group, so n1 + n2 can be below count.
    if (code == 1.0) ++sizes.n1;
    if (code == 2.0) ++sizes.n2;
  }
  return sizes;
}

std::string GroupOrderError(const TDataSet& data) {
  // Data without group codes passes.
  if (!data.GroupCodes) return {};
  const TFloatVector& codes = *data.GroupCodes;
  bool groupTwoSeen = false;
  for (long r = 1; r <= data.ObservationCount; ++r) {
    const double code = codes.Get(r);
    std::string problem;
    if (code != 1.0 && code != 2.0)
      problem = "has the group code " + FixedStr(0, code);
    else if (code == 1.0 && groupTwoSeen)
      problem = "of group 1 follows a row of group 2";
    // Codes 1, 2, 1 fail at row 3; codes 2, 2 pass, so an empty group 1 is no error here.
    groupTwoSeen = groupTwoSeen || code == 2.0;
    if (problem.empty()) continue;
    // Row 5 with only four labels is named by its number alone.
    const std::string label = static_cast<std::size_t>(r) <= data.ObjectLabels.size()
                                  ? " (" + data.ObjectLabels[static_cast<std::size_t>(r - 1)] + ")"
                                  : std::string();
    return "Row " + std::to_string(r) + label + " " + problem +
           ". Group codes must be 1 or 2, with all rows of group 1 first.";
  }
  return {};
}

bool RequireGroupOrder(const TDataSet& data, UserInterface& ui) {
  const std::string error = GroupOrderError(data);
  if (error.empty()) return true;
  ErrorMessage(ui, error);
  return false;
}

}  // namespace tevra
