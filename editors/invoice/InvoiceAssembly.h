#pragma once
// The invoice's CFDI 3.2 text: the fragments every document kind builds (CfdiFragments.h) filled
// from the invoice editor's snapshot, with the schema locations of the complements it uses.

#include "CfdiFragments.h"
#include "InvoiceSnapshot.h"
#include "IssueRun.h"

#include <string>

// The whole assembly of a validated document; for an installment document it also makes the
// parent or installment record of `run`.
TAssembledCfdi AssembleCfdi(const TIssueSnapshot& snapshot, TIssueRun& run, const TIssueCompany& company,
                            const std::string& donatariasNode);
