#pragma once
// The data convention that both analyses rely on: every group code is 1 or 2, and all rows of group
// 1 come before the rows of group 2. The analyses take the first n1 rows as group 1, so data in any
// other order would be analysed on the wrong rows.
#include <cstdint>
#include <string>

#include "data/DataSet.h"
#include "data/DynArray.h"
#include "data/UserInterface.h"

namespace tevra {

struct TGroupSizes {
  TCount n1 = 0;  // codes equal to 1
  TCount n2 = 0;  // codes equal to 2
};

// The numbers of codes equal to 1 and to 2 among codes[1..count].
TGroupSizes CountGroups(const TFloatVector& codes, TCount count);

// Empty when the data set follows the convention; otherwise the message that names the first row
// that breaks it.
std::string GroupOrderError(const TDataSet& data);

// Shows GroupOrderError as an error message (arrow cursor, error sound, error box) and returns
// false when there is one. The analyses call it before anything else, so that nothing changes.
bool RequireGroupOrder(const TDataSet& data, UserInterface& ui);

}  // namespace tevra
