// A stage that reaches an editor and a window.
#include "Unit8.h"
#include "Forms.h"
#include <QString>
