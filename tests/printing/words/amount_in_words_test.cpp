// The amount in words: the number words of both languages and genders, the cents of each member,
// and the rejected arguments.

#include "AmountInWords.h"
#include "Exceptions.h"
#include "Format.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {

using Member = void (*)(int16_t, int16_t, Currency, const std::string&, std::string&);

// One row of a table. Judging by the tests, language 1 gives Spanish words and 2 Catalan, while
// gender 1 gives masculine and 2 feminine forms. The amount is text parsed by StrToCurr.
struct Case {
    int16_t language;
    int16_t gender;
    const char* amount;
    const char* expected;
};

// Wraps a member that writes into an output string, so results can be compared directly. The
// currency word defaults to "PESOS".
std::string Words(Member member, int16_t language, int16_t gender, Currency amount,
                  const std::string& currencyWord = "PESOS") {
    std::string result;
    member(language, gender, amount, currencyWord, result);
    return result;
}

// Every case must give the same words from both members. They differ only in how cents are taken,
// which CentsByMember covers.
void ExpectBothMembers(const Case& c) {
    SCOPED_TRACE(std::string(c.amount) + " in language " + std::to_string(c.language) + ", gender " +
                 std::to_string(c.gender));
    const Currency amount = StrToCurr(c.amount);
    // Expected results keep two spaces between the words and the currency word, and cents as
    // "NN/100".
    EXPECT_EQ(Words(AmountInWords::ForRenderer, c.language, c.gender, amount), c.expected);
    EXPECT_EQ(Words(AmountInWords::ForTicket, c.language, c.gender, amount), c.expected);
}

// "UN" is used before the currency word, even for 21 ("VEINTIUN"). A thousand millions is "MIL
// MILLONES", and the last case is the largest amount accepted.
TEST(AmountInWords, SpanishMasculine) {
    const Case cases[] = {
        {1, 1, "0", "CERO  PESOS 00/100"},
        {1, 1, "1", "UN  PESOS 00/100"},
        {1, 1, "10", "DIEZ  PESOS 00/100"},
        {1, 1, "16", "DIECISEIS  PESOS 00/100"},
        {1, 1, "21", "VEINTIUN  PESOS 00/100"},
        {1, 1, "30", "TREINTA  PESOS 00/100"},
        {1, 1, "35", "TREINTA Y CINCO  PESOS 00/100"},
        {1, 1, "100", "CIEN  PESOS 00/100"},
        {1, 1, "101", "CIENTO UN  PESOS 00/100"},
        {1, 1, "115", "CIENTO QUINCE  PESOS 00/100"},
        {1, 1, "1000", "MIL  PESOS 00/100"},
        {1, 1, "1001", "MIL UN  PESOS 00/100"},
        {1, 1, "21000", "VEINTIUN MIL  PESOS 00/100"},
        {1, 1, "200100", "DOSCIENTOS MIL CIEN  PESOS 00/100"},
        {1, 1, "1000000", "UN MILLON  PESOS 00/100"},
        {1, 1, "1000001", "UN MILLON UN  PESOS 00/100"},
        {1, 1, "2500000", "DOS MILLONES QUINIENTOS MIL  PESOS 00/100"},
        {1, 1, "1000000000", "MIL MILLONES  PESOS 00/100"},
        {1, 1, "1001000000", "MIL UN MILLONES  PESOS 00/100"},
        {1, 1, "1234.56", "MIL DOSCIENTOS TREINTA Y CUATRO  PESOS 56/100"},
        {1, 1, "999999999999.99",
         "NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y "
         "NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE  PESOS 99/100"},
    };
    for (const Case& c : cases)
        ExpectBothMembers(c);
}

// Feminine forms cover units and hundreds, but the count of millions stays masculine: "UN MILLON
// UNA".
TEST(AmountInWords, SpanishFeminine) {
    const Case cases[] = {
        {1, 2, "1", "UNA  PESOS 00/100"},
        {1, 2, "21", "VEINTIUNA  PESOS 00/100"},
        {1, 2, "21000", "VEINTIUNA MIL  PESOS 00/100"},
        {1, 2, "200000", "DOSCIENTAS MIL  PESOS 00/100"},
        // Hundreds of millions stay masculine.
        {1, 2, "200000000", "DOSCIENTOS MILLONES  PESOS 00/100"},
        {1, 2, "1000001", "UN MILLON UNA  PESOS 00/100"},
    };
    for (const Case& c : cases)
        ExpectBothMembers(c);
}

TEST(AmountInWords, Catalan) {
    const Case cases[] = {
        {2, 1, "0", "ZERO  PESOS 00/100"},
        {2, 1, "17", "DISSET  PESOS 00/100"},
        {2, 1, "22", "VINT-I-DOS  PESOS 00/100"},
        {2, 1, "32", "TRENTA-DOS  PESOS 00/100"},
        {2, 1, "200", "DOS-CENTS  PESOS 00/100"},
        {2, 2, "200", "DOS-CENTES  PESOS 00/100"},
        {2, 1, "2000000", "DOS MILIONS  PESOS 00/100"},
    };
    for (const Case& c : cases)
        ExpectBothMembers(c);
}

// ForRenderer cuts the amount to whole cents, while ForTicket rounds it first. For 12.3456 that
// gives 34 and 35. For 12.125 the ticket gives 13. For 12.999 the ticket rounds to 13.00, so the
// whole part itself becomes TRECE.
TEST(AmountInWords, CentsByMember) {
    const struct {
        const char* amount;
        const char* currencyWord;
        const char* renderer; // cents cut
        const char* ticket;   // amount rounded to whole cents first
    } cases[] = {
        {"1.05", "", "UN  05/100", "UN  05/100"},
        {"0.5", "PESOS", "CERO  PESOS 50/100", "CERO  PESOS 50/100"},
        {"12.3456", "PESOS", "DOCE  PESOS 34/100", "DOCE  PESOS 35/100"},
        {"12.125", "PESOS", "DOCE  PESOS 12/100", "DOCE  PESOS 13/100"},
        {"12.999", "PESOS", "DOCE  PESOS 99/100", "TRECE  PESOS 00/100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        const Currency amount = StrToCurr(c.amount);
        EXPECT_EQ(Words(AmountInWords::ForRenderer, 1, 1, amount, c.currencyWord), c.renderer);
        EXPECT_EQ(Words(AmountInWords::ForTicket, 1, 1, amount, c.currencyWord), c.ticket);
    }
}

TEST(AmountInWords, RejectedArgumentsAbortWithTheErrorResult) {
    const struct {
        const char* what;
        int16_t language;
        int16_t gender;
        Currency amount;
    } cases[] = {
        {"-0.0001", 1, 1, Currency::FromRaw(-1)},
        {"999999999999.9901", 1, 1, Currency::FromRaw(9'999'999'999'999'901)},
        {"language 0", 0, 1, Currency::FromInt(5)},
        {"language 3", 3, 1, Currency::FromInt(5)},
        {"gender 0", 1, 0, Currency::FromInt(5)},
        {"gender 3", 1, 3, Currency::FromInt(5)},
    };
    // The title is set so the message caption can be checked as "Quenthora".
    SetApplicationTitle("Quenthora");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new ScriptedDialogs per case keeps each message count starting at zero.
        ScriptedDialogs dialogs;
        std::string result;
        EXPECT_THROW(AmountInWords::ForRenderer(c.language, c.gender, c.amount, "PESOS", result), EAbort);
        EXPECT_EQ(result, "ERROR EN ARGUMENTOS");
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora");
        // The same text about a total below 0 is shown for every rejected argument, including a
        // bad language or gender.
        EXPECT_EQ(dialogs.Messages()[0].text,
                  "El total es menor a 0, se interrumpe la operación de generación de PDF");
        EXPECT_EQ(dialogs.Messages()[0].icon, MsgIcon::None);
        EXPECT_EQ(dialogs.Messages()[0].buttons, MsgButtons::Ok);

        // ForTicket sets the same error result and throws EAbort, but it makes no dialog calls at
        // all.
        dialogs.ClearCalls();
        result.clear();
        EXPECT_THROW(AmountInWords::ForTicket(c.language, c.gender, c.amount, "PESOS", result), EAbort);
        EXPECT_EQ(result, "ERROR EN ARGUMENTOS");
        EXPECT_TRUE(dialogs.Calls().empty());
    }
}

} // namespace
