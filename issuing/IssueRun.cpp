/*
 * Sets a run's issue time and both of its date texts, and picks the document's currency code, kind
 * and rate text from the window's currency item.
 */
#include "IssueRun.h"

#include "Format.h"

void TIssueRun::TakeIssueTime(TDateTime now) {
    issueTime = now;
    issueDateText = FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", issueTime);
    displayDateText = FormatDateTime("dd/mm/yyyy\" \"hh:nn:ss", issueTime);
}

void TIssueRun::TakeCurrency(int item, const std::string& nationalCode, const char* nationalRate) {
    if (item == 1) {
        currencyCode = "USD";
        currencyKind = CurrencyKind::USD;
        rateText = FloatToStr(options.usdSale);
    } else if (item == 2) {
        currencyCode = "EUR";
        currencyKind = CurrencyKind::EUR;
        rateText = FloatToStr(options.eurSale);
    } else {
        // Any item other than 1 or 2 falls here, so an unknown item is issued in the national
        // currency with the caller's code and rate text.
        currencyCode = nationalCode;
        currencyKind = CurrencyKind::MXN;
        rateText = nationalRate;
    }
}
