// The receipt reaching the invoice.
#include "Unit8.h"
