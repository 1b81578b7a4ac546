// Windows: device names and names that path text trims are refused.
#include "callbacks/ItemNameRules.h"

NameRules SystemNameRules() {
  return NameRules::kWindows;
}
