#pragma once
// Whether the SAE sale can be issued with the figures the road writes, before it takes a folio: a
// sale that was not found, or has no line, is refused for that alone; the document carries the
// header's totals as the SAE sale gives them, so they must be those of its lines (the discount and
// the taxes too, which the document writes as the lines give them); no line may be lost on the way
// (an article missing from the article table drops its line from the line query while the header
// keeps it); every line value is a number; no amount is negative; every rate can be written as the
// amount was computed with it. One message line per fault, each naming the sale.

#include "SaeRoad.h"

#include <string>
#include <vector>

namespace SaeSaleRules {

std::vector<std::string> CheckSale(const TSaeSnapshot& snap);

} // namespace SaeSaleRules
