#pragma once
// A box that holds an amount with four decimals, shown as currency ("$1,250.0000"), percent
// ("16.0000 %") or a plain number. Typing changes the value as it goes; a text that does not
// read as a number is 0.

#include "StdCtrls.h"

enum class TValidateDisplay : unsigned char { Currency, Percent, Number };

class TValidateEdit : public TEdit {
public:
    TValidateEdit(TWinControl* parent, TValidateDisplay display);

    double Value() const;
    // Shows the value in the box's format; OnValueChanged runs when the text changes.
    void SetValue(double value);
    TValidateDisplay Display() const { return m_display; }
    // Decimals shown (4 unless set); the value is shown again.
    int Decimals() const { return m_decimals; }
    void SetDecimals(int decimals);

    TNotifyEvent OnValueChanged;

private:
    TValidateDisplay m_display;
    int m_decimals = 4;
};
