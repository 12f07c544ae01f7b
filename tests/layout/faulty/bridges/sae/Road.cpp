// A bridge that reaches an editor folder, and one that uses what editors share.
#include "SmallDialogs.h"
#include "Unit13.h"
