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
    for (const char c : Text())
        if (c != '$' && c != ',' && c != '%' && c != ' ')
            digitos += c;
    double valor = 0;
    return TryStrToFloat(digitos, valor) ? valor : 0;
}

void TValidateEdit::SetValue(double value) {
    switch (m_display) {
    case TValidateDisplay::Currency:
        SetText(std::string("$").append(FormatFloat("#,##0.0000", value)));
        break;
    case TValidateDisplay::Percent:
        SetText(FormatFloat("0.0000", value).append(" %"));
        break;
    case TValidateDisplay::Number:
        SetText(FormatFloat("0.0000", value));
        break;
    }
}
