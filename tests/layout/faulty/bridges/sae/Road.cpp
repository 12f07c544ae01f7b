// A bridge that reaches an editor folder, and one that uses what editors share.
#include "Unit13.h"
#include "SmallDialogs.h"
