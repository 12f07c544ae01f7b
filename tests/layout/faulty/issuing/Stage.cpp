// A stage that reaches an editor and a window.
#include "Forms.h"
#include "Unit8.h"
#include <QString>
