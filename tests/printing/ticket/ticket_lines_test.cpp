#include "EscPosTicket.h"
#include "TicketContent.h"

#include <gtest/gtest.h>

TEST(EscPosLinesTest, ColumnsAndTheFiftyCharacterLimit) {
    const struct {
        std::string got, expected;
    } cases[] = {
        {EscPosConceptLine("1.00", "TORNILLO", "$2.50", "$2.50"),
         "1.00  TORNILLO" + std::string(11, ' ') + "$2.50" + std::string(5, ' ') + "$2.50\n"},
        {EscPosConceptLine("10.00", "SERVICIO DE MANTENIMIENTO PREVENTIVO", "$1500.00", "$15000.00"),
         "10.00 SERVICIO DE MANT$1500.00E$15000.00NIMIENTO P\n"},
        // One Windows-1252 byte per letter: "Ñ" takes one column.
        {EscPosConceptLine("1.00", "\xD1U", "$1.00", "$1.00"),
         "1.00  \xD1U" + std::string(17, ' ') + "$1.00" + std::string(5, ' ') + "$1.00\n"},
        {EscPosTotalLine("Sub-Total:", "1000.00"),
         std::string(10, ' ') + "Sub-Total:" + std::string(13, ' ') + "1000.00\n"},
        // A label longer than 20 columns starts at column 1; the value still ends at column 40.
        {EscPosTotalLine("A LABEL OF TWENTY-FIVE CH", "$1.00"),
         "A LABEL OF TWENTY-FIVE CH" + std::string(10, ' ') + "$1.00\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.expected);
        EXPECT_LE(c.got.size(), 51u);
    }
}

TEST(TicketTotalsTest, RetentionLabels) {
    const struct {
        std::string tax, retained, subTotal, ivaTransfer, expected;
    } cases[] = {
        {"IVA", "106.70", "1000.00", "160.00", "RET. IVA 10.6667%:"}, // two thirds of 16 %, computed 10.67
        {"IVA", "73.40", "1000.00", "110.00", "RET. IVA 7.3333%:"},
        {"IVA", "160.00", "1000.00", "160.00", "RET. IVA 100%:"}, // the whole transfer
        {"IVA", "40.00", "1000.00", "160.00", "RET. IVA 4.0000%:"},
        {"ISR", "100.00", "1000.00", "160.00", "RET. ISR 10.00%:"},
        {"ISR", "106.70", "1000.00", "106.70", "RET. ISR 10.67%:"}, // the IVA rules are IVA's only
        {"IVA", "16.00", "0", "0", "RET. IVA:"},                    // no percentage of a zero subtotal
        {"ISR", "2000.00", "1000.00", "0", "RET. ISR 200%:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RetentionLabel(c.tax, "", c.retained, c.subTotal, c.ivaTransfer), c.expected) << c.retained;
}
