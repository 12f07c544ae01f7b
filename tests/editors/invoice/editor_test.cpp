// The invoice editor window headless: its creation from the company's settings, concept entry with
// its questions and limits, the grid's delete cells, the key sets of its boxes, the receptor and
// payment fields and the series list.

#include "EditorFixture.h"

#include "Format.h"

#include <gtest/gtest.h>

namespace {

const char* const kLimite = "Ha sobrepasado el tamaño de la factura, ya no puede agregar mas conceptos";

class EditorTest : public EditorFixture {};

} // namespace

// Each old rate in the company's VAT file is replaced by its current one: in the box, in Data, in
// both Unit8 rate texts and in the file itself. Closing the window and opening it again then
// starts with no rows and a zero total, though the earlier window held a concept.
TEST_F(EditorTest, OldVatRatesAreRewrittenAndASecondOpeningStartsEmpty) {
    home.MakeFolder("db");
    for (const auto& [antes, despues] : {std::pair{"15", "16"}, std::pair{"10", "11"}}) {
        // kClave names the company's files: the rate file is db/<kClave>IVA.ini, written afresh on
        // each pass so the second pass starts again from an old rate.
        EscribeIni(std::string("db/") + kClave + "IVA.ini", std::string("[IVA]\ntasa=") + antes + "\n");
        TForm8* f = Abre();
        EXPECT_EQ(f->Edit16->Text(), despues);
        EXPECT_EQ(Data->tasaIVA, despues);
        EXPECT_EQ(Unit8::IvaRateText, despues);
        EXPECT_EQ(Unit8::InitialIvaText, despues);
        // Reading the file back checks that the rewrite reached the disk, not only the values held
        // in memory.
        std::ifstream ini(home.File(std::string("db/") + kClave + "IVA.ini"));
        std::string contenido((std::istreambuf_iterator<char>(ini)), {});
        EXPECT_NE(contenido.find(std::string("tasa=") + despues), std::string::npos);
        Agrega(f, "SERVICIO", "1", "100");
        EXPECT_EQ(Unit8::RowCount, 1);
        f->Close();
        // Procesa runs the work Close leaves pending, so Form8 is checked only once the closing
        // has gone through.
        Procesa();
        EXPECT_EQ(Form8, nullptr);
    }
    // The previous pass left a row, yet a new window shows RowCount 0, a grid of a header row plus
    // one empty row, and an empty description cell.
    TForm8* f = Abre();
    EXPECT_EQ(Unit8::RowCount, 0);
    EXPECT_EQ(f->Label24->Caption(), "$  0.00");
    EXPECT_EQ(f->StringGrid1->RowCount(), 2);
    EXPECT_EQ(f->StringGrid1->Cells(2, 1), "");
}

// A donee needs both the authorisation number and its date in CONFIGADVANCE.ini. With the number
// alone the window opens as an ordinary issuer and builds no donee fragment.
TEST_F(EditorTest, DoneeNeedsAnAuthorisationDate) {
    home.MakeFolder("db");
    const std::string ini = std::string("db/") + kClave + "CONFIGADVANCE.ini";
    // The number holds a double quote, so the fragment must escape it as &quot;.
    EscribeIni(ini, "[DONAT]\ndonataria=1\nnautorizacion=12\"3\n");
    TForm8* f = Abre();
    EXPECT_FALSE(f->Donataria);
    EXPECT_EQ(f->ComboBox7->Items()[0], "Factura Normal");
    EXPECT_EQ(f->BuildDonatariasFragment(), "");
    f->Close();
    Procesa();

    // With the date added, the first document type becomes the donation, and the fragment carries
    // the escaped number and the date turned from 09/03/2015 into 2015-03-09.
    EscribeIni(ini, "[DONAT]\ndonataria=1\nnautorizacion=12\"3\nfautorizacion=09/03/2015\n");
    f = Abre();
    EXPECT_TRUE(f->Donataria);
    EXPECT_EQ(f->ComboBox7->Items()[0], "Donativo en especie");
    EXPECT_NE(
        f->BuildDonatariasFragment().find("noAutorizacion=\"12&quot;3\" fechaAutorizacion=\"2015-03-09\""),
        std::string::npos);
    // A donee adds a concept without quantity.
    Agrega(f, "DONATIVO", "0", "0");
    // For a donee the zero-quantity, zero-price concept is still added.
    EXPECT_EQ(Unit8::RowCount, 1);
}

// Two taxed concepts and one VAT-exempt concept under a 10 % discount: the discount takes its
// share from every row, and VAT is charged only on the discounted amounts of the taxed rows.
TEST_F(EditorTest, ThreeConceptsGiveTheTotalsOfTheirMarksAndDiscount) {
    TForm8* f = Abre();
    Agrega(f, "CONSULTORIA", "2", "500");
    // Clicking itemeiva before the second add marks that concept exempt, which shows as the
    // "ivae;" mark and the text appended to its description.
    f->itemeiva->Click();
    Agrega(f, "LIBRO", "1", "200");
    EXPECT_EQ(Unit8::ConceptTable.At(colMarcas, 2), "ivae;");
    EXPECT_EQ(Unit8::ConceptTable.At(colDescripcion, 2), "LIBRO exento de IVA");
    Agrega(f, "CURSO", "1", "300");
    // A discount of 10 % on every row, with its reason.
    dialogs.AnswerModal([](TForm&) {
        MotivoDescuentoFrm->Edit1->SetText("PRONTO PAGO");
        return ModalResult::Ok;
    });
    f->CheckBox8->SetChecked(true);
    EXPECT_EQ(f->Edit20->Text(), "PRONTO PAGO");
    EXPECT_TRUE(f->Edit21->Enabled());
    // The percentage box is enabled only once a reason has been given.
    f->Edit21->SetText("10.00");
    // Subtotal 1500, discount 150, VAT 16 % of (900 + 270) = 187.20.
    EXPECT_EQ(f->Label22->Caption(), "$  1,500.00");
    // Each row loses 10 %: 100 of CONSULTORIA's 1000, 20 of LIBRO's 200 and 30 of CURSO's 300, 150
    // in all.
    EXPECT_EQ(f->Label33->Caption(), "$  150.00");
    EXPECT_EQ(f->Label23->Caption(), "$  187.20");
    // Total is 1500 − 150 + 187.20 = 1537.20; LIBRO's 180 after discount enters without VAT.
    EXPECT_EQ(f->Label24->Caption(), "$  1,537.20");
    // The discounted row's description carries the percentage as written in the box.
    EXPECT_EQ(f->StringGrid1->Cells(2, 3), "CURSO Dscto. 10.00%");
    EXPECT_EQ(f->ComboBox10->ItemIndex(), 2);
    // Each of the three new descriptions added a catalogue row, and ConceptItems holds one entry
    // per concept.
    EXPECT_EQ(Conceptos(), 3);
    ASSERT_TRUE(Unit8::ConceptItems);
    EXPECT_EQ(Unit8::ConceptItems->Count(), 3);
}

TEST_F(EditorTest, QuantityAndPriceAreWrittenAsTheAmountIsComputed) {
    struct Caso {
        const char *cantidad, *precio;
        const char *cantidadEscrita, *precioEscrito, *importe;
    };
    // Up to the six decimals the CFDI keeps, as typed; beyond, rounded to six before the product.
    const Caso casos[] = {
        {"2", "50", "2", "50", "100.00"},
        {"0.1234567", "1223.09", "0.123457", "1223.09", "151.00"},
        {"1.123456", "1234.5678", "1.123456", "1234.5678", "1386.98"},
        {"3", "0.33333349", "3", "0.333333", "1.00"},
    };
    // Worked cases: 0.1234567 becomes 0.123457, and 0.123457 × 1223.09 = 150.999… gives 151.00. In
    // the last case, 3 × 0.333333 = 0.999999 gives 1.00.
    TForm8* f = Abre();
    int fila = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cantidad);
        Agrega(f, "PIEZA", c.cantidad, c.precio);
        // Rows accumulate in one window, so the n-th case is checked on row n.
        ASSERT_EQ(Unit8::RowCount, ++fila);
        EXPECT_EQ(Unit8::ConceptTable.At(colCantidad, fila), c.cantidadEscrita);
        EXPECT_EQ(Unit8::ConceptTable.At(colPrecio, fila), c.precioEscrito);
        EXPECT_EQ(Unit8::ConceptTable.At(colImporte, fila), c.importe);
    }
}

// Refusal at the limit: the first 999 rows are written straight into the table, then two adds
// reach the limit and pass it.
TEST_F(EditorTest, TheThousandAndFirstConceptIsRefusedBeforeTheCatalogue) {
    TForm8* f = Abre();
    for (int r = 1; r < TConceptTable::kMaxRows; ++r)
        Unit8::ConceptTable.At(colImporte, r) = "1.00";
    Unit8::RowCount = TConceptTable::kMaxRows - 1;
    Agrega(f, "ULTIMO", "1", "10");
    // kMaxRows − 1 rows plus ULTIMO make 1000, and the table takes that last one.
    EXPECT_EQ(Unit8::RowCount, 1000);
    EXPECT_EQ(Unit8::ConceptTable.At(colDescripcion, 1000), "ULTIMO");
    // Only ULTIMO went through the add button, so the catalogue holds one concept.
    EXPECT_EQ(Conceptos(), 1);
    Agrega(f, "SOBRANTE", "1", "10");
    EXPECT_EQ(Unit8::RowCount, 1000);
    // SOBRANTE is refused before its catalogue row is written, so the count stays at one.
    EXPECT_EQ(Conceptos(), 1);
    ASSERT_FALSE(dialogs.Messages().empty());
    EXPECT_EQ(dialogs.Messages().back().text, kLimite);
    EXPECT_EQ(dialogs.Messages().back().caption, "Quenthora - Conceptos CFD");
}

// Up to six different IEPS percentages are allowed. Each accepted rate is registered, a row of an
// already known rate is still accepted after six, and a seventh rate is refused.
TEST_F(EditorTest, TobaccoPercentagesAreRegisteredUpToSix) {
    TForm8* f = Abre();
    const char* tasas[] = {"10", "20", "30", "40", "50", "60"};
    for (const char* tasa : tasas) {
        // The mark and the rate are set again before every add.
        f->iepsm->Click();
        f->Edit9->SetText(tasa);
        Agrega(f, std::string("PURO ") + tasa, "1", "100");
    }
    EXPECT_EQ(Unit8::RowCount, 6);
    EXPECT_EQ(Unit8::ConceptTable.At(colMarcas, 1), "ieps;");
    // The IEPS amount of row 1 is 10 % of its 100.
    EXPECT_EQ(Unit8::ConceptTable.At(colImporteIEPS, 1), "10");
    // A sixth row of a known rate is accepted; a seventh rate is not.
    f->iepsm->Click();
    f->Edit9->SetText("30");
    Agrega(f, "PURO OTRO", "1", "100");
    EXPECT_EQ(Unit8::RowCount, 7);
    f->iepsm->Click();
    f->Edit9->SetText("70");
    Agrega(f, "PURO SETENTA", "1", "100");
    EXPECT_EQ(Unit8::RowCount, 7);
    EXPECT_EQ(dialogs.Messages().back().text, "Solo puede agregar 6 porcentajes distintos para el IEPS");
    // The refusal leaves the mark set, so the add below uses it without another click.
    EXPECT_TRUE(f->iepsm->Checked());
    // A row whose percentage passed but whose amount is 0 still counts.
    f->Edit9->SetText("40");
    Agrega(f, "PURO SIN PRECIO", "1", "0");
    // The zero-price concept adds no row. The IEPS total still sums only the seven added rows: 10
    // + 20 + 30 + 40 + 50 + 60 for the six rates plus 30 for the second row at 30 %, 240 in all.
    EXPECT_EQ(Unit8::RowCount, 7);
    EXPECT_EQ(Unit8::IepsRates.Uses(3), 2);
    EXPECT_DOUBLE_EQ(Unit8::IepsTotal, 10 + 20 + 30 + 40 + 50 + 60 + 30);
}

// Lodging tax refused and customs data accepted: the row is added without marks but with the
// customs office, the pedimento and its date. Both marks and the pending customs flag are cleared
// afterwards.
TEST_F(EditorTest, LodgingRefusedWithCustomsAcceptedAddsThePlainRowWithItsCustomsData) {
    TForm8* f = Abre();
    f->issh->Click();
    f->InfoAduana->Click();
    // Answers are queued in the order the editor asks: the lodging question first, then the
    // customs one.
    dialogs.AnswerMessage(ModalResult::No);
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerModal([](TForm& ventana) {
        auto& aduana = dynamic_cast<TInfoAduanera&>(ventana);
        aduana.Edit1->SetText("VERACRUZ");
        aduana.Edit2->SetText("123456");
        aduana.Close();
        return ModalResult::Ok;
    });
    Agrega(f, "MAQUINA", "1", "1000");
    ASSERT_EQ(Unit8::RowCount, 1);
    EXPECT_EQ(Unit8::ConceptTable.At(colMarcas, 1), "");
    EXPECT_EQ(Unit8::ConceptTable.At(colDescripcion, 1), "MAQUINA");
    EXPECT_EQ(Unit8::ConceptTable.At(colAduana, 1), "VERACRUZ");
    EXPECT_EQ(Unit8::ConceptTable.At(colPedimento, 1), "123456");
    // The callback types no pedimento date; the row holds one, written both as yyyy-mm-dd and as
    // dd/mm/yyyy.
    EXPECT_EQ(Unit8::ConceptTable.At(colFechaPedimento, 1), "2026-12-13");
    EXPECT_EQ(Unit8::ConceptTable.At(colFechaPedimentoDMA, 1), "13/12/2026");
    EXPECT_FALSE(f->PendingCustoms);
    EXPECT_FALSE(f->issh->Checked());
    EXPECT_FALSE(f->InfoAduana->Checked());
    // Every queued answer was used, so the editor asked both questions and opened the customs
    // window.
    EXPECT_TRUE(dialogs.AllAnswered());
}

// A freight concept keeps the & of its text, gets the retention note appended and sets the local
// tax box to RSF. A 4 % retention on 1000 shows as 40.00.
TEST_F(EditorTest, FreightRowKeepsItsTextAndShowsItsRetention) {
    TForm8* f = Abre();
    f->isf->Click();
    dialogs.AnswerMessage(ModalResult::Yes);
    Agrega(f, "FLETE A&B", "1", "1000");
    EXPECT_EQ(Unit8::ConceptTable.At(colDescripcion, 1),
              "FLETE A&B concepto susceptible a causar retención sobre fletes");
    EXPECT_EQ(f->ComboBox8->Text(), "RSF");
    EXPECT_TRUE(f->Edit23->Enabled());
    f->Edit23->SetText("4.00");
    EXPECT_EQ(f->Label39->Caption(), "$  40.00");
    // Deleting the last row through its delete cell zeroes the totals and the local tax choice.
    const TRect celda = f->StringGrid1->CellRect(0, 1);
    f->StringGrid1MouseUp(f->StringGrid1, TMouseButton::mbLeft, {}, celda.Left + 3, celda.Top + 3);
    EXPECT_EQ(Unit8::RowCount, 0);
    EXPECT_DOUBLE_EQ(Unit8::Total, 0);
    // With no rows left, the local tax box loses its choice and its rate box goes back to 0.
    EXPECT_EQ(f->ComboBox8->ItemIndex(), -1);
    EXPECT_EQ(f->Edit23->Text(), "0");
    EXPECT_EQ(f->Label24->Caption(), "$  0.00");
}

// With tickets always printed, the description box takes 13 characters and the tax marks append
// short suffixes: " H I" for lodging with withheld VAT, " *" for an exempt concept.
TEST_F(EditorTest, TicketPrintingShortensSuffixesAndTheDescriptionBox) {
    EscribeIni("printers.ini", "[Printer]\nalways=1\n");
    TForm8* f = Abre();
    EXPECT_EQ(f->Edit13->MaxLength(), 13);
    f->issh->Click();
    f->itemtiva->Click();
    dialogs.AnswerMessage(ModalResult::Yes);
    Agrega(f, "HOSPEDAJE", "1", "100");
    EXPECT_EQ(Unit8::ConceptTable.At(colDescripcion, 1), "HOSPEDAJE H I");
    EXPECT_EQ(Unit8::ConceptTable.At(colMarcas, 1), "issh;ivat;");
    f->itemeiva->Click();
    Agrega(f, "LIBRO", "1", "100");
    EXPECT_EQ(Unit8::ConceptTable.At(colDescripcion, 2), "LIBRO *");
}

// A fuel unit opens the IEPS calculator. The callback picks its second product, sets 10 litres and
// closes it; the window then fills the description and sets IepsDialogConcept.
TEST_F(EditorTest, FuelFromTheCalculatorGivesAnIepsRowWithTheUnitsFirstWord) {
    TForm8* f = Abre();
    dialogs.AnswerModal([](TForm&) {
        IEPSF->ComboBox1->SetItemIndex(1);
        IEPSF->ComboBox1Change(nullptr);
        IEPSF->JvEdit1->SetText("10");
        IEPSF->Close();
        return ModalResult::Ok;
    });
    f->ComboBox3->SetText("L (gs)");
    f->ComboBox3Change(f->ComboBox3);
    EXPECT_EQ(f->Edit13->Text(), "COMBUSTIBLE 32011 PEMEX MAGNA");
    EXPECT_TRUE(f->IepsDialogConcept);
    // Adding takes the unit's first word, L, and leaves an amount of 77.20 with the IEPS mark. The
    // flag is cleared once the row is in.
    f->BitBtn1->Click();
    ASSERT_EQ(Unit8::RowCount, 1);
    EXPECT_EQ(Unit8::ConceptTable.At(colUnidad, 1), "L");
    EXPECT_EQ(Unit8::ConceptTable.At(colImporte, 1), "77.20");
    EXPECT_EQ(Unit8::ConceptTable.At(colMarcas, 1), "ieps;");
    // The net amount of the fuel row comes from the price file: 10 litres at 7.36.
    EXPECT_NEAR(Unit8::IvaAmount, 73.6 * 0.16, 1e-9);
    EXPECT_FALSE(f->IepsDialogConcept);

    // A unit of one word gives an empty unit.
    f->ComboBox3->SetText("PZA");
    f->Edit13->SetText("OTRO");
    f->Edit12->SetText("1");
    f->Edit14->SetText("5");
    f->Edit15->SetText("5.00");
    // The flag is set by hand to take the calculator's path for a concept typed into the boxes.
    f->IepsDialogConcept = true;
    f->BitBtn1->Click();
    EXPECT_EQ(Unit8::ConceptTable.At(colUnidad, 2), "");
}

// Each box's key handler gets the key by reference. It leaves the key as it is, replaces it with
// its upper case, or sets it to 0 to drop it.
TEST_F(EditorTest, KeySetsOfTheBoxes) {
    TForm8* f = Abre();
    struct Caso {
        TEdit* caja;
        const char* texto;
        char32_t tecla;
        char32_t esperada;
    };
    // The quantity box takes one point and no minus; the price box takes a minus but no second
    // point; the rate box takes no letters. Description and name both upper-case ñ, but only the
    // description keeps # and only the name keeps the apostrophe. Edit5 drops ñ and upper-cases q,
    // and the discount reason keeps % and drops the point.
    const Caso casos[] = {
        {f->Edit12, "1", U'.', U'.'}, {f->Edit12, "1.5", U'.', 0}, {f->Edit12, "", U'-', 0},
        {f->Edit14, "", U'-', U'-'},  {f->Edit14, "2.", U'.', 0},  {f->Edit16, "", U'a', 0},
        {f->Edit13, "", U'ñ', U'Ñ'},  {f->Edit13, "", U'#', U'#'}, {f->Edit13, "", U'~', 0},
        {f->Edit1, "", U'ñ', U'Ñ'},   {f->Edit1, "", U'#', 0},     {f->Edit1, "", U'\'', U'\''},
        {f->Edit2, "", U'&', U'&'},   {f->Edit2, "", U' ', 0},     {f->Edit4, "", U'-', U'-'},
        {f->Edit4, "", U' ', 0},      {f->Edit5, "", U'ñ', 0},     {f->Edit5, "", U'q', U'Q'},
        {f->Edit20, "", U'%', U'%'},  {f->Edit20, "", U'.', 0},
    };
    for (const Caso& c : casos) {
        c.caja->SetText(c.texto);
        // A copy goes to the handler, so the case's own key remains for the failure message.
        char32_t tecla = c.tecla;
        c.caja->OnKeyPress(c.caja, tecla);
        EXPECT_EQ(tecla, c.esperada) << c.caja->Name() << " '" << c.texto << "' key " << unsigned(c.tecla);
    }
}

// Enter in the RFC box looks the client up: ten characters find nothing, while twelve in lower
// case are found and upper-cased. The lookup fills the name and the address shown in StaticText1.
TEST_F(EditorTest, RfcEnterLooksUpFromElevenCharacters) {
    Cliente("O'BRIEN SA", "OBR010101AB1");
    TForm8* f = Abre();
    // 13 is the carriage return the Enter key sends.
    char32_t enter = 13;
    f->Edit2->SetText("OBR010101A");
    f->Edit2KeyPress(f->Edit2, enter);
    EXPECT_EQ(f->Edit1->Text(), "");
    f->Edit2->SetText("obr010101ab1");
    f->Edit2KeyPress(f->Edit2, enter);
    EXPECT_EQ(f->Edit1->Text(), "O'BRIEN SA");
    EXPECT_EQ(f->Edit2->Text(), "OBR010101AB1");
    EXPECT_EQ(f->StaticText1->Caption(), "CENTRO 10  CENTRO  72000\r\nCENTRO CENTRO MEXICO");
    // The Enter lookup leaves the e-mail empty; the pick from the name list at the end fills it.
    EXPECT_EQ(f->Receptor.mail, "");
    // An unknown RFC asks whether to register it.
    dialogs.AnswerMessage(ModalResult::No);
    f->Edit2->SetText("XYZ010101AB1");
    f->Edit2KeyPress(f->Edit2, enter);
    EXPECT_EQ(dialogs.Messages().back().text, "Cliente Inexistente ¿Desea agregarlo ahora?");
    EXPECT_EQ(dialogs.Messages().back().caption, "Clientes");

    // A name with an apostrophe is looked up as typed.
    f->Edit1->SetText("O'B");
    // F1 on key-up in the name box opens the matching list, and the name with an apostrophe is
    // matched as typed.
    uint16_t f1 = VK_F1;
    f->Edit1KeyUp(f->Edit1, f1, {});
    ASSERT_TRUE(f->ListBox1->Visible());
    EXPECT_EQ(f->ListBox1->Items()[0], "O'BRIEN SA");
    f->ListBox1DblClick(f->ListBox1);
    EXPECT_EQ(f->Edit2->Text(), "OBR010101AB1");
    EXPECT_EQ(f->Receptor.mail, "a@b.mx");
}

// Three series are set up, and the series box offers only one at a time; choosing the second
// document type switches it to the NC series.
TEST_F(EditorTest, PaymentMethodsAndCreditNoteSeries) {
    Serie("MATRIZ", "A", 7, 1);
    Serie("MATRIZ", "NC", 3, 2);
    Serie("NORTE", "B", 1, 2);
    TForm8* f = Abre();
    // NORTE's B and the NC series are left out for the first document type.
    ASSERT_EQ(f->ComboBox9->Items().Count(), 1);
    EXPECT_EQ(f->ComboBox9->Text(), "A->7");
    f->ComboBox7->SetItemIndex(1);
    f->ComboBox7Change(f->ComboBox7);
    ASSERT_EQ(f->ComboBox9->Items().Count(), 1);
    EXPECT_EQ(f->ComboBox9->Text(), "NC->3");
    // ClearReceptor puts back the first type's series.
    Unit8::ClearReceptor();
    EXPECT_EQ(f->ComboBox9->Text(), "A->7");
    EXPECT_EQ(f->ComboBox10->ItemIndex(), 2);

    // Four adds of three methods, one of them repeated and one unknown, leave three entries but
    // only two codes, and the codes follow the list's order.
    for (const char* metodo : {"Efectivo", "Efectivo", "TRUEQUE", "Tarjeta de Débito"}) {
        f->ComboBox5->SetText(metodo);
        f->SpeedButton2Click(nullptr);
    }
    EXPECT_EQ(f->ListBox5->Items().Count(), 3);
    EXPECT_EQ(f->PaymentMethodCodes(), "01,28");
    // SpeedButton4 is clicked twice on the third entry, which ends up first; the codes swap with
    // it.
    f->ListBox5->SetItemIndex(2);
    f->SpeedButton4Click(nullptr);
    f->SpeedButton4Click(nullptr);
    EXPECT_EQ(f->ListBox5->Items()[0], "Tarjeta de Débito");
    EXPECT_EQ(f->PaymentMethodCodes(), "28,01");
}

// The foreign sale takes the generic foreign RFC and locks the RFC box even when the client window
// is cancelled. The name stays empty, and the inside number and locality become N/A.
TEST_F(EditorTest, ForeignSaleWithTheClientWindowCancelled) {
    TForm8* f = Abre();
    dialogs.AnswerModal([](TForm&) { return ModalResult::Cancel; });
    f->RadioButton5->SetChecked(true);
    EXPECT_EQ(f->Edit2->Text(), "XEXX010101000");
    EXPECT_FALSE(f->Edit2->Enabled());
    EXPECT_EQ(f->Edit1->Text(), "");
    EXPECT_EQ(f->Receptor.noi, "N/A");
    EXPECT_EQ(f->Receptor.loc, "N/A");
    EXPECT_NE(f->ClientWindow, nullptr);
}

// Retained VAT needs a valid receptor RFC: with none, the box is unchecked again after the
// message. Once the RFCs are set, the rate window offers 10.666667, two thirds of 16, and the
// second choice retains 160.00 of 1000.
TEST_F(EditorTest, RetainedVatAsksForTheRateOfACompanyWithAPersonsRfc) {
    TForm8* f = Abre();
    f->CheckBox2->SetChecked(true);
    EXPECT_EQ(dialogs.Messages().back().text, "RFC Receptor No Valido");
    EXPECT_FALSE(f->CheckBox2->Checked());
    Data->claveEmpresa = "AAAA010101AAA";
    f->Edit2->SetText("BBB010101BB1");
    Agrega(f, "HONORARIOS", "1", "1000");
    dialogs.AnswerModal([](TForm& ventana) {
        auto& iva = dynamic_cast<TIvaComponent&>(ventana);
        EXPECT_EQ(iva.RadioButton1->Caption(), "10.666667");
        iva.RadioButton2->SetChecked(true);
        iva.Close();
        return ModalResult::Ok;
    });
    f->CheckBox2->SetChecked(true);
    EXPECT_EQ(f->Label38->Caption(), "$  160.00");
    // Total is 1000 + 160 VAT − 160 retained = 1000.00.
    EXPECT_EQ(f->Label24->Caption(), "$  1,000.00");
}
