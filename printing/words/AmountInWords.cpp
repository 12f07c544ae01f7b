/*
 * Writes a non-negative amount in upper-case Spanish (language 1) or Catalan (language 2) words,
 * then an optional currency word and the cents as "nn/100". LoadWordTable picks the table and, for
 * gender 1, swaps in the masculine one, two and hundreds. Compose pads the integer part to twelve
 * digits and walks them from the left. By each digit's place in its group of three, it calls
 * AddHundreds, AddTens or AddUnitsAndGroup, which append to one string. ForRenderer and ForTicket
 * differ in what a rejection shows and in how they split integer and cents.
 */
#include "AmountInWords.h"

#include "DialogService.h"
#include "Exceptions.h"
#include "Format.h"

namespace AmountInWords {

namespace {

// clang-format off
constexpr WordTable kSpanish = {{
    {"UNA ", "DOS ", "TRES ", "CUATRO ", "CINCO ", "SEIS ", "SIETE ", "OCHO ", "NUEVE ", "UN "},
    {"ONCE ", "DOCE ", "TRECE ", "CATORCE ", "QUINCE ", "DIECISEIS ", "DIECISIETE ", "DIECIOCHO ",
     "DIECINUEVE ", ""},
    {"DIEZ ", "VEINTE ", "TREINTA ", "CUARENTA ", "CINCUENTA ", "SESENTA ", "SETENTA ", "OCHENTA ",
     "NOVENTA ", "VEINTI"},
    {"CIEN ", "DOSCIENTAS ", "TRESCIENTAS ", "CUATROCIENTAS ", "QUINIENTAS ", "SEISCIENTAS ",
     "SETECIENTAS ", "OCHOCIENTAS ", "NOVECIENTAS ", "CIENTO "},
    {"CIEN ", "DOSCIENTOS ", "TRESCIENTOS ", "CUATROCIENTOS ", "QUINIENTOS ", "SEISCIENTOS ",
     "SETECIENTOS ", "OCHOCIENTOS ", "NOVECIENTOS ", "CIENTO "},
    {"MIL ", "MILLON ", "MILLONES ", "CERO ", "Y ", "UN ", "DOS ", "CON ", "", ""},
}};

constexpr WordTable kCatalan = {{
    {"UNA ", "DUES ", "TRES ", "QUATRE ", "CINC ", "SIS ", "SET ", "VUIT ", "NOU ", "UN "},
    {"ONZE ", "DOTZE ", "TRETZE ", "CATORZE ", "QUINZE ", "SETZE ", "DISSET ", "DIVUIT ", "DINOU ", ""},
    {"DEU ", "VINT ", "TRENTA ", "QUARANTA ", "CINQUANTA ", "SEIXANTA ", "SETANTA ", "VUITANTA ",
     "NORANTA ", "VINT-I-"},
    {"CENT ", "DOS-CENTES ", "TRES-CENTES ", "QUATRE-CENTES ", "CINC-CENTES ", "SIS-CENTES ",
     "SET-CENTES ", "VUIT-CENTES ", "NOU-CENTES ", "CENT "},
    {"CENT ", "DOS-CENTS ", "TRES-CENTS ", "QUATRE-CENTS ", "CINC-CENTS ", "SIS-CENTS ", "SET-CENTS ",
     "VUIT-CENTS ", "NOU-CENTS ", "CENT "},
    {"MIL ", "MILIO ", "MILIONS ", "ZERO ", "-", "UN ", "DOS ", "AMB ", "", ""},
}};
// clang-format on

// Rows and columns as the tables above count them, from 1.
constexpr size_t kUnits = 0, kTeens = 1, kTens = 2, kFeminineHundreds = 3, kMasculineHundreds = 4,
                 kOthers = 5;
constexpr size_t kThousand = 0, kMillion = 1, kMillions = 2, kZero = 3, kLink = 4, kOneMasculine = 5,
                 kTwoMasculine = 6;
constexpr size_t kTwentyPrefix = 9, kHundredAndMore = 9, kOneOfMillions = 9;

// 999,999,999,999.99 in ten-thousandths.
constexpr int64_t kLargest = 9'999'999'999'999'900;
constexpr const char* kRejectedResult = "ERROR EN ARGUMENTOS";
constexpr const char* kRejectedMessage =
    "El total es menor a 0, se interrumpe la operación de generación de PDF";

// The digit at position p (from 1) as a column index (1 gives 0).
size_t Column(const std::string& digits, int p) {
    // Called only on digits 1 to 9; a '0' would give a column far past the row.
    return size_t(digits[size_t(p - 1)] - '1');
}

char Digit(const std::string& digits, int p) {
    return digits[size_t(p - 1)];
}

bool Accepted(int16_t language, int16_t gender, Currency amount) {
    return amount.Raw() >= 0 && amount.Raw() <= kLargest && (language == 1 || language == 2) &&
           (gender == 1 || gender == 2);
}

// The words of the integer part, then the currency word and the cents.
std::string Compose(int16_t language, int16_t gender, int64_t integerPart, int64_t cents,
                    const std::string& currencyWord) {
    const WordTable table = LoadWordTable(language, gender);
    // PadDigits leaves a longer number unpadded, but Accepted's limit keeps the integer part
    // within twelve digits.
    const std::string digits = PadDigits(12, integerPart);
    std::string words;
    bool started = false;
    for (int p = 1; p <= 12; ++p) {
        // Leading zeros are not said; from the first other digit on every position counts.
        if (!started && Digit(digits, p) == '0')
            continue;
        started = true;
        // Positions 1, 4, 7 and 10 are hundreds, 2, 5, 8 and 11 tens, and 3, 6, 9 and 12 units.
        // Example: 1500 starts at position 9, where group 001 adds only MIL. Position 10 then adds
        // QUINIENTOS, and the zeros at 11 and 12 add nothing.
        switch (p % 3) {
        case 1:
            AddHundreds(table, digits, p, words);
            break;
        case 2:
            AddTens(table, digits, p, words);
            break;
        default:
            AddUnitsAndGroup(table, digits, p, words);
            break;
        }
    }
    if (words.empty())
        words = table[kOthers][kZero];
    if (language == 2)
        words = RemoveBlankBeforeHyphen(words);
    std::string result = words + " ";
    if (!currencyWord.empty())
        result += currencyWord + " ";
    return Trim(result + PadDigits(2, cents) + "/100");
}

} // namespace

WordTable LoadWordTable(int16_t language, int16_t gender) {
    WordTable table = language == 2 ? kCatalan : kSpanish;
    if (gender == 1) {
        // Gender 1 replaces one and two with the masculine forms, and the feminine hundreds row
        // with the masculine one. Gender 2 keeps the table as written.
        table[kUnits][0] = table[kOthers][kOneMasculine];
        table[kUnits][1] = table[kOthers][kTwoMasculine];
        table[kFeminineHundreds] = table[kMasculineHundreds];
    }
    return table;
}

void AddHundreds(const WordTable& table, const std::string& digits, int p, std::string& words) {
    if (Digit(digits, p) == '0')
        return;
    // Hundreds of millions and of thousands of millions are masculine whatever the gender.
    const auto& row = table[p == 1 || p == 4 ? kMasculineHundreds : kFeminineHundreds];
    // A 1 followed by anything but 00 is CIENTO (150); a lone 100 is CIEN.
    if (Digit(digits, p) == '1' && digits.compare(size_t(p), 2, "00") != 0)
        words += row[kHundredAndMore];
    else
        words += row[Column(digits, p)];
}

void AddTens(const WordTable& table, const std::string& digits, int p, std::string& words) {
    const char t = Digit(digits, p);
    const char u = Digit(digits, p + 1);
    if (t == '0')
        return;
    // Examples: 20 takes VEINTE and 15 takes QUINCE, after which no unit is added. 25 takes
    // VEINTI, which the unit joins as VEINTICINCO. 35 gives TREINTA Y, then CINCO.
    if (u == '0')
        words += table[kTens][Column(digits, p)];
    else if (t == '1')
        words += table[kTeens][Column(digits, p + 1)];
    else if (t == '2')
        words += table[kTens][kTwentyPrefix]; // the unit follows without a blank
    else {
        words += table[kTens][Column(digits, p)];
        words += table[kOthers][kLink];
    }
}

void AddUnitsAndGroup(const WordTable& table, const std::string& digits, int p, std::string& words) {
    const char u = Digit(digits, p);
    const std::string group = digits.substr(size_t(p - 3), 3);
    const bool thousands = p == 3 || p == 9;
    // No unit after a teen, and no lone "one" before "MIL".
    if (u != '0' && Digit(digits, p - 1) != '1' && !(group == "001" && thousands)) {
        // Before MILLON or MIL a one is UN whatever the gender, so 21,000,000 reads VEINTIUN
        // MILLONES.
        if (u == '1' && (p == 3 || p == 6))
            words += table[kUnits][kOneOfMillions];
        else
            words += table[kUnits][Column(digits, p)];
    }
    // MIL follows any non-zero thousands group. 1,000,000,000 reads MIL MILLONES: position 3 adds
    // MIL, and position 6 adds MILLONES although its group is zero.
    if (thousands && group != "000")
        words += table[kOthers][kThousand];
    if (p == 6)
        words += table[kOthers][digits.compare(0, 6, "000001") == 0 ? kMillion : kMillions];
}

std::string RemoveBlankBeforeHyphen(std::string words) {
    for (size_t at = words.find(" -"); at != std::string::npos; at = words.find(" -"))
        words.erase(at, 1);
    return words;
}

std::string PadDigits(uint8_t n, int64_t x) {
    const std::string text = std::to_string(x);
    return text.size() >= n ? text : std::string(n - text.size(), '0') + text;
}

void ForRenderer(int16_t language, int16_t gender, Currency amount, const std::string& currencyWord,
                 std::string& result) {
    if (!Accepted(language, gender, amount)) {
        // The message is shown and the result set before EAbort is thrown, so a caller that
        // catches it still finds the rejection text.
        ShowMessage(kRejectedMessage);
        result = kRejectedResult;
        throw EAbort();
    }
    // The first two decimals, cut.
    const std::string text = FormatCurr("#####.00#####", amount);
    // The cents are the two characters after the point, cut, so 12.3456 gives 34. The integer part
    // is the raw value divided by Currency::Scale, also cut.
    const int cents = StrToInt(text.substr(text.find('.') + 1, 2));
    result = Compose(language, gender, amount.Raw() / Currency::Scale, cents, currencyWord);
}

void ForTicket(int16_t language, int16_t gender, Currency amount, const std::string& currencyWord,
               std::string& result) {
    if (!Accepted(language, gender, amount)) {
        // Unlike ForRenderer, no message is shown.
        result = kRejectedResult;
        throw EAbort();
    }
    // Whole cents first, so that a fraction never reads as 100 cents.
    constexpr int64_t kRawPerCent = Currency::Scale / 100;
    // Rounds half up to whole cents before splitting, so 0.995 gives 100 cents and reads as 1 and
    // 00/100.
    const int64_t totalCents = (amount.Raw() + kRawPerCent / 2) / kRawPerCent;
    result = Compose(language, gender, totalCents / 100, totalCents % 100, currencyWord);
}

} // namespace AmountInWords
