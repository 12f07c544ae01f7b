#pragma once
// The printed form of a filed invoice: the till ticket when printers.ini asks for it for every
// document, else the PDF (with the company's own layout pair when set), then the mail window or
// the question whether to see the PDF.

#include "InvoiceRoad.h"
#include "JournalOutputs.h"

#include <functional>

// The success box, unless unattended.
void SayStamped(const TIssueSettings& settings);
// The ticket or the PDF. False when the company's own layout failed: its message is shown and no PDF
// was made.
bool PrintOrRender(const TIssueSnapshot& snapshot, const TIssueRun& run, const TIssueCompany& company,
                   const TIssueSettings& settings, TIssueHost& host);
// Unless it went as a ticket: the mail window, or the question whether to see and print it. Both
// hand over the PDF: the road calls it only when PrintOrRender left no PDF missing.
void MailOrOffer(const TIssueSnapshot& snapshot, const TIssueRun& run, const TIssueSettings& settings,
                 TIssueHost& host);

// The PDF of the filed invoice of `run` at its PDF path, with the company's own layout pair when
// the options set one: a failure of that layout calls `formatFailed`, or throws the format message
// when there is none (the recovery).
void MakeInvoicePdf(bool globalSale, const TIssueRun& run, const TIssueCompany& company, TForm* owner,
                    const std::function<void()>& formatFailed = {});

// What PrintOrRender and MailOrOffer make of a filed invoice with these settings, for the stamp journal's
// plan.
IssueJournal::TOutputChoice InvoiceOutputChoice(const TIssueSnapshot& snapshot,
                                                const TIssueSettings& settings);
