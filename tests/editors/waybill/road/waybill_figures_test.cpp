// Waybills captured on the window whose figures must add up once issued: a lodging concept with
// ISSH (a local tax, counted once), an exempt one with IEPS (its rows written), freight with a
// negative RSF rate (refused before the folio, naming the rate), and a quantity of more decimals
// than the document keeps (written as the amount is computed). The fixture's teardown checks every
// issued CFDI adds up.

#include "WaybillRoadFixture.h"

#include "IssuedChecks.h"
#include "WrittenAmount.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using issuedcheck::Attribute;
using issuedcheck::ReadText;

namespace {

class WaybillFigures : public WaybillRoadFixture {
protected:
    // A concept added with one of the local-tax marks, its question answered Yes.
    void AgregaMarcado(TForm39* f, TMenuItem* marca, const std::string& descripcion,
                       const std::string& cantidad, const std::string& precio) {
        marca->SetChecked(true);
        dialogs.AnswerMessage(ModalResult::Yes);
        Agrega(f, descripcion, cantidad, precio);
    }
    // A concept exempt of IVA that causes the IEPS at the rate the "% IEPS" choice offers: two thirds
    // of the company's IVA rate `tasaIva` ("12" gives 8 %), its question answered Yes.
    void AgregaExentoConIeps(TForm39* f, const std::string& cantidad, const std::string& precio,
                             const std::string& tasaIva) {
        const std::string tasa = Data->tasaIVA;
        Data->tasaIVA = tasaIva;
        f->iepsm->SetChecked(true);
        f->itemeiva->SetChecked(true);
        dialogs.AnswerMessage(ModalResult::Yes);
        dialogs.AnswerModal([](TForm& porcentaje) {
            porcentaje.Close();
            return ModalResult::Ok;
        });
        Agrega(f, "REFRESCO", cantidad, precio);
        Data->tasaIVA = tasa;
    }
    // The text of the waybill filed last.
    std::string Filed() {
        const std::string name =
            Sql("select serie || folio || '-' || uuid from " + Table("CFD_Reports") + " order by rowid desc");
        return ReadText(home.File("xmlexped/AAA010101AAA/" + name + ".xml"));
    }
    std::string Folios() { return Sql("select count(*) from " + Table("ctr_folios")); }
};

struct FigureCase {
    const char* name;
    std::function<void(TForm39*)> capture;
    std::string refusal; // empty: issued
    std::function<void(const std::string& filed)> filed;
};

} // namespace

TEST_F(WaybillFigures, LocalTaxesAndQuantitiesAddUpOrTheWaybillIsRefused) {
    const std::vector<FigureCase> cases = {
        {"ISSH counted once",
         [this](TForm39* f) {
             AgregaMarcado(f, f->issh, "HOSPEDAJE", "1", "100");
             f->Edit23->SetText("3");
         },
         "",
         [](const std::string& filed) {
             EXPECT_EQ(Attribute(filed, "<cfdi:Impuestos", "totalImpuestosTrasladados"), "32.00");
             EXPECT_EQ(Attribute(filed, "<implocal:TrasladosLocales", "Importe"), "3.00");
             EXPECT_EQ(Attribute(filed, "<cfdi:Comprobante", "total"), "235.00");
         }},
        // Exempt of IVA without a local tax: the IEPS rows and their total are written, so the
        // total that counts them adds up.
        {"exempt with an IEPS concept",
         [this](TForm39* f) {
             Unit39::ClearConcepts();
             AgregaExentoConIeps(f, "1", "100", "12");
             ASSERT_EQ(f->ComboBox10->Text(), "Excento de IVA");
             ASSERT_EQ(f->Label24->Caption(), "$  108.00");
         },
         "",
         [](const std::string& filed) {
             EXPECT_EQ(Attribute(filed, "<cfdi:Impuestos", "totalImpuestosTrasladados"), "8.00");
             EXPECT_EQ(Attribute(filed, "<cfdi:Traslado ", "impuesto"), "IEPS");
             EXPECT_EQ(Attribute(filed, "<cfdi:Traslado ", "tasa"), "8.00");
             EXPECT_EQ(Attribute(filed, "<cfdi:Traslado ", "importe"), "8.00");
             EXPECT_EQ(filed.find("impuesto=\"IVA\""), std::string::npos);
             EXPECT_EQ(Attribute(filed, "<cfdi:Comprobante", "total"), "108.00");
         }},
        {"negative RSF rate",
         [this](TForm39* f) {
             AgregaMarcado(f, f->isf, "FLETE MEXICO - PUEBLA", "1", "100");
             f->Edit23->SetText("-4");
         },
         "La tasa del impuesto local RSF no puede ser negativa: \"-4\".", nullptr},
        {"quantity of seven decimals", [](TForm39* f) { Agrega(f, "DIESEL", "1.1234567", "1234.5678"); }, "",
         [](const std::string& filed) {
             const size_t diesel = filed.find("descripcion=\"DIESEL\"");
             ASSERT_NE(diesel, std::string::npos);
             const std::string line = filed.substr(filed.rfind("<cfdi:Concepto ", diesel));
             EXPECT_EQ(Attribute(line, "<cfdi:Concepto", "cantidad"), "1.123457");
             EXPECT_EQ(Attribute(line, "<cfdi:Concepto", "importe"), "1386.98");
         }},
    };
    for (const FigureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folios = Folios();
        TForm39* f = Captured();
        c.capture(f);
        dialogs.ClearCalls();
        dialogs.AnswerMessage(ModalResult::Yes); // the issue question
        if (c.refusal.empty())
            dialogs.AnswerMessage(ModalResult::No); // no printed copy
        f->BitBtn2->Click();
        EXPECT_TRUE(dialogs.AllAnswered());
        if (!c.refusal.empty()) {
            ASSERT_GE(Textos().size(), 2u) << ::testing::PrintToString(Textos());
            EXPECT_EQ(Textos()[1].substr(0, c.refusal.size()), c.refusal) << Textos()[1];
            EXPECT_EQ(Folios(), folios);
            // The waybill stays on screen; the next case starts over.
            EXPECT_EQ(Unit39::ConceptCount, 3);
            Unit39::ClearConcepts();
            Unit39::ClearReceptor();
            continue;
        }
        ASSERT_EQ(Folios(), std::to_string(std::stoi(folios) + 1)) << ::testing::PrintToString(Textos());
        c.filed(Filed());
    }
}

// Concepts exempt of IVA that cause the IEPS, at the rate the "% IEPS" choice offers (two thirds of
// the company's IVA rate): the transferred total is the sum of the IEPS rows as the waybill writes
// them, at its decimals, so a half cent at six (8 % of 10.5625 is 0.845000) is stamped.
TEST_F(WaybillFigures, ExemptConceptsWithIepsAreStampedWithTheTransferredTotalOfTheirRows) {
    struct Concepto {
        std::string cantidad;
        std::string precio;
        std::string tasaIva; // the company's rate while it is added: the IEPS is two thirds of it
    };
    const struct {
        const char* name;
        bool seis;
        std::vector<Concepto> conceptos;
        std::vector<std::string> ieps; // the IEPS rows' amounts, in order
        std::string trasladados;
        std::string total;
    } cases[] = {
        {"six decimals, 8 % of 10.5625",
         true,
         {{"1", "10.5625", "12"}},
         {"0.845000"},
         "0.845000",
         "11.407500"},
        {"six decimals, two rates",
         true,
         {{"1", "21.85", "45"}, {"1", "10.5625", "12"}},
         {"6.555000", "0.845000"},
         "7.400000",
         "39.812500"},
        {"two decimals, two rates",
         false,
         {{"1", "21.85", "12"}, {"1", "10.00", "45"}},
         {"1.75", "3.00"},
         "4.75",
         "36.60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm39* f = Captured();
        Unit39::ClearConcepts();
        f->SixDecimals = c.seis;
        for (const Concepto& concepto : c.conceptos)
            AgregaExentoConIeps(f, concepto.cantidad, concepto.precio, concepto.tasaIva);
        ASSERT_EQ(f->ComboBox10->Text(), "Excento de IVA");
        const std::string folios = Folios();
        dialogs.ClearCalls();
        dialogs.AnswerMessage(ModalResult::Yes); // the issue question
        dialogs.AnswerMessage(ModalResult::No);  // no printed copy
        f->BitBtn2->Click();
        f->SixDecimals = false;
        ASSERT_EQ(Folios(), std::to_string(std::stoi(folios) + 1)) << ::testing::PrintToString(Textos());
        const std::string filed = Filed();
        std::vector<std::string> rows;
        TWrittenAmount sum;
        for (size_t at = filed.find("<cfdi:Traslado "); at != std::string::npos;
             at = filed.find("<cfdi:Traslado ", at + 1)) {
            const std::string row = filed.substr(at);
            EXPECT_EQ(Attribute(row, "<cfdi:Traslado ", "impuesto"), "IEPS");
            rows.push_back(Attribute(row, "<cfdi:Traslado ", "importe"));
            sum += TWrittenAmount::Parse(rows.back()).value_or(TWrittenAmount());
        }
        EXPECT_EQ(rows, c.ieps);
        EXPECT_EQ(Attribute(filed, "<cfdi:Impuestos", "totalImpuestosTrasladados"), c.trasladados);
        EXPECT_EQ(sum.Text(c.seis ? 6 : 2), c.trasladados);
        EXPECT_EQ(Attribute(filed, "<cfdi:Comprobante", "total"), c.total);
    }
}
