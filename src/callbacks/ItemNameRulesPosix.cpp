// Linux and other POSIX systems: a name that stays inside the output folder can be made as it is.
#include "callbacks/ItemNameRules.h"

NameRules SystemNameRules() {
  return NameRules::kPosix;
}
