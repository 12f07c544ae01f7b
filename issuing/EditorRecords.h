#pragma once
// Plain records of the document editors that the small dialogs fill: the six optional fields of a
// document, the customs data of a concept and the retained-VAT percentage.

#include <array>
#include <string>

// The optional fields edited through "Información Adicional": six values, six enabled flags and
// six labels, in that order (the labels come from the company's advanced options).
class TAditionalInfo {
public:
    std::array<std::string, 6> Values;
    std::array<bool, 6> Enabled{};
    std::array<std::string, 6> Labels;
};

// The customs data of the concept being added; Valid once both the office and the number were given.
class TInfoAduanas {
public:
    bool Valid = false;
    std::string Aduana;
    std::string Pedimento;
    std::string Fecha;    // yyyy-mm-dd
    std::string FechaDMA; // dd/mm/yyyy
};

// A percentage handed between an editor and a dialog: the first value is the retained-VAT rate
// (100 retains the whole VAT); nothing writes the second.
class TReal {
public:
    double Value = 0;
    double Value2 = 0;
};
