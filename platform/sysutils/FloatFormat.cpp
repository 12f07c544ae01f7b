/*
 * Formats doubles and Currency values along a picture of up to three ";"-separated sections, for
 * positive, negative and zero values. FormatDigits picks a section and lets ScanSection count its
 * digit places. It then rounds the value and walks the section again, and DigitWriter emits each
 * digit, the thousand separators and the decimal separator as the walk reaches each place. Quoted
 * characters are copied as they are. FloatToStr is the general format used without a picture,
 * rounding to 15 significant digits and switching to an exponent for very large or very small
 * values.
 */
#include "DecimalDigits.h"
#include "Format.h"

#include <cmath>
#include <vector>

namespace {

// One ";"-separated part of a picture, its quoted literals still in place.
std::vector<std::string> SplitSections(const std::string& picture) {
    // Starts with one empty section, so a picture without ";" yields exactly one section. A ";"
    // inside quotes does not split, and a trailing ";" yields an empty last section.
    std::vector<std::string> sections(1);
    char quote = 0;
    for (char c : picture) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            // The ";" itself is dropped by the continue, while quote characters fall through and
            // stay in the section.
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// Walks a picture section: `quoted` gets each character between quotes, `code` each character
// outside them; the quotes themselves go to neither.
template <typename Quoted, typename Code>
void WalkSection(const std::string& section, Quoted quoted, Code code) {
    // An unclosed quote makes the rest of the section quoted.
    char quote = 0;
    for (char c : section) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                quoted(c);
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else {
            code(c);
        }
    }
}

// Counted only over characters outside quotes, so a quoted "0" is a literal and not a place.
struct SectionLayout {
    int IntegerPlaces = 0;
    int DecimalPlaces = 0;
    int FirstIntegerZero = -1; // place index of the first "0" before the point
    int LastDecimalZero = -1;  // place index of the last "0" after the point
    // A "," anywhere outside quotes turns on grouping for all integer digits, wherever it stands.
    bool Thousands = false;
};

SectionLayout ScanSection(const std::string& section) {
    SectionLayout layout;
    bool afterPoint = false;
    WalkSection(
        section, [](char) {},
        [&](char c) {
            switch (c) {
            case '0':
            case '#':
                if (afterPoint) {
                    if (c == '0')
                        layout.LastDecimalZero = layout.DecimalPlaces;
                    ++layout.DecimalPlaces;
                } else {
                    if (c == '0' && layout.FirstIntegerZero < 0)
                        layout.FirstIntegerZero = layout.IntegerPlaces;
                    ++layout.IntegerPlaces;
                }
                break;
            case '.':
                afterPoint = true;
                break;
            case ',':
                layout.Thousands = true;
                break;
            default:
                break;
            }
        });
    return layout;
}

// Used when a section has no digit places: the quotes are removed and every other character is
// kept, "." and "," included.
std::string LiteralText(const std::string& section) {
    std::string out;
    auto keep = [&](char c) { out += c; };
    WalkSection(section, keep, keep);
    return out;
}

class DigitWriter {
public:
    DigitWriter(const DecimalDigits& value, const SectionLayout& layout, std::string& out)
        : m_value(value), m_layout(layout), m_out(out) {}

    // The digit of the value at the given power of ten.
    char DigitAt(int power) const {
        // The digits are read as 0.d1d2… times ten to the Exponent. With digits "12345" and
        // Exponent 3 (123.45), power 2 gives index 0 ('1') and power -1 gives index 3 ('4'). Any
        // power outside the digits reads as '0'.
        int index = m_value.Exponent() - 1 - power;
        const std::string& digits = m_value.Digits();
        if (index < 0 || index >= int(digits.size()))
            return '0';
        return digits[size_t(index)];
    }

    void WriteInteger(int power) {
        m_out += DigitAt(power);
        // A separator follows each digit whose power is a positive multiple of 3, so 1234567
        // becomes 1,234,567.
        if (m_layout.Thousands && power > 0 && power % 3 == 0)
            m_out += FormatSettings.ThousandSeparator;
    }

    // Integer digits beyond the picture's places are all written at its first place.
    void WriteLeadingOverflow() {
        // For picture "#0" and 12345 (Exponent 5), powers 4 to 2 are written at place 0, then the
        // two places write powers 1 and 0, giving 12345.
        for (int power = m_value.Exponent() - 1; power >= m_layout.IntegerPlaces; --power)
            WriteInteger(power);
    }

    void IntegerPlace(int place) {
        if (place == 0)
            WriteLeadingOverflow();
        int power = m_layout.IntegerPlaces - 1 - place;
        // Every place from the first "0" on prints even beyond the value's digits. With "#00" and
        // 5, place 0 (power 2) is skipped, place 1 prints '0' and place 2 prints '5', giving "05".
        // A value below 1 under "#" prints no integer digit.
        bool forced = m_layout.FirstIntegerZero >= 0 && place >= m_layout.FirstIntegerZero;
        if (power < m_value.Exponent() || forced)
            WriteInteger(power);
    }

    bool HasDecimals() const {
        if (m_layout.DecimalPlaces == 0)
            return false;
        // The separator appears only when a "0" after the point forces digits or the rounded value
        // has digits past the point, so 3 under "0.##" prints "3".
        return m_layout.LastDecimalZero >= 0 || int(m_value.Digits().size()) > m_value.Exponent();
    }

    void DecimalPlace(int place) {
        // For 123.45 (Exponent 3, five digits), places 0 and 1 are significant and place 2 is not.
        // A trailing "#" past the last significant digit prints nothing.
        bool significant = m_value.Exponent() + place < int(m_value.Digits().size());
        if (significant || place <= m_layout.LastDecimalZero)
            m_out += DigitAt(-1 - place);
    }

private:
    const DecimalDigits& m_value;
    const SectionLayout& m_layout;
    std::string& m_out;
};

// Called only for non-finite values: NaN, otherwise the sign picks "-INF" or "INF".
std::string Special(double value) {
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// Lays out a value along a picture. `general` gives the text of a value that the picture cannot
// hold (an empty picture, or more than 18 integer digits).
template <typename General>
std::string FormatDigits(const std::string& picture, DecimalDigits value, General general) {
    if (picture.empty())
        return general();
    std::vector<std::string> sections = SplitSections(picture);
    // Zero picks the third section and a negative value the second. A missing or empty section
    // falls back to the first. The choice uses the value before rounding.
    size_t index = value.IsZero() ? 2 : (value.Negative() ? 1 : 0);
    if (index >= sections.size() || sections[index].empty())
        index = 0;
    const std::string& section = sections[index];
    SectionLayout layout = ScanSection(section);
    // A section without digit places shows its literal text alone and never the value.
    if (layout.IntegerPlaces + layout.DecimalPlaces == 0)
        return LiteralText(section);

    // Rounding comes before the 18-digit test, so a value that rounds up past 18 integer digits
    // also takes the general text.
    value.RoundToDecimals(layout.DecimalPlaces);
    if (value.Exponent() > 18)
        return general();

    std::string out;
    // Only the first section carries a sign of its own; a value rounded to zero has none.
    if (index == 0 && value.Negative() && !value.IsZero())
        out += '-';
    DigitWriter writer(value, layout, out);
    int integerPlace = 0;
    int decimalPlace = 0;
    bool afterPoint = false;
    WalkSection(
        section, [&](char c) { out += c; },
        [&](char c) {
            switch (c) {
            case '0':
            case '#':
                if (afterPoint)
                    writer.DecimalPlace(decimalPlace++);
                else
                    writer.IntegerPlace(integerPlace++);
                break;
            case '.':
                // Only the first "." counts as the point; any later one is dropped.
                if (!afterPoint) {
                    afterPoint = true;
                    // With no integer places, all integer digits go before the point: ".00" with
                    // 12.5 gives "12.50".
                    if (layout.IntegerPlaces == 0)
                        writer.WriteLeadingOverflow();
                    if (writer.HasDecimals())
                        out += FormatSettings.DecimalSeparator;
                }
                break;
            // A "," writes nothing itself; grouping is done in WriteInteger.
            case ',':
                break;
            default:
                out += c;
                break;
            }
        });
    return out;
}

} // namespace

std::string FormatFloat(const std::string& picture, double value) {
    if (!std::isfinite(value))
        return Special(value);
    // Non-finite values skip the picture entirely; a picture the value cannot fill falls back to
    // FloatToStr.
    return FormatDigits(picture, DecimalDigits::FromDouble(value), [value] { return FloatToStr(value); });
}

std::string FormatCurr(const std::string& picture, Currency value) {
    // The Currency's raw value feeds the same layout, with CurrToStr as the fallback.
    return FormatDigits(picture, DecimalDigits::FromRaw4(value.Raw()), [value] { return CurrToStr(value); });
}

std::string FloatToStr(double value) {
    if (!std::isfinite(value))
        return Special(value);
    DecimalDigits d = DecimalDigits::FromDouble(value);
    d.RoundToSignificant(15);
    if (d.IsZero())
        return "0";
    const std::string& digits = d.Digits();
    int exponent = d.Exponent();
    std::string out = d.Negative() ? "-" : "";
    // 1e20 (digits "1", Exponent 21) gives "1E20" and 0.00001 (Exponent -4) gives "1E-5", while
    // 0.0001 (Exponent -3) stays "0.0001".
    if (exponent > 15 || exponent < -3) {
        out += digits[0];
        if (digits.size() > 1) {
            out += FormatSettings.DecimalSeparator;
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent - 1);
    } else if (exponent <= 0) {
        out += '0';
        out += FormatSettings.DecimalSeparator;
        out.append(size_t(-exponent), '0');
        out += digits;
    } else {
        std::string integer = digits.substr(0, std::min(digits.size(), size_t(exponent)));
        // Missing integer digits are padded with zeros: 1200 (digits "12", Exponent 4) gives
        // "1200".
        integer.append(size_t(exponent) - integer.size(), '0');
        out += integer;
        if (int(digits.size()) > exponent) {
            out += FormatSettings.DecimalSeparator;
            out += digits.substr(size_t(exponent));
        }
    }
    return out;
}

std::string IntToStr(int64_t value) {
    // No thousand separators, and always an ASCII '-' for negative values.
    return std::to_string(value);
}
