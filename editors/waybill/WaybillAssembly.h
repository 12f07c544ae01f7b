#pragma once
// The CFDI 3.2 text of a waybill ("traslado") from the window's fragment builders (Unit39), on one
// 31-slot array as the invoice's assembly fills it, with the waybill's own values: head slots 12
// "traslado", 13 the payment-method text, 15 the account number; no donee node; only the local
// taxes and fiscal legends pairs in the schema location; and its addenda, kept aside for after the
// stamp, with the order number, the transport details and the optional fields.

#include "CfdiFragments.h"
#include "IssueRun.h"
#include "WaybillSnapshot.h"

#include <string>

struct TAssembledWaybill {
    std::string document; // UTF-8, closed, without the addenda
    std::string addenda;  // ends with the Comprobante's end tag
};

// The whole assembly of a validated waybill; for an installment document it also makes the
// parent or installment record of `run`.
TAssembledWaybill AssembleWaybill(const TWaybillSnapshot& snapshot, TIssueRun& run,
                                  const TIssueCompany& company);
