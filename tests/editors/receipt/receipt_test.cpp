// The receipt window headless: its controls and their first state, its creation from the
// company's files, the clearing of the receptor, its totals on the window and "Crear Recibo".

#include "ReceiptFixture.h"

#include "Exceptions.h"
#include "Format.h"
#include "WindowsToCome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ReceiptTest : public ReceiptFixture {
protected:
    // The company's files are named by the key kClave in front of the name, inside "db/" under the
    // test's home.
    std::string Archivo(const char* nombre) { return std::string("db/") + kClave + nombre; }
    // Reads relative to the test's home; a missing file reads as empty.
    std::string Lee(const std::string& nombre) {
        std::ifstream f(home.File(nombre));
        return std::string((std::istreambuf_iterator<char>(f)), {});
    }
    // Deletes every row of the company's branch table, so each case sees only the branches it adds
    // itself.
    void BorraSucursales() {
        TQuery q(session);
        q.SQL.Add(std::string("delete from \"") + kClave + "dbsucursales\"");
        q.ExecSQL();
    }
};

// Copies the control's items into a vector, so gtest can compare and print them.
std::vector<std::string> Items(const TStrings& items) {
    std::vector<std::string> out;
    for (int i = 0; i < items.Count(); ++i)
        out.push_back(items[i]);
    return out;
}

} // namespace

TEST_F(ReceiptTest, WindowControlsAndTheirFirstState) {
    TForm13* f = AbreRecibo();
    EXPECT_EQ(f->Name(), "Form13");
    EXPECT_EQ(f->Caption(), "Recibo Fiscal");
    EXPECT_EQ(f->ClientWidth(), 706);
    EXPECT_EQ(f->ClientHeight(), 690);
    EXPECT_EQ(f->GroupBox1->Caption(), "Datos Fiscales de Receptor");
    EXPECT_EQ(
        Items(f->ComboBox2->Items()),
        (std::vector<std::string>{"Venta Normal", "Venta a publico general", "Venta a extranjeros sin RFC"}));
    EXPECT_EQ(Items(f->ComboBox10->Items()),
              (std::vector<std::string>{"IVA Tasa 0%", "Excento de IVA", "IVA Normal"}));
    EXPECT_EQ(f->ComboBox10->ItemIndex(), 2);
    EXPECT_EQ(Items(f->ComboBox7->Items()),
              (std::vector<std::string>{"Honorario", "Arrendamiento de Inmueble"}));
    EXPECT_EQ(f->ComboBox5->Text(), "EFECTIVO");
    EXPECT_EQ(f->ComboBox5->Items().Count(), 7);
    EXPECT_EQ(f->ComboBox6->Text(), "PAGO EN UNA SOLA EXHIBICION");
    EXPECT_EQ(f->ComboBox8->Items().Count(), 22);
    EXPECT_EQ(f->ComboBox8->Text(), "No Aplica");
    EXPECT_EQ(f->ComboBox1->Text(), "MXN Moneda Nacional (Peso Mexicano)");
    EXPECT_FALSE(f->ComboBox1->Enabled());
    EXPECT_FALSE(f->DateTimePicker1->Enabled());
    EXPECT_EQ(f->DateTimePicker1->Date(), EncodeDate(2026, 12, 13));
    // 10.6667 is two thirds of the 16% rate the box starts with.
    EXPECT_EQ(f->RadioButton1->Caption(), "10.6667%");
    // Texts, whether enabled, and the most characters each box takes.
    const struct {
        TEdit* caja;
        const char* texto;
        bool habilitada;
        int largo;
    } cajas[] = {
        {f->Edit2, "", true, 13},    {f->Edit20, "N/A", true, 50},  {f->Edit3, "", false, 100},
        {f->Edit4, "0.0", false, 5}, {f->Edit13, "0.00", true, 13}, {f->Edit21, "0", false, 5},
        {f->Edit16, "16", true, 5},  {f->Edit15, "N/A", true, 4},   {f->Edit22, "0", false, 5},
        {f->Edit14, "0", false, 7},  {f->Edit24, "N/A", true, 4},   {f->Edit23, "0", false, 5},
        {f->Edit12, "0", false, 0},
    };
    for (const auto& c : cajas) {
        SCOPED_TRACE(c.caja->Name());
        EXPECT_EQ(c.caja->Text(), c.texto);
        EXPECT_EQ(c.caja->Enabled(), c.habilitada);
        EXPECT_EQ(c.caja->MaxLength(), c.largo);
    }
    EXPECT_EQ(f->Memo1->MaxLength(), 650);
    for (TControl* c : std::initializer_list<TControl*>{f->CheckBox4, f->CheckBox5, f->RadioButton1,
                                                        f->RadioButton2, f->CheckBox2})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    for (TListBox* l : {f->ListBox1, f->ListBox2, f->ListBox3})
        EXPECT_FALSE(l->Visible());
    // Edit12 sits with its right edge left of 0: it is on the form and holds a value, but it is
    // out of sight.
    EXPECT_LT(f->Edit12->Left() + f->Edit12->Width(), 0);
    EXPECT_EQ(f->Label24->Caption(), "$  0.00");
    // The popup menu of the window and both groups.
    ASSERT_EQ(f->PopupMenu1->Items()->Count(), 4);
    EXPECT_EQ(f->PopupMenu1->Items()->Items(0)->Caption(), "Guardar Recibo");
    EXPECT_EQ(f->PopupMenu1->Items()->Items(1)->Caption(), "Abrir Recibo");
    EXPECT_EQ(f->PopupMenu1->Items()->Items(3)->Caption(), "Información Adicional");
    EXPECT_EQ(f->GroupBox1->PopupMenu(), f->PopupMenu1);
    EXPECT_EQ(f->GroupBox2->PopupMenu(), f->PopupMenu1);
    // The thirteen balloon hints.
    int globos = 0;
    for (TControl* c : std::initializer_list<TControl*>{
             f->ComboBox6, f->Edit20, f->StaticText1, f->CheckBox1, f->DateTimePicker1, f->ComboBox10,
             f->ComboBox2, f->ComboBox5, f->ComboBox9, f->Edit2, f->Edit1, f->Edit24, f->Edit15})
        globos += c->ShowHint() && !c->Hint().empty();
    // 13 is the length of the list, so every listed control must show its hint and have a nonempty
    // hint text.
    EXPECT_EQ(globos, 13);
    EXPECT_NE(f->Edit24->Hint().find("ICED: Impuesto Cedular"), std::string::npos);
}

TEST_F(ReceiptTest, BranchMatrizIsFoundIgnoringCaseAndOnlyIncomeSeriesAreListed) {
    BorraSucursales();
    Sucursal("SUCURSAL NORTE");
    // "Matriz" is found although its case differs and it is listed second.
    Sucursal("Matriz");
    Serie("Matriz", "A", 7, 1);
    Serie("Matriz", "NC", 3, 2);
    // Each series item reads as the series name, "->" and the third argument: "A" with 7 gives
    // "A->7". The "NC" series, made with 2 as the last argument, is left out.
    Serie("SUCURSAL NORTE", "N", 1, 1);
    TForm13* f = AbreRecibo();
    EXPECT_EQ(Items(f->ComboBox4->Items()), (std::vector<std::string>{"SUCURSAL NORTE", "Matriz"}));
    EXPECT_EQ(f->ComboBox4->Text(), "Matriz");
    EXPECT_EQ(Items(f->ComboBox9->Items()), (std::vector<std::string>{"A->7"}));
    EXPECT_EQ(f->ComboBox9->Text(), "A->7");
    // Another branch keeps the series list until the next clearing.
    f->ComboBox4->SetItemIndex(0);
    EXPECT_EQ(f->ComboBox9->Text(), "A->7");
    Unit13::ClearReceptor();
    EXPECT_EQ(Items(f->ComboBox9->Items()), (std::vector<std::string>{"N->1"}));
    f->Free();

    BorraSucursales();
    Sucursal("SUCURSAL SUR");
    Sucursal("SUCURSAL ESTE");
    f = AbreRecibo();
    // With no branch named Matriz, the first one listed is chosen, and with no series added the
    // series list is empty.
    EXPECT_EQ(f->ComboBox4->Text(), "SUCURSAL SUR");
    EXPECT_EQ(f->ComboBox9->Items().Count(), 0);
}

TEST_F(ReceiptTest, IvaRateOfTheCompanyFileAndTheDate) {
    const struct {
        const char* nombre;
        const char* archivo; // nullptr: no IVA.ini
        TDateTime hoy;
        const char* tasa;
        const char* queda; // the file's content afterwards
    } casos[] = {
        {"15 after 2010", "[IVA]\ntasa=15\n", EncodeDate(2026, 12, 13), "16", "tasa=16"},
        {"10 after 2010", "[IVA]\ntasa=10\n", EncodeDate(2026, 12, 13), "11", "tasa=11"},
        {"0 stays", "[IVA]\ntasa=0\n", EncodeDate(2026, 12, 13), "0", "tasa=0"},
        {"15 before 2010", "[IVA]\ntasa=15\n", EncodeDate(2009, 6, 1), "15", "tasa=15"},
        {"empty rate before 2010", "[IVA]\n", EncodeDate(2009, 6, 1), "15", "[IVA]"},
        {"no file after 2010", nullptr, EncodeDate(2026, 12, 13), "16", nullptr},
        {"no file before 2010", nullptr, EncodeDate(2009, 6, 1), "15", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Removed each pass, so a rate rewritten by one case does not reach the next.
        std::filesystem::remove(home.File(Archivo("IVA.ini")));
        if (c.archivo)
            EscribeIni(Archivo("IVA.ini"), c.archivo);
        // Adding 0.5 puts the clock at noon of the case's day, since the fraction of a TDateTime
        // is the time of day.
        SetClockForTesting([hoy = c.hoy] { return hoy + 0.5; });
        TForm13* f = AbreRecibo();
        EXPECT_EQ(f->Edit16->Text(), c.tasa);
        // The rate lands in three places, the box, Data->tasaIVA and Unit13::IvaRateText, and all
        // must agree.
        EXPECT_EQ(Data->tasaIVA, c.tasa);
        EXPECT_EQ(Unit13::IvaRateText, c.tasa);
        if (c.queda)
            EXPECT_NE(Lee(Archivo("IVA.ini")).find(c.queda), std::string::npos) << Lee(Archivo("IVA.ini"));
        else
            EXPECT_FALSE(std::filesystem::exists(home.File(Archivo("IVA.ini"))));
        f->Free();
    }
}

TEST_F(ReceiptTest, AdvancedSettingsDoneeAndOptionalFields) {
    const std::string ini = Archivo("CONFIGADVANCE.ini");
    EscribeIni(ini, "[DONAT]\ndonataria=1\nnautorizacion=12\n[ADDFIELD]\nAditional2=Pedido\nsee=1\n"
                    "[VIEWCONFIG]\nprecision=1\nsufijo=USD\n");
    TForm13* f = AbreRecibo();
    // donataria=1 without fautorizacion does not make a donee; the second file, which has the
    // date, does.
    EXPECT_FALSE(f->IsDonee);
    EXPECT_EQ(f->ComboBox7->Text(), "Honorario");
    // "Aditional2" fills label index 1, and only that slot is enabled.
    EXPECT_EQ(f->AdditionalInfo.Labels[1], "Pedido");
    EXPECT_EQ(f->AdditionalInfo.Enabled, (std::array<bool, 6>{false, true, false, false, false, false}));
    EXPECT_TRUE(f->ShowAdditionalFields);
    EXPECT_TRUE(f->SixDecimals);
    EXPECT_EQ(f->CurrencySuffix, "USD");
    EXPECT_FALSE(f->ShowCurrency);
    f->Free();

    EscribeIni(ini, "[DONAT]\ndonataria=1\nnautorizacion=12\nfautorizacion=09/03/2015\n");
    f = AbreRecibo();
    EXPECT_TRUE(f->IsDonee);
    EXPECT_EQ(f->DonationAuthNumber, "12");
    // "09/03/2015" is read day first, so the date is 9 March 2015.
    EXPECT_EQ(f->DonationAuthDate, EncodeDate(2015, 3, 9));
    EXPECT_EQ(f->ComboBox7->Items()[0], "Donativo en efectivo");
    EXPECT_EQ(f->ComboBox7->ItemIndex(), 0);
    // Without [VIEWCONFIG] the decimals option is off and the suffix falls back to "MXN".
    EXPECT_FALSE(f->SixDecimals);
    EXPECT_EQ(f->CurrencySuffix, "MXN");
}

TEST_F(ReceiptTest, ClearingEmptiesTheReceptorAndKeepsTheLookUpLists) {
    BorraSucursales();
    // Quotes and an apostrophe in the alias check that the series lookup for the branch handles
    // them.
    const std::string alias = "SUC \"LA\" O'HIGGINS";
    Sucursal(alias);
    Serie(alias, "R", 12, 1);
    TForm13* f = AbreRecibo();
    EXPECT_EQ(f->ComboBox4->Text(), alias);
    f->Edit2->SetText("AAA010101AAA");
    f->Edit1->SetText("ALGUIEN");
    f->Receptor = {"CALLE", "1", "2", "COL", "72000", "LOC", "MUN", "EDO", "MEXICO", "a@b.mx"};
    f->Memo1->SetText("SERVICIO");
    f->Edit13->SetText("1000.00");
    f->Edit20->SetText("PRONTO PAGO");
    f->Edit21->SetText("10.00");
    f->Edit21->SetEnabled(true);
    f->ComboBox7->SetItemIndex(1);
    // The change handler is run directly so that the lease kind's state is in place before the
    // clearing.
    f->ComboBox7Change(f->ComboBox7);
    f->Edit3->SetText("PREDIAL1");
    f->CheckBox1->SetChecked(true);
    f->ListBox1->Items().Add("ALGUIEN");
    f->ListBox3->Items().Add("SERVICIO");
    f->RecalculateTotals();
    // The 1000.00 amount less the 10.00 discount gives 900, and 144 IVA at 16% brings the total to
    // 1044.00.
    ASSERT_EQ(f->Label24->Caption(), "$  1044.00");

    Unit13::ClearReceptor();
    EXPECT_EQ(f->Edit2->Text(), "");
    EXPECT_EQ(f->Edit1->Text(), "");
    const TReceptorCliente& r = f->Receptor;
    // After clearing, the two fields noi and loc hold "N/A", the seven others read empty, and the
    // mail is kept.
    EXPECT_EQ(r.noi, "N/A");
    EXPECT_EQ(r.loc, "N/A");
    for (const std::string* parte : {&r.direccion, &r.noe, &r.colonia, &r.cp, &r.mun, &r.edo, &r.pais})
        EXPECT_EQ(*parte, "");
    EXPECT_EQ(r.mail, "a@b.mx");
    EXPECT_EQ(f->StaticText1->Caption(), "");
    EXPECT_EQ(f->Edit13->Text(), "0.00");
    EXPECT_EQ(f->Edit20->Text(), "N/A");
    EXPECT_EQ(f->Edit21->Text(), "0");
    EXPECT_FALSE(f->Edit21->Enabled());
    EXPECT_EQ(f->Memo1->Text(), "");
    EXPECT_EQ(f->Edit3->Text(), "");
    EXPECT_FALSE(f->Edit3->Enabled());
    EXPECT_EQ(f->ComboBox7->ItemIndex(), 0);
    EXPECT_FALSE(f->CheckBox1->Checked());
    // The look-up lists keep their items, and the series are listed again for the selected branch.
    EXPECT_EQ(f->ListBox1->Items().Count(), 1);
    EXPECT_EQ(f->ListBox3->Items().Count(), 1);
    EXPECT_EQ(Items(f->ComboBox9->Items()), (std::vector<std::string>{"R->12"}));
    // The reset labels carry no "$  " until the next recalculation.
    EXPECT_EQ(f->Label24->Caption(), "0.00");
    EXPECT_EQ(f->Label17->Caption(), "0.00");
    EXPECT_EQ(f->Label37->Caption(), "0.00");
    EXPECT_EQ(Unit13::Total, 0);
}

TEST_F(ReceiptTest, ABoxThatIsNoNumberLeavesEveryLabelAsItWas) {
    TForm13* f = AbreRecibo();
    f->Edit13->SetText("500");
    f->RecalculateTotals();
    // 500 plus 80 IVA at 16% gives 580.00.
    ASSERT_EQ(f->Label24->Caption(), "$  580.00");
    f->Edit13->SetText("5O0");
    // "5O0" holds a letter O, so the conversion throws. The labels and Unit13::Total keep their
    // earlier values, meaning none of them is written before the failure.
    EXPECT_THROW(f->RecalculateTotals(), EConvertError);
    EXPECT_EQ(f->Label24->Caption(), "$  580.00");
    EXPECT_EQ(f->Label23->Caption(), "$  80.00");
    EXPECT_EQ(Unit13::Total, 580);
}

// "2/3" retains two thirds of the IVA the receipt charges: of the rate the IVA kind puts in the
// box (0 for "IVA Tasa 0%") or the one typed there, even one of three characters or fewer that
// the box's change leaves for later, not the company's rate.
TEST_F(ReceiptTest, TwoThirdsRetainedAreOfTheRateTheReceiptCharges) {
    // With 2500 and ISR at 10% (250): IVA Normal charges 400, and two thirds of it is 266.67, so
    // the total is 2500+400-266.67-250 = 2383.33. With 8 typed: 200, 133.33 and 2316.67, and the
    // caption 5.3333%.
    const struct {
        const char* nombre;
        int tipoIva;        // ComboBox10
        const char* tasa;   // typed in the IVA box; null: as the IVA kind leaves it
        const char* iva;    // Label23
        const char* ret;    // Label16
        const char* total;  // Label24
        const char* opcion; // the "2/3" caption
    } casos[] = {
        {"IVA Tasa 0%", 0, nullptr, "$  0.00", "$  0.00", "$  2250.00", "0%"},
        {"Excento de IVA", 1, nullptr, "$  0.00", "$  0.00", "$  2250.00", "0%"},
        {"IVA Normal", 2, nullptr, "$  400.00", "$  266.67", "$  2383.33", "10.6667%"},
        {"8 typed", 2, "8", "$  200.00", "$  133.33", "$  2316.67", "5.3333%"},
    };
    TForm13* f = AbreRecibo();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        f->Edit2->SetText("BBB010101BB1");
        f->Edit13->SetText("2500");
        f->CheckBox5->SetChecked(true); // ISR 10 %
        f->ComboBox10->SetItemIndex(c.tipoIva);
        // The handler is what sets the rate box for the kind: "0" for the first two kinds.
        f->ComboBox10Change(f->ComboBox10);
        if (c.tasa)
            f->Edit16->SetText(c.tasa);
        f->CheckBox4->SetChecked(true);
        f->RadioButton1->SetChecked(true);
        f->RecalculateTotals(); // as "Generar Recibo" does
        EXPECT_EQ(f->Label23->Caption(), c.iva);
        EXPECT_EQ(f->Label16->Caption(), c.ret);
        EXPECT_EQ(f->Label22->Caption(), "$  250.00");
        EXPECT_EQ(f->Label24->Caption(), c.total);
        EXPECT_EQ(f->RadioButton1->Caption(), c.opcion);
        // 100 % stays all of the IVA.
        f->RadioButton2->SetEnabled(true);
        f->RadioButton2->SetChecked(true);
        EXPECT_EQ(f->Label16->Caption(), f->Label23->Caption());
        // Unchecked so that the next case checks it again.
        f->CheckBox4->SetChecked(false);
    }
}

TEST_F(ReceiptTest, ClearingAfterAZeroRateReceiptChargesTheRateOfIvaNormalAgain) {
    TForm13* f = AbreRecibo();
    const std::string tasa = f->Edit16->Text();
    ASSERT_NE(tasa, "0");
    for (int tipoIva : {0, 1}) {
        SCOPED_TRACE(tipoIva);
        f->ComboBox10->SetItemIndex(tipoIva);
        f->ComboBox10Change(f->ComboBox10);
        ASSERT_EQ(f->Edit16->Text(), "0");
        // Clearing puts the kind back to IVA Normal, with the rate saved at the start and the box
        // enabled again. The 400.00 on 2500 then shows the 16% rate is charged.
        Unit13::ClearReceptor();
        EXPECT_EQ(f->ComboBox10->Text(), "IVA Normal");
        EXPECT_EQ(f->Edit16->Text(), tasa);
        EXPECT_TRUE(f->Edit16->Enabled());
        f->Edit2->SetText("BBB010101BB1");
        f->Edit13->SetText("2500");
        f->RecalculateTotals();
        EXPECT_EQ(f->Label23->Caption(), "$  400.00");
    }
}

TEST_F(ReceiptTest, CrearReciboRestoresTheOneWindowAndTheQuitSequenceClosesIt) {
    EXPECT_FALSE(VentanaPorVenir::ExisteEditor());
    // The first call creates and shows the one window; the second restores the minimized one
    // instead of making another.
    VentanaPorVenir::RestauraOAbreForm13();
    TForm13* primera = Form13;
    ASSERT_NE(primera, nullptr);
    EXPECT_TRUE(primera->Visible());
    EXPECT_TRUE(VentanaPorVenir::ExisteEditor());
    primera->SetWindowState(TWindowState::wsMinimized);
    VentanaPorVenir::RestauraOAbreForm13();
    EXPECT_EQ(Form13, primera);
    EXPECT_EQ(Form13->WindowState(), TWindowState::wsNormal);
    VentanaPorVenir::CierraForm13();
    // Procesa runs before the checks below, so they see the window after the close has been
    // handled.
    Procesa();
    EXPECT_EQ(Form13, nullptr);
    EXPECT_FALSE(VentanaPorVenir::ExisteEditor());
}
