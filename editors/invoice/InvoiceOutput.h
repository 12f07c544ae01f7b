#pragma once
// The printed form of a filed invoice: the till ticket when printers.ini asks for it for every
// document, else the PDF (with the company's own layout pair when set), then the mail window or
// the question whether to see the PDF.

#include "InvoiceRoad.h"

void PrintOrSend(const TIssueSnapshot& snapshot, const TIssueRun& run, const TIssueCompany& company,
                 const TIssueSettings& settings, TIssueHost& host);
