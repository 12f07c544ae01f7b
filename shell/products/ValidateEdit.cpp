/*
 * Keeps an amount in an edit box as formatted text. SetValue writes the text in the box's display
 * style, and Value reads it back by stripping the format signs, so the value itself lives only in
 * the text.
 */
#include "ValidateEdit.h"

#include "Format.h"

TValidateEdit::TValidateEdit(TWinControl* parent, TValidateDisplay display)
    : TEdit(parent), m_display(display) {
    SetAlignment(TAlignment::taRightJustify);
    OnChange = [this](TObject* sender) {
        if (OnValueChanged)
            OnValueChanged(sender);
    };
    SetValue(0);
}

double TValidateEdit::Value() const {
    std::string digitos;
    // Strips the format signs before parsing, so "$1,250.0000" reads as 1250. Any other stray
    // character makes the parse fail and gives 0.
    for (const char c : Text())
        if (c != '$' && c != ',' && c != '%' && c != ' ')
            digitos += c;
    double valor = 0;
    return TryStrToFloat(digitos, valor) ? valor : 0;
}

void TValidateEdit::SetDecimals(int decimals) {
    const double value = Value();
    m_decimals = decimals;
    SetValue(value);
}

void TValidateEdit::SetValue(double value) {
    const std::string fraction = m_decimals > 0 ? "." + std::string(size_t(m_decimals), '0') : "";
    switch (m_display) {
    case TValidateDisplay::Currency:
        SetText(std::string("$").append(FormatFloat("#,##0" + fraction, value)));
        break;
    case TValidateDisplay::Percent:
        SetText(FormatFloat("0" + fraction, value).append(" %"));
        break;
    case TValidateDisplay::Number:
        SetText(FormatFloat("0" + fraction, value));
        break;
    }
}
