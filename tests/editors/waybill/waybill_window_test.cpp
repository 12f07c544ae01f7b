// The waybill window headless: its creation with the company's settings under a fixed clock, the
// transport-details dialog in its five modes, the concept entry through the window, the look-ups
// on a real table file, the field rules and the clearing routines.

#include "ScreenShot.h"
#include "WaybillFixture.h"

#include "Parcialidades.h"
#include "Program.h"
#include "Unit1.h"
#include "WindowsToCome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// Fixture for the waybill window's tests, adding a reader of the company's VAT settings file on
// top of the shared waybill fixture.
class Ventana : public WaybillFixture {
protected:
    // Returns the whole file as one string; if the file cannot be opened, the stream yields
    // nothing and the result is empty.
    std::string IvaIni() {
        std::ifstream in(home.File(std::string("db/") + kClave + "IVA.ini"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace

TEST_F(Ventana, CreationReadsTheVatRateAndTheBranchSeries) {
    // No IVA.ini: 16 after 2010.
    Serie("MATRIZ", "CP", 7, 3);
    // A second series on the same branch. The check below expects only the CP series in the combo
    // box, so it is not listed.
    Serie("MATRIZ", "A", 1, 1);
    TForm39* f = AbreCarta();
    EXPECT_EQ(f->Caption(), "Carta Porte");
    EXPECT_EQ(f->ClientWidth(), 763);
    EXPECT_EQ(f->ClientHeight(), 794);
    EXPECT_EQ(f->Edit16->Text(), "16");
    EXPECT_EQ(Unit39::IvaRateText, "16");
    EXPECT_EQ(Unit39::TipoIva, "16");
    EXPECT_EQ(f->ComboBox4->Text(), "MATRIZ");
    ASSERT_EQ(f->ComboBox9->Items().Count(), 1);
    // The series text is the series name and its next folio joined by "->", here CP and 7.
    EXPECT_EQ(f->ComboBox9->Text(), "CP->7");
    EXPECT_EQ(f->ComboBox10->ItemIndex(), 2);
    EXPECT_EQ(f->ComboBox5->Text(), "Efectivo");
    EXPECT_EQ(f->ComboBox7->Text(), "Factura Normal");
    EXPECT_FALSE(f->iepsm->Visible());
    EXPECT_FALSE(f->Label9->Visible());
    EXPECT_EQ(f->StringGrid1->Cells(2, 0), "Descripcion");
    // The test clears the global itself after Free, so the next AbreCarta opens a new window
    // rather than finding the freed one.
    f->Free();
    Form39 = nullptr;

    // An IVA.ini of "15" is rewritten as "16".
    EscribeIni(std::string("db/") + kClave + "IVA.ini", "[IVA]\ntasa=15\n");
    f = AbreCarta();
    EXPECT_EQ(f->Edit16->Text(), "16");
    // The file now holds 16, so the creation both read and rewrote it.
    EXPECT_NE(IvaIni().find("16"), std::string::npos);
}

TEST_F(Ventana, TransportDialogModesAsATable) {
    // One row of the expected layout: the mode, the caption, the dialog's size, the first label,
    // which boxes are visible, and Edit1's width.
    struct Modo {
        int modo;
        const char* titulo;
        int ancho, alto;
        const char* etiqueta1;
        bool edit1, label2, edit2, fecha;
        int anchoEdit1;
    };
    const Modo modos[] = {
        {1, "Detalles del Transporte - Origen y Destino", 450, 146, "Origen", true, true, true, false, 393},
        {2, "Detalles del Transporte - Chofer", 450, 95, "Nombre del Chofer", true, false, true, false, 393},
        {3, "Detalles del Transporte - Matricula del Vehículo", 553, 95, "Matriculas separadas por comas",
         true, false, false, false, 496},
        {4, "Detalles del Transporte - Mercancia Transportada", 450, 146, "Mercancia", true, true, true,
         false, 393},
        {5, "Detalles del Transporte - Fecha del Transporte", 450, 95, "Fecha", false, false, false, true,
         393},
    };
    // Each mode starts from a newly made dialog, so no state from the previous mode can leak into
    // the checks.
    for (const Modo& m : modos) {
        SCOPED_TRACE(m.modo);
        FreeAndNil(DetallesTransporteFRM40);
        DetallesTransporteFRM40 = new TDetallesTransporteFRM40(app.get());
        TDetallesTransporteFRM40* d = DetallesTransporteFRM40;
        d->SetMode(m.modo);
        // A second call never adds a second suffix.
        d->SetMode(m.modo);
        EXPECT_EQ(d->Caption(), m.titulo);
        EXPECT_EQ(d->Width(), m.ancho);
        EXPECT_EQ(d->Height(), m.alto);
        EXPECT_EQ(d->Label1->Caption(), m.etiqueta1);
        EXPECT_EQ(d->Edit1->Visible(), m.edit1);
        EXPECT_EQ(d->Label2->Visible(), m.label2);
        EXPECT_EQ(d->Edit2->Visible(), m.edit2);
        EXPECT_EQ(d->DateTimePicker1->Visible(), m.fecha);
        // Edit1's width is checked only where the box is shown; mode 5 hides it in favour of the
        // date picker.
        if (m.edit1) {
            EXPECT_EQ(d->Edit1->Width(), m.anchoEdit1);
        }
        // The mode is also kept in a unit-level variable, which must follow every SetMode.
        EXPECT_EQ(Unit40::CurrentMode, m.modo);
    }
    FreeAndNil(DetallesTransporteFRM40);
}

TEST_F(Ventana, TransportDetailsAreStoredShownAgainAndClearedWithTheWindow) {
    TForm39* f = AbreCarta();
    Detalles(f->BitBtn4, "puebla", "");
    EXPECT_EQ(Unit39::rDetallesTransporte.origen, "PUEBLA");
    EXPECT_EQ(Unit39::rDetallesTransporte.destino, "");
    // Origin and destination are joined with ", " even when the destination is empty, leaving the
    // trailing separator.
    EXPECT_EQ(Unit39::rDetallesTransporte.origenDestino, "PUEBLA, ");
    Detalles(f->BitBtn5, "juan pérez & hijos");
    EXPECT_EQ(Unit39::rDetallesTransporte.chofer, "JUAN PÉREZ & HIJOS");
    Detalles(f->BitBtn7, "cajas", "300 kg");
    // The two boxes are uppercased and joined with ", ", so "cajas" and "300 kg" give "CAJAS, 300
    // KG".
    EXPECT_EQ(Unit39::rDetallesTransporte.mercanciaPeso, "CAJAS, 300 KG");

    // Reopened in mode 1 the dialog shows the stored values, with a plain caption.
    std::string mostrado, titulo;
    // The modal answer fires OnActivate itself before reading the box, then closes with Ok; the
    // values read are those present after activation.
    dialogs.AnswerModal([&](TForm& ventana) {
        ventana.OnActivate(&ventana);
        auto& d = dynamic_cast<TDetallesTransporteFRM40&>(ventana);
        mostrado = d.Edit1->Text();
        titulo = d.Caption();
        d.Close();
        return ModalResult::Ok;
    });
    f->BitBtn4->Click();
    EXPECT_EQ(mostrado, "PUEBLA");
    EXPECT_EQ(titulo, "Detalles del Transporte - Origen y Destino");

    // Mode 5: today first, then the stored date.
    TDateTime hoy = 0, despues = 0;
    dialogs.AnswerModal([&](TForm& ventana) {
        ventana.OnActivate(&ventana);
        auto& d = dynamic_cast<TDetallesTransporteFRM40&>(ventana);
        hoy = d.DateTimePicker1->Date();
        d.DateTimePicker1->SetDate(EncodeDate(2026, 12, 1));
        d.Close();
        return ModalResult::Ok;
    });
    f->BitBtn8->Click();
    // The picker opens on the fixture's fixed day, 13 December 2026, when no date is stored yet.
    EXPECT_EQ(hoy, EncodeDate(2026, 12, 13));
    // The stored date is day/month/year with no leading zeros: 1 December 2026 gives "1/12/2026".
    EXPECT_EQ(Unit39::rDetallesTransporte.fecha, "1/12/2026");
    dialogs.AnswerModal([&](TForm& ventana) {
        ventana.OnActivate(&ventana);
        despues = dynamic_cast<TDetallesTransporteFRM40&>(ventana).DateTimePicker1->Date();
        ventana.Close();
        return ModalResult::Ok;
    });
    f->BitBtn8->Click();
    EXPECT_EQ(despues, EncodeDate(2026, 12, 1));

    // Closing the window empties the details and the last dialog's boxes.
    DetallesTransporteFRM40->Edit1->SetText("X");
    f->Close();
    VclTesting::ProcessEvents();
    EXPECT_EQ(Form39, nullptr);
    EXPECT_TRUE(Unit39::rDetallesTransporte.chofer.empty());
    EXPECT_TRUE(Unit39::rDetallesTransporte.fecha.empty());
    // The dialog object still exists after the window is gone; only its boxes are emptied.
    EXPECT_EQ(DetallesTransporteFRM40->Edit1->Text(), "");
}

TEST_F(Ventana, TransportDialogKeys) {
    auto* d = new TDetallesTransporteFRM40(app.get());
    d->SetMode(1);
    EXPECT_TRUE(VclTesting::Activate(d));
    // Edit1 uppercases, turns "é" into plain "E" and keeps "ñ" as "Ñ"; Edit2 below keeps "É".
    VclTesting::Type(d->Edit1, "león-1,ñ");
    EXPECT_EQ(d->Edit1->Text(), "LEON-1,Ñ");
    d->Edit2->SetFocus();
    VclTesting::Type(d->Edit2, "léon; #2");
    EXPECT_EQ(d->Edit2->Text(), "LÉON; #2");
    d->Free();
}

TEST_F(Ventana, ConceptsByHandTotalsAndDeletion) {
    TForm39* f = AbreCarta();
    Agrega(f, "FLETE", "2", "50");
    Agrega(f, "MANIOBRAS", "1", "100");
    EXPECT_EQ(Unit39::ConceptCount, 2);
    // Subtotal 2×50 + 1×100 = 200; VAT is 16% of 200 = 32; total 232. Amounts are shown as "$"
    // plus two spaces.
    EXPECT_EQ(f->Label22->Caption(), "$  200.00");
    EXPECT_EQ(f->Label23->Caption(), "$  32.00");
    EXPECT_EQ(f->Label24->Caption(), "$  232.00");
    EXPECT_EQ(f->StringGrid1->RowCount(), 3);
    EXPECT_EQ(f->StringGrid1->Cells(2, 1), "FLETE");
    // After each addition, the concept box is emptied and the quantity box reset to "0.00".
    EXPECT_EQ(f->Edit13->Text(), "");
    EXPECT_EQ(f->Edit12->Text(), "0.00");
    // An exempt row asked by hand: the ISSH question answered No stops it.
    f->issh->Click();
    dialogs.AnswerMessage(ModalResult::No);
    Agrega(f, "HOSPEDAJE", "1", "10");
    EXPECT_EQ(Unit39::ConceptCount, 2);
    EXPECT_FALSE(f->issh->Checked());
    ASSERT_FALSE(dialogs.Messages().empty());
    EXPECT_EQ(dialogs.Messages().back().text, "Este concepto generara impuesto ISSH, ¿Desea agregarlo?");
    EXPECT_EQ(dialogs.Messages().back().caption,
              std::string(ProductName) + " - Impuesto Sobre Servicio de Hospedaje");

    // A click on the mark column deletes the row.
    const TRect celda = f->StringGrid1->CellRect(0, 1);
    // A click 3 pixels inside cell (0,1), the first data row, deletes FLETE.
    f->StringGrid1MouseUp(f->StringGrid1, TMouseButton::mbLeft, {}, celda.Left + 3, celda.Top + 3);
    EXPECT_EQ(Unit39::ConceptCount, 1);
    EXPECT_EQ(Unit39::ConceptTable.At(colDescripcion, 1), "MANIOBRAS");
    // Only MANIOBRAS is left: 100 + 16% VAT = 116.
    EXPECT_EQ(f->Label24->Caption(), "$  116.00");
    // The same cell now holds MANIOBRAS, which moved up to the first data row, so a second click
    // empties the table.
    f->StringGrid1MouseUp(f->StringGrid1, TMouseButton::mbLeft, {}, celda.Left + 3, celda.Top + 3);
    EXPECT_EQ(Unit39::ConceptCount, 0);
    EXPECT_DOUBLE_EQ(Unit39::Total, 0);
    // With no concepts left, the combo box returns to no selection.
    EXPECT_EQ(f->ComboBox8->ItemIndex(), -1);
    EXPECT_EQ(f->Label24->Caption(), "$  0.00");
}

TEST_F(Ventana, AllExemptConceptsSelectExemptAndBack) {
    TForm39* f = AbreCarta();
    // The next concept is added as VAT-exempt.
    f->itemeiva->Click();
    Agrega(f, "LIBROS", "1", "100");
    // While every concept is exempt, the VAT type switches to exempt and the rate box shows 0,
    // disabled.
    EXPECT_EQ(f->ComboBox10->Text(), "Excento de IVA");
    EXPECT_EQ(f->Edit16->Text(), "0");
    EXPECT_FALSE(f->Edit16->Enabled());
    Agrega(f, "FLETE", "1", "100");
    EXPECT_EQ(f->ComboBox10->Text(), "IVA Normal");
    EXPECT_EQ(f->Edit16->Text(), "16");
    EXPECT_TRUE(f->Edit16->Enabled());
    // Adding one taxed row restores normal VAT. It applies only to FLETE: 16% of 100 = 16.00, the
    // exempt LIBROS adds nothing.
    EXPECT_EQ(f->Label23->Caption(), "$  16.00");
}

TEST_F(Ventana, LookUpsBindTheTypedText) {
    Cliente("O'HARA Y ASOCIADOS", "OHA010101AB1");
    Cliente("100% FLETES", "CIE010101AB1");
    Cliente("A_B TRANSPORTES", "ABT010101AB1");
    Cliente("AXB TRANSPORTES", "AXB010101AB1");
    TForm39* f = AbreCarta();
    struct Caso {
        const char* tecleado;
        std::vector<std::string> esperados;
    };
    // The name look-up on F1 uses LIKE. "A_B" also finds "AXB TRANSPORTES" because "_" matches any
    // one character.
    for (const Caso& c : std::vector<Caso>{{"O'H", {"O'HARA Y ASOCIADOS"}},
                                           {"100%", {"100% FLETES"}},
                                           {"A_B", {"A_B TRANSPORTES", "AXB TRANSPORTES"}}}) {
        SCOPED_TRACE(c.tecleado);
        f->Edit1->SetText(c.tecleado);
        Suelta(f->Edit1, VK_F1);
        std::vector<std::string> vistos;
        for (int i = 0; i < f->ListBox1->Items().Count(); ++i)
            vistos.push_back(f->ListBox1->Items()[i]);
        EXPECT_EQ(vistos, c.esperados);
    }
    // The typed text is a bound value: "%" and "_" keep the meaning LIKE gives them, and a quote
    // that would close the SQL text finds nothing.
    f->Edit1->SetText("1%F");
    Suelta(f->Edit1, VK_F1);
    EXPECT_EQ(f->ListBox1->Items().Count(), 1);
    // Typed as a value, the quote text finds no client instead of widening the query.
    f->Edit1->SetText("' OR ''='");
    Suelta(f->Edit1, VK_F1);
    EXPECT_EQ(f->ListBox1->Items().Count(), 0);
    // The RFC look-up, then the choice fills the receptor with its mail.
    f->Edit2->SetText("oha");
    // F5 runs the RFC look-up; the lowercase "oha" still finds the client.
    Suelta(f->Edit2, VK_F5);
    ASSERT_EQ(f->ListBox2->Items().Count(), 1);
    f->ListBox2DblClick(f->ListBox2);
    EXPECT_EQ(f->Edit1->Text(), "O'HARA Y ASOCIADOS");
    EXPECT_EQ(f->Receptor.mail, "a@b.mx");
    // The address label is built from the client's record: street and number, then neighbourhood
    // and postal code, then a CRLF and the rest.
    EXPECT_EQ(f->StaticText1->Caption(), "CENTRO 10  CENTRO  72000\r\nCENTRO CENTRO MEXICO");
    // Concepts with "'" in the catalogue.
    TTable t(session, "dbconcept");
    t.Open();
    t.Append();
    t.FieldByName("conceptos").SetAsString("D'ARCY FLETE");
    t.FieldByName("precio").SetAsString("12.5");
    t.Post();
    f->Edit13->SetText("D'A");
    Suelta(f->Edit13, VK_F10);
    ASSERT_EQ(f->ListBox3->Items().Count(), 1);
    f->ListBox3DblClick(f->ListBox3);
    EXPECT_EQ(f->Edit13->Text(), "D'ARCY FLETE");
    // The price is shown as stored, "12.5", without the two-decimal formatting other boxes apply.
    EXPECT_EQ(f->Edit14->Text(), "12.5");
}

TEST_F(Ventana, EnterLooksUpACompleteRfcThroughTheGate) {
    Cliente("CLIENTE", "CLI010101AB1");
    TForm39* f = AbreCarta();
    f->Receptor.mail = "previo@x.mx";
    // A 10-character RFC triggers no look-up; the name stays empty.
    EXPECT_FALSE(Enter(f, "CLI0101010"));
    EXPECT_EQ(f->Edit1->Text(), "");
    EXPECT_FALSE(Enter(f, "CLI010101AB1"));
    EXPECT_EQ(f->Edit1->Text(), "CLIENTE");
    // A found RFC fills the name but leaves the mail set beforehand untouched.
    EXPECT_EQ(f->Receptor.mail, "previo@x.mx");
    // An unknown RFC: asked; with users and no clients right the gate asks for the key.
    Usuario(false);
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerInput(std::string("mala"));
    EXPECT_FALSE(Enter(f, "NUE0101019Z9"));
    ASSERT_GE(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Cliente Inexistente ¿Desea agregarlo ahora?");
    EXPECT_EQ(f->ClientWindow, nullptr);
}

TEST_F(Ventana, PaymentFormLeftAsTyped) {
    TForm39* f = AbreCarta();
    struct Caso {
        const char* texto;
        const char* queda;
        bool aviso;
    };
    // Each case gives the typed text, what is left after leaving the box, and whether a warning is
    // shown.
    for (const Caso& c :
         {Caso{"", "PAGO EN UNA SOLA EXHIBICION", false}, Caso{"PAGO 1  DE   3", "PAGO 1 DE 3", false},
          Caso{"PAGO UNO DE 3", "PAGO EN UNA SOLA EXHIBICION", true},
          Caso{"CONTADO CONTRA ENTREGA", "CONTADO CONTRA ENTREGA", false}}) {
        SCOPED_TRACE(c.texto);
        const size_t antes = dialogs.Messages().size();
        // Entering the box empties it, so each case types into a blank box.
        f->ComboBox6->OnEnter(f->ComboBox6);
        EXPECT_EQ(f->ComboBox6->Text(), "");
        f->ComboBox6->SetText(c.texto);
        f->ComboBox6Exit(f->ComboBox6);
        EXPECT_EQ(f->ComboBox6->Text(), c.queda);
        // Only "PAGO UNO DE 3" warns: "UNO" is not a number, so the text falls back to the
        // single-payment default.
        EXPECT_EQ(dialogs.Messages().size() - antes, c.aviso ? 1u : 0u);
    }
    EXPECT_EQ(dialogs.Messages().back().text, "Favor de colocar PAGO X DE X,");
}

TEST_F(Ventana, RetainedVatBoxByCompanyAndReceptorRfc) {
    TForm39* f = AbreCarta();
    // Empty RFC: the message, unticked.
    f->CheckBox2->SetChecked(true);
    EXPECT_FALSE(f->CheckBox2->Checked());
    EXPECT_EQ(dialogs.Messages().back().text, "RFC Receptor No Valido");
    // A 12-character company key: no dialog.
    f->Edit2->SetText("MOR010101AB1");
    Agrega(f, "FLETE", "1", "100");
    f->CheckBox2->SetChecked(true);
    // With a 12-character company key, no question is asked: the retention is two thirds of the
    // 16.00 VAT on 100, 10.666…, rounded to 10.67.
    EXPECT_DOUBLE_EQ(Unit39::RetainedIva, 10.67);
    f->CheckBox2->SetChecked(false);
    // A 13-character company key and a 12-character receptor: the dialog, answered 100.
    Data->claveEmpresa = "AAAA010101AAA";
    dialogs.AnswerModal([](TForm& ventana) {
        dynamic_cast<TIvaComponent&>(ventana).RadioButton2->SetChecked(true);
        ventana.Close();
        return ModalResult::Ok;
    });
    f->CheckBox2->SetChecked(true);
    EXPECT_DOUBLE_EQ(f->TaxRates.Value, 100);
    EXPECT_DOUBLE_EQ(Unit39::RetainedIva, Unit39::Iva);
    // Restores the fixture's key for the rest of the case.
    Data->claveEmpresa = kClave;
}

TEST_F(Ventana, ClearingAfterAnswerYes) {
    Serie("MATRIZ", "CP", 7, 3);
    TForm39* f = AbreCarta();
    f->Edit2->SetText("MOR010101AB1");
    f->Edit20->SetText("PRONTO PAGO");
    f->CheckBox3->SetChecked(true);
    f->chk1->SetChecked(true);
    f->ComboBox1->SetItemIndex(1);
    Agrega(f, "FLETE", "1", "100");
    // The clearing button asks first; the Yes answer lets it run.
    dialogs.AnswerMessage(ModalResult::Yes);
    f->BitBtn3->Click();
    EXPECT_EQ(f->Edit2->Text(), "");
    EXPECT_EQ(f->Edit20->Text(), "N/A");
    EXPECT_FALSE(f->CheckBox3->Checked());
    EXPECT_EQ(Unit39::ConceptCount, 0);
    EXPECT_EQ(f->Label24->Caption(), "$  0.00");
    // After clearing, the quantity box reads "0.0", not the "0.00" left after adding a concept.
    EXPECT_EQ(f->Edit12->Text(), "0.0");
    EXPECT_FALSE(f->chk1->Checked());
    EXPECT_EQ(f->ComboBox1->ItemIndex(), 0);
    EXPECT_EQ(f->Receptor.noi, "N/A");
    // The branch's series is kept by the clearing, still showing the next folio.
    EXPECT_EQ(f->ComboBox9->Text(), "CP->7");
}

TEST_F(Ventana, MainWindowRestoresTheOneEditor) {
    // Opens the waybill window when none exists.
    VentanaPorVenir::RestauraOAbreForm39();
    TForm39* primera = Form39;
    ASSERT_NE(primera, nullptr);
    EXPECT_TRUE(VentanaPorVenir::ExisteEditor());
    primera->SetWindowState(TWindowState::wsMinimized);
    // A second call finds the same minimized window and restores it instead of opening another.
    VentanaPorVenir::RestauraOAbreForm39();
    EXPECT_EQ(Form39, primera);
    EXPECT_EQ(Form39->WindowState(), TWindowState::wsNormal);
    Form39->Close();
    VclTesting::ProcessEvents();
    EXPECT_EQ(Form39, nullptr);
    EXPECT_FALSE(VentanaPorVenir::ExisteEditor());
}

// As a user sees it: the hidden "Crear Carta Porte" of the main window, the five transport
// details, three concepts with their totals, a draft saved and opened again.
TEST_F(Ventana, AWaybillAsTheUserCapturesIt) {
    Serie("MATRIZ", "CP", 7, 3);
    Cliente("FLETES DEL GOLFO", "FGOL800101AB1");
    // Action41 of the main window is the menu entry that opens the waybill window.
    Form1 = new TForm1(app.get());
    Form1->Show();
    Form1->Action41->Execute();
    TForm39* f = Form39;
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(VclTesting::Activate(f));
    f->Edit2->SetText("FGOL800101AB1");
    char32_t enter = U'\r';
    // Enter on the RFC box looks up the 13-character RFC and fills the client's name.
    f->Edit2->OnKeyPress(f->Edit2, enter);
    EXPECT_EQ(f->Edit1->Text(), "FLETES DEL GOLFO");

    // The dialog as the user sees it, then the five details as typed.
    FreeAndNil(DetallesTransporteFRM40);
    DetallesTransporteFRM40 = new TDetallesTransporteFRM40(app.get());
    DetallesTransporteFRM40->SetMode(1);
    DetallesTransporteFRM40->Show();
    DetallesTransporteFRM40->Edit1->SetText("PUEBLA, PUE.");
    DetallesTransporteFRM40->Edit2->SetText("VERACRUZ, VER.");
    Foto("01-detalles-origen-destino");
    DetallesTransporteFRM40->Close();
    Detalles(f->BitBtn4, "puebla", "veracruz");
    Detalles(f->BitBtn5, "juan perez & hijos");
    Detalles(f->BitBtn6, "abc-123,xyz-789");
    Detalles(f->BitBtn7, "cajas de azulejo", "1200 kg");
    dialogs.AnswerModal([](TForm& ventana) {
        ventana.OnActivate(&ventana);
        dynamic_cast<TDetallesTransporteFRM40&>(ventana).DateTimePicker1->SetDate(EncodeDate(2026, 12, 14));
        ventana.Close();
        return ModalResult::Ok;
    });
    f->BitBtn8->Click();
    const TDetallesTransporte& d = Unit39::rDetallesTransporte;
    EXPECT_EQ(d.origenDestino, "PUEBLA, VERACRUZ");
    EXPECT_EQ(d.chofer, "JUAN PEREZ & HIJOS");
    EXPECT_EQ(d.matriculas, "ABC-123,XYZ-789");
    EXPECT_EQ(d.mercanciaPeso, "CAJAS DE AZULEJO, 1200 KG");
    EXPECT_EQ(d.fecha, "14/12/2026");

    f->ComboBox3->SetItemIndex(20);
    Agrega(f, "FLETE PUEBLA - VERACRUZ", "1", "8500");
    // Marks the next concept; the question it raises is answered Yes so MANIOBRAS is added.
    f->isf->Click();
    dialogs.AnswerMessage(ModalResult::Yes);
    Agrega(f, "MANIOBRAS DE CARGA", "2", "750.50");
    // SEGURO DE MERCANCIA is added as VAT-exempt.
    f->itemeiva->Click();
    Agrega(f, "SEGURO DE MERCANCIA", "1", "1200");
    f->ComboBox8->SetItemIndex(1);
    f->Edit23->SetText("4");
    f->NumericFieldExit(f->Edit23);
    EXPECT_EQ(Unit39::ConceptCount, 3);
    // Subtotal 8500 + 2×750.50 + 1200 = 11201. VAT is 16% of the taxed 8500 + 1501 = 1600.16.
    EXPECT_EQ(f->Label22->Caption(), "$  11,201.00");
    EXPECT_EQ(f->Label23->Caption(), "$  1,600.16");
    // 60.04 is 4% of MANIOBRAS's 1501. The total 12,741.12 is 11,201 + 1,600.16 − 60.04.
    EXPECT_EQ(f->Label39->Caption(), "$  60.04");
    EXPECT_EQ(f->Label24->Caption(), "$  12,741.12");
    Foto("02-carta-porte-capturada");
    // The window and each group box must have no part the check reports as unreadable; a failure
    // prints the control's name.
    for (TWinControl* grupo :
         std::initializer_list<TWinControl*>{f, f->GroupBox1, f->GroupBox6, f->GroupBox2, f->GroupBox4,
                                             f->GroupBox5, f->GroupBox7, f->GroupBox8})
        EXPECT_EQ(VclTesting::UnreadableParts(grupo), std::vector<std::string>{}) << grupo->Name();

    const std::string ruta = home.File("carta.isf");
    // The file dialogs answer with the same path for both saving and opening the draft.
    dialogs.AnswerFile(ruta);
    f->GuardarFactura1->Click();
    dialogs.AnswerMessage(ModalResult::Yes);
    f->BitBtn3->Click();
    EXPECT_EQ(Unit39::ConceptCount, 0);
    Foto("03-carta-porte-limpia");
    dialogs.AnswerFile(ruta);
    f->AbrirFactura1->Click();
    // Opening the draft after the clearing brings back the three concepts, the client and the
    // total.
    EXPECT_EQ(Unit39::ConceptCount, 3);
    EXPECT_EQ(f->Edit1->Text(), "FLETES DEL GOLFO");
    EXPECT_EQ(f->Label24->Caption(), "$  12,741.12");
    Foto("04-borrador-abierto");
    f->Close();
    VclTesting::ProcessEvents();
    EXPECT_EQ(Form39, nullptr);
    Form1->Free();
    Form1 = nullptr;
}

TEST_F(Ventana, KeySetsMakeAccentedVowelsPlainWhereTheyAreNotTaken) {
    TForm39* f = AbreCarta();
    ASSERT_TRUE(VclTesting::Activate(f));
    f->CheckBox7->SetChecked(true); // "Detallista" enables the order number
    struct Caso {
        TEdit* caja;
        const char* tecleado;
        const char* queda;
    };
    // Each box has its own key set. Edit1 drops accents but keeps "&"; Edit2 drops "-" and
    // accents; Edit13 keeps "Ñ" and "#" but turns "Ú" into "U"; Edit5 drops "ñ"; Edit20 keeps "Ó".
    for (const Caso& c :
         {Caso{f->Edit1, "josé & cía.", "JOSE & CIA."}, Caso{f->Edit2, "aáb1&-", "AAB1&"},
          Caso{f->Edit4, "oc-1é", "OC-1E"}, Caso{f->Edit13, "flete #1 ñandú", "FLETE #1 ÑANDU"},
          Caso{f->Edit5, "ish ñ", "ISH "}, Caso{f->Edit20, "pronto pagó", "PRONTO PAGÓ"}}) {
        SCOPED_TRACE(c.tecleado);
        c.caja->SetFocus();
        // Emptied first so the result shows only this case's typing.
        c.caja->SetText("");
        VclTesting::Type(c.caja, c.tecleado);
        EXPECT_EQ(c.caja->Text(), c.queda);
    }
}

TEST_F(Ventana, BoxesAsTheyAreLeft) {
    TForm39* f = AbreCarta();
    f->Edit12->SetText("3");
    f->Edit12Exit(f->Edit12);
    // Leaving the quantity box formats it to two decimals.
    EXPECT_EQ(f->Edit12->Text(), "3.00");
    f->Edit14->SetText(".");
    f->Edit14Exit(f->Edit14);
    // A lone "." is read as zero.
    EXPECT_EQ(f->Edit14->Text(), "0.00");
    f->Edit14->SetText("2.5");
    f->Edit14Exit(f->Edit14);
    // 7.50 is the 2.5 price times the 3 left in Edit12.
    EXPECT_EQ(f->Edit15->Text(), "7.50");
    // A reason of 6 characters leaves the discount disabled at "0"; of 8 it enables it.
    f->Edit20->SetText("PRONTO");
    f->Edit20Exit(f->Edit20);
    EXPECT_EQ(f->Edit20->Text(), "N/A");
    EXPECT_FALSE(f->Edit21->Enabled());
    f->Edit20->SetText("PRONTO PAGO");
    f->Edit20Exit(f->Edit20);
    EXPECT_TRUE(f->Edit21->Enabled());
    EXPECT_EQ(f->Edit21->Text(), "0");
    // A local tax name of two characters is none.
    f->Edit5->SetText("IS");
    f->Edit6->SetText("2");
    f->Edit5Exit(f->Edit5);
    // Leaving the name box with two characters resets the name to "N/A" and its rate to "0",
    // discarding the typed "2".
    EXPECT_EQ(f->Edit5->Text(), "N/A");
    EXPECT_EQ(f->Edit6->Text(), "0");
    f->Edit8->SetText("1.5");
    f->Edit8Exit(f->Edit8);
    // Leaving the box formats it to two decimals.
    EXPECT_EQ(f->Edit8->Text(), "1.50");
    // The "11%" item sets the rate and the recorded rate, and checks itself alone.
    f->N111->Click();
    EXPECT_EQ(f->Edit16->Text(), "11");
    EXPECT_EQ(Unit39::TipoIva, "11");
    EXPECT_TRUE(f->N111->Checked());
    EXPECT_FALSE(f->N161->Checked());
    // Choosing "Venta a publico general" fills the generic receptor and the issuer's country.
    Data->emisorDomicilio.pais = "MEXICO";
    f->ComboBox2->SetItemIndex(1);
    f->ComboBox2Change(f->ComboBox2);
    EXPECT_EQ(f->Edit2->Text(), "XAXX010101000");
    EXPECT_EQ(f->Edit1->Text(), "VENTA AL PUBLICO EN GENERAL");
    EXPECT_EQ(f->Receptor.pais, "MEXICO");
    // The generic receptor's RFC box is locked.
    EXPECT_FALSE(f->Edit2->Enabled());
}
