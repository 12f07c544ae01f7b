#pragma once
// The check every editor road's test makes of every document it issued, beside the schema's: each
// CFDI adds up by the program's figure check, with the services amount its addenda names (the
// invoice's total carries it) and the fuel prices of the program folder's price file.

#include "FigureCheck.h"
#include "IepsCalculation.h"
#include "IssuedChecks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace issuedcheck {

// The services amount of the filed text's addenda; 0 when it names none.
inline double ServicesOf(const std::string& text) {
    const std::string monto = Attribute(text, ":services ", "monto");
    return monto.empty() ? 0 : std::strtod(monto.c_str(), nullptr);
}

// The fuel amounts per litre of <programFolder>/IEPSG.ini; none without the file.
inline std::vector<IssueValidation::TFuelAmount> FuelAmountsOf(const std::string& programFolder) {
    std::ifstream in(programFolder + "/" + CalculoIEPS::kArchivo);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return CalculoIEPS::ImportesPorLitro(lines);
}

// Returns how many documents were checked.
inline int ExpectIssuedDocumentsAddUp(const std::string& programFolder) {
    const std::vector<IssueValidation::TFuelAmount> fuels = FuelAmountsOf(programFolder);
    return ForEachIssuedCfdi(programFolder, [&](const std::filesystem::path& path, const std::string& text) {
        IssueValidation::TFigureRules rules;
        rules.fuels = fuels;
        rules.services = ServicesOf(text);
        const IssueValidation::TDocumentCheck check = IssueValidation::CheckFigures(text, rules);
        EXPECT_TRUE(check.valid) << path << "\n" << check.message;
    });
}

} // namespace issuedcheck
