// The plan's text: what a document's records need, kept in its journal entry as named texts.

#include "IssueJournal.h"

#include <cstdio>
#include <cstdlib>

namespace IssueJournal {

void TRecordPlan::PutNumber(const std::string& name, double value) {
    char buf[40];
    // Seventeen significant digits let strtod in Number read back the same double that was stored.
    std::snprintf(buf, sizeof buf, "%.17g", value);
    Put(name, buf);
}

std::string TRecordPlan::Get(const std::string& name) const {
    const auto it = m_values.find(name);
    return it == m_values.end() ? std::string() : it->second;
}

double TRecordPlan::Number(const std::string& name) const {
    const std::string v = Get(name);
    // An absent or empty entry reads as 0, and strtod stops at the first character that is not
    // part of a number.
    return v.empty() ? 0.0 : std::strtod(v.c_str(), nullptr);
}

long long TRecordPlan::Int(const std::string& name) const {
    const std::string v = Get(name);
    return v.empty() ? 0 : std::strtoll(v.c_str(), nullptr, 10);
}

// Writes one name=value line per entry, in map order, escaping backslash, newline and '=' so that
// Parse can end the name at the first bare '=' and end the entry at the bare newline. For example,
// the name "a=b" with a value of "x", a newline, then "y" is written as a\eb=x\ny followed by a
// newline.
std::string TRecordPlan::Text() const {
    std::string out;
    const auto escaped = [&out](const std::string& s) {
        for (char c : s) {
            if (c == '\\')
                out += "\\\\";
            else if (c == '\n')
                out += "\\n";
            else if (c == '=')
                out += "\\e";
            else
                out += c;
        }
    };
    for (const auto& [name, value] : m_values) {
        escaped(name);
        out += '=';
        escaped(value);
        out += '\n';
    }
    return out;
}

// Reverses Text: an escape takes the next character (n for newline, e for '='), only the first
// bare '=' of a line ends the name, and each newline stores the pair. A repeated name keeps its
// last value, and characters after the final newline are not stored.
TRecordPlan TRecordPlan::Parse(const std::string& text) {
    TRecordPlan plan;
    std::string name, value;
    std::string* into = &name;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            const char n = text[++i];
            *into += n == 'n' ? '\n' : n == 'e' ? '=' : n;
        } else if (c == '=' && into == &name) {
            into = &value;
        } else if (c == '\n') {
            plan.m_values[name] = value;
            name.clear();
            value.clear();
            into = &name;
        } else {
            *into += c;
        }
    }
    return plan;
}

void PutRun(TRecordPlan& plan, const TIssueRun& run) {
    plan.PutNumber("run.issueTime", run.issueTime);
    plan.Put("run.issueDateText", run.issueDateText);
    plan.Put("run.displayDateText", run.displayDateText);
    plan.Put("run.currencyCode", run.currencyCode);
    // The kind is stored as its integer value and turned back into a CurrencyKind by GetRun.
    plan.PutInt("run.currencyKind", int(run.currencyKind));
    plan.Put("run.rateText", run.rateText);
    plan.PutNumber("run.usdSale", run.options.usdSale);
    plan.PutNumber("run.eurSale", run.options.eurSale);
    plan.PutNumber("run.usdPurchase", run.options.usdPurchase);
    plan.Put("run.seal", run.seal);
    plan.Put("run.cadena", run.cadena);
}

// Names missing from the plan come back as empty texts and zeros.
void GetRun(const TRecordPlan& plan, TIssueRun& run) {
    run.issueTime = plan.Number("run.issueTime");
    run.issueDateText = plan.Get("run.issueDateText");
    run.displayDateText = plan.Get("run.displayDateText");
    run.currencyCode = plan.Get("run.currencyCode");
    run.currencyKind = CurrencyKind(plan.Int("run.currencyKind"));
    run.rateText = plan.Get("run.rateText");
    run.options.usdSale = plan.Number("run.usdSale");
    run.options.eurSale = plan.Number("run.eurSale");
    run.options.usdPurchase = plan.Number("run.usdPurchase");
    run.seal = plan.Get("run.seal");
    run.cadena = plan.Get("run.cadena");
}

} // namespace IssueJournal
