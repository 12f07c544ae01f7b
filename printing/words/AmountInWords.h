#pragma once
// The total of a printed document in words: the integer part in Spanish or Catalan capitals, then
// the currency word, then the cents over 100 ("MIL DOSCIENTOS TREINTA Y CUATRO  PESOS 56/100").
// Two blanks stand between the number words and what follows them.
//
// The renderer and the ticket printer share every step; their two entry points differ only in how
// they take the cents and in whether a rejected call shows a message.

#include "Currency.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace AmountInWords {

// 6 rows of 10 words, most ending in a blank: units (r1), 11 to 19 (r2), tens (r3), hundreds in the
// feminine (r4) and masculine (r5) forms, and thousand, million, millions, zero, the link of tens
// and units, masculine one and two (r6).
using WordTable = std::array<std::array<std::string_view, 10>, 6>;

// The table of language 1 (Spanish) or 2 (Catalan) for gender 1 (masculine) or 2 (feminine).
WordTable LoadWordTable(int16_t language, int16_t gender);

// One digit position p (1 to 12) of the 12-digit integer part `digits`, appended to `words`.
void AddHundreds(const WordTable& table, const std::string& digits, int p, std::string& words);
void AddTens(const WordTable& table, const std::string& digits, int p, std::string& words);
void AddUnitsAndGroup(const WordTable& table, const std::string& digits, int p, std::string& words);

// Catalan's hyphenated words: every blank right before a "-" goes.
std::string RemoveBlankBeforeHyphen(std::string words);

// x as decimal text left-padded with "0" to n characters.
std::string PadDigits(uint8_t n, int64_t x);

// The renderer's member: the cents are the first two decimals, cut (12.999 gives 99). A rejected
// argument (an amount outside 0 .. 999,999,999,999.99, a language or gender other than 1 and 2)
// shows a message box captioned with the application title, sets "ERROR EN ARGUMENTOS" and
// throws EAbort.
void ForRenderer(int16_t language, int16_t gender, Currency amount, const std::string& currencyWord,
                 std::string& result);

// The ticket printer's member: the amount is rounded to whole cents, halves away from zero, before
// it is read (12.125 gives 13 cents, 12.999 reads as 13.00). A rejected argument sets
// "ERROR EN ARGUMENTOS" and throws EAbort without a message.
void ForTicket(int16_t language, int16_t gender, Currency amount, const std::string& currencyWord,
               std::string& result);

} // namespace AmountInWords
