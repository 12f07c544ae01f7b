// The dialogs of the document editors headless: the IEPS calculator and its price file, the
// installments dialog against a parcialidades.db written through the store library, and the small
// dialogs.

#include "EditorFixture.h"

#include "Format.h"
#include "HugeFile.h"
#include "IepsCalculation.h"
#include "IniFiles.h"
#include "PeakMemory.h"
#include "Pelvora.h"
#include "bstr.h"

#include <gtest/gtest.h>

namespace {

// Adds to the editor fixture a reader for the fuel price file and a writer of installment parents
// into the store library's table in the company folder.
class DialogsTest : public EditorFixture {
protected:
    // Returns the file's lines without their line ends; a missing file yields an empty vector
    // because the stream fails at the first getline.
    std::vector<std::string> Archivo() {
        std::ifstream in(home.File("IEPSG.ini"));
        std::vector<std::string> lineas;
        for (std::string l; std::getline(in, l);)
            lineas.push_back(l);
        return lineas;
    }

    void GuardaPadre(const std::string& uuid, const std::string& total, const std::string& fecha) {
        // Owned keeps the converted RFC and folder alive for both store calls, and the table is
        // created before the save so the record has a table to go into.
        const bstr::Owned rfc(kClave), carpeta(home.Path());
        createTableComprobantePadre(rfc.Get(), carpeta.Get());
        TComprobantePadre padre;
        // Every parent stored here is installment 3 of series A, folio 1; only UUID, total and
        // date vary between tests.
        padre.nParcialidad = bstr::Alloc("3");
        padre.total = bstr::Alloc(total);
        padre.fecha = bstr::Alloc(fecha);
        padre.serie = bstr::Alloc("A");
        padre.folio = bstr::Alloc("1");
        padre.uuid = bstr::Alloc(uuid);
        saveComprobantePadre(rfc.Get(), carpeta.Get(), &padre);
    }
};

// A 36-character UUID; the installment test below relies on that length when it cuts it to 35.
const std::string kUuid = "6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9";

} // namespace

TEST_F(DialogsTest, FuelCalculatorWritesItsDefaultFileAndSavesPrices) {
    // The IEPSF form created by the fixture has already written the default file, so it matches
    // LineasIniciales from the start.
    EXPECT_EQ(Archivo(), CalculoIEPS::LineasIniciales());
    EXPECT_EQ(Archivo()[7], "DISSEL=7.5312");
    IEPSF->VatRate = 0.16;
    IEPSF->ComboBox1->SetItemIndex(3);
    IEPSF->ComboBox1Change(nullptr);
    EXPECT_EQ(IEPSF->JvEdit2->Text(), "7.83");
    EXPECT_EQ(IEPSF->JvEdit3->Text(), "7.5312");
    EXPECT_EQ(IEPSF->JvEdit4->Text(), "0.2988");

    IEPSF->ComboBox1->SetItemIndex(1);
    IEPSF->ComboBox1Change(nullptr);
    // The expected results hang together: 88.976 is 77.2 plus 11.776, and 11.776 is the 0.16
    // VatRate applied to 77.2 less 3.6.
    IEPSF->JvEdit1->SetText("10");
    EXPECT_NEAR(StrToFloat(IEPSF->Resultado[0][1]->Text()), 3.6, 1e-9);
    EXPECT_NEAR(StrToFloat(IEPSF->Resultado[0][2]->Text()), 77.2, 1e-9);
    EXPECT_NEAR(StrToFloat(IEPSF->Resultado[1][2]->Text()), 11.776, 1e-9);
    EXPECT_NEAR(StrToFloat(IEPSF->Resultado[2][2]->Text()), 88.976, 1e-9);

    IEPSF->ComboBox1->SetItemIndex(3);
    IEPSF->ComboBox1Change(nullptr);
    IEPSF->JvEdit2->SetText("8.10");
    IEPSF->JvEdit3->SetText("7.70");
    IEPSF->JvEdit4->SetText("0.40");
    // Saving rewrites only the chosen product's three lines with the texts as typed, trailing zero
    // kept, and the other products' lines stay as they were.
    IEPSF->SpeedButton1Click(nullptr);
    const auto lineas = Archivo();
    ASSERT_EQ(lineas.size(), 9u);
    EXPECT_EQ(lineas[1], "MAGNA=7.36");
    EXPECT_EQ(lineas[6], "DIESEL=8.10");
    EXPECT_EQ(lineas[7], "DIESEL=7.70");
    EXPECT_EQ(lineas[8], "DIESEL=0.40");

    // Closing with "---" leaves the entry untouched.
    TEdit* d = new TEdit(IEPSF);
    d->SetText("NADA");
    bool concepto = false;
    double tasa = 0, monto = 0;
    IEPSF->SetDestino({d, d, d, d, &concepto, &tasa, &monto});
    IEPSF->ComboBox1->SetItemIndex(0);
    IEPSF->Edit9->SetText("0.00");
    TCloseAction accion = TCloseAction::caHide;
    // With item 0 chosen the close copies nothing: the edit keeps NADA and the concept flag stays
    // false.
    IEPSF->FormClose(IEPSF, accion);
    EXPECT_EQ(d->Text(), "NADA");
    EXPECT_FALSE(concepto);
}

// The fuel price file holds nine lines; one grown to 70 MB (99 MB once cost 1.82 GB at every start)
// is refused at its size with its name, costs no memory, and neither the calculator made at
// start-up nor its "Guardar precios" writes over it.
TEST_F(DialogsTest, AHugeFuelPriceFileIsRefusedAndLeftAsItIs) {
    const std::string file = home.File("IEPSG.ini");
    // 70 MiB of repeated lines, far above the 256 KiB limit that the expected message names.
    MakeHugeFile(file, "MAGNA=7.72\nMAGNA=7.36\nMAGNA=0.36\n", 70u << 20);
    const FileState before = StateOf(file);
    const std::string message =
        "No se puede leer el archivo de configuración " + file + " (pasa de 256 KiB); se deja como está";

    std::string refused;
    // PeakMemoryGrowth may yield no value, and then the memory bound below is not checked.
    const std::optional<int64_t> growth = PeakMemoryGrowth([&] {
        try {
            CalculoIEPS::LeeOCrea(file);
        } catch (const EIniFileException& e) {
            refused = e.what();
        }
    });
    EXPECT_EQ(refused, message);
    if (growth) {
        // Refusing at the size check must cost well under 8 MiB, which rules out reading the file
        // into memory.
        EXPECT_LT(*growth, int64_t(8) << 20);
    }

    TIEPSF* calculadora = nullptr;
    // Building the calculator must not throw even though the file is refused; its list simply
    // stays empty.
    ASSERT_NO_THROW(calculadora = new TIEPSF(Application));
    EXPECT_EQ(calculadora->ListBox1->Items().Count(), 0);
    EXPECT_THROW(calculadora->FormShow(nullptr), EIniFileException);
    calculadora->ComboBox1->SetItemIndex(1);
    calculadora->JvEdit2->SetText("8.10");
    calculadora->JvEdit3->SetText("7.70");
    calculadora->JvEdit4->SetText("0.40");
    EXPECT_THROW(calculadora->SpeedButton1Click(nullptr), EIniFileException);
    // Both the refused show and the refused save leave the file's state exactly as it was before.
    EXPECT_EQ(StateOf(file), before);
    delete calculadora;
}

TEST_F(DialogsTest, InstallmentParentIsFoundInTheStore) {
    GuardaPadre(kUuid, "1160.5", "2014-05-06T10:20:30");
    TParcialidadesFrm* p = ParcialidadesFrm;
    p->JvEdit1->SetText("4");
    // FormShow resets the amount to 0.00 but keeps the installment count typed before it.
    p->FormShow(p);
    EXPECT_EQ(p->JvEdit4->Text(), "0.00");
    EXPECT_EQ(p->JvEdit1->Text(), "4");

    uint16_t f1 = VK_F1;
    p->Edit2->SetText("6F1");
    // F1 released in the UUID box lists the stored UUIDs that start with the typed prefix.
    p->Edit2KeyUp(p->Edit2, f1, {});
    ASSERT_TRUE(p->ListBox1->Visible());
    EXPECT_EQ(p->ListBox1->Items()[0], kUuid);
    // Double-clicking copies the UUID into the box and fills the installment number, the total
    // with two decimals and the date from the stored parent.
    p->ListBox1DblClick(p->ListBox1);
    EXPECT_EQ(p->Edit2->Text(), kUuid);
    EXPECT_EQ(p->JvEdit3->Text(), "3");
    EXPECT_EQ(p->JvEdit4->Text(), "1160.50");
    EXPECT_EQ(p->Edit1->Text(), "2014-05-06T10:20:30");

    // A prefix that matches nothing leaves the list hidden.
    p->Edit2->SetText("ZZZ");
    p->Edit2KeyUp(p->Edit2, f1, {});
    EXPECT_FALSE(p->ListBox1->Visible());

    // 35 characters fetch nothing; 36 of an unknown UUID empty the amounts and fail the date.
    p->FormShow(p);
    // With 35 characters no lookup runs, so the amount keeps the 0.00 set by FormShow.
    p->Edit2->SetText(kUuid.substr(0, 35));
    p->Edit2Exit(p->Edit2);
    EXPECT_EQ(p->JvEdit4->Text(), "0.00");
    p->Edit2->SetText("00000000-0000-0000-0000-000000000000");
    // A full-length UUID that is not stored clears both boxes, and the empty date then fails to
    // convert.
    EXPECT_THROW(p->Edit2Exit(p->Edit2), EConvertError);
    EXPECT_EQ(p->JvEdit3->Text(), "");
    EXPECT_EQ(p->JvEdit4->Text(), "");

    // With the precision option the parent's total shows six decimals.
    EscribeIni(std::string("db/") + kClave + "CONFIGADVANCE.ini", "[VIEWCONFIG]\nprecision=1\n");
    p->FormShow(p);
    p->Edit2->SetText(kUuid);
    p->Edit2Exit(p->Edit2);
    EXPECT_EQ(p->JvEdit4->Text(), "1160.500000");
}

TEST_F(DialogsTest, InstallmentDateOutOfRangeIsResetOnClose) {
    TParcialidadesFrm* p = ParcialidadesFrm;
    p->FormShow(p);
    p->Edit2->SetText(kUuid);
    p->JvEdit2->SetText("1");
    p->JvEdit3->SetText("3");
    uint16_t tecla = '1';
    p->Edit1->SetText("2031-01-01T10:00:00");
    // Label7 shows while the typed text parses as a date out of range; text that does not parse as
    // a date hides it.
    p->Edit1KeyUp(p->Edit1, tecla, {});
    EXPECT_TRUE(p->Label7->Visible());
    p->Edit1->SetText("ABCD-01-01T10:00:00");
    p->Edit1KeyUp(p->Edit1, tecla, {});
    EXPECT_FALSE(p->Label7->Visible());
    p->Edit1->SetText("2031-01-01T10:00:00");
    p->Edit1KeyUp(p->Edit1, tecla, {});
    TCloseAction accion = TCloseAction::caHide;
    // Closing with an out-of-range date clears UUID, installment and count, puts a fixed default
    // into the date box and reports Fecha no válida.
    p->FormClose(p, accion);
    EXPECT_EQ(p->Edit2->Text(), "");
    EXPECT_EQ(p->JvEdit2->Text(), "");
    EXPECT_EQ(p->JvEdit3->Text(), "");
    EXPECT_EQ(p->Edit1->Text(), "2012-02-02T12:00:00");
    EXPECT_EQ(dialogs.Messages().back().text, "Fecha no válida");
}

TEST_F(DialogsTest, InstallmentsFromTheEditor) {
    GuardaPadre(kUuid, "500", "2014-05-06T10:20:30");
    TForm8* f = Abre();
    // AnswerModal scripts the next modal dialog: here it types 6 installments and accepts.
    dialogs.AnswerModal([](TForm&) {
        ParcialidadesFrm->JvEdit1->SetText("6");
        return ModalResult::Ok;
    });
    f->ComboBox6->SetItemIndex(1);
    f->ComboBox6Change(f->ComboBox6);
    EXPECT_EQ(f->Label32->Caption(), "Parcialidades 6");
    // Only the group brought to the front shows; the other lies in the same place.
    EXPECT_TRUE(ParcialidadesFrm->GroupBox1->Visible());
    EXPECT_FALSE(ParcialidadesFrm->GroupBox2->Visible());
    dialogs.AnswerModal([](TForm&) {
        ParcialidadesFrm->Edit2->SetText(kUuid);
        ParcialidadesFrm->Edit2Exit(nullptr);
        ParcialidadesFrm->JvEdit2->SetText("2");
        return ModalResult::Ok;
    });
    f->ComboBox6->SetItemIndex(2);
    f->ComboBox6Change(f->ComboBox6);
    // 2 is typed in the dialog, 3 comes from the stored parent's installment number, and 500 is
    // its total shown with two decimals.
    EXPECT_EQ(f->Label32->Caption(), "Parcialidad 2 de 3     Monto Orig: 500.00");
    EXPECT_EQ(f->Label43->Caption(), "Folio Orig: " + kUuid);
    EXPECT_EQ(f->Label44->Caption(), "Fecha Orig: 2014-05-06T10:20:30");
    dialogs.AnswerModal([](TForm&) {
        ParcialidadesFrm->Edit2->Clear();
        return ModalResult::Ok;
    });
    // Accepting with the UUID cleared sends the combo back to item 0 and empties the caption.
    f->ComboBox6Change(f->ComboBox6);
    EXPECT_EQ(f->ComboBox6->ItemIndex(), 0);
    EXPECT_EQ(f->Label32->Caption(), "");
}

TEST_F(DialogsTest, AdditionalDescriptionKeepsPlainCapitals) {
    TDescAdiF* d = TDescAdiF::Instance();
    ASSERT_NE(d, nullptr);
    // Instance and the DescAdiF global point at the same dialog.
    EXPECT_EQ(static_cast<TDescripcionAdicional*>(d), DescAdiF);
    d->Active = true;
    d->Memo1->SetText("Árbol & Ñandú");
    // Letters are capitalised and lose their accents, except Ñ, and the ampersand is dropped,
    // leaving two spaces; no message is shown for any of this.
    EXPECT_EQ(d->Memo1->Text(), "ARBOL  ÑANDU");
    EXPECT_TRUE(dialogs.Messages().empty());
    d->Memo1->SetText("UNO\tDOS");
    // A tab becomes a space and, unlike the ampersand, raises one message.
    EXPECT_EQ(d->Memo1->Text(), "UNO DOS");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora Descripción adicional");
    TCloseAction accion = TCloseAction::caHide;
    d->FormClose(d, accion);
    // Closing with text keeps the description active; closing with blanks alone turns it off.
    EXPECT_TRUE(d->DescriptionActive());
    d->Memo1->SetText("   ");
    d->FormClose(d, accion);
    EXPECT_FALSE(d->DescriptionActive());

    // The editor's menu item sets the flag on Yes and shows the dialog.
    TForm8* f = Abre();
    // The next question is answered Yes and the modal dialog is accepted, so the menu item leaves
    // the flag set.
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerModal([](TForm&) { return ModalResult::Ok; });
    f->Descripcinadicional1->Click();
    EXPECT_TRUE(d->DescriptionActive());
}

TEST_F(DialogsTest, SmallDialogsFillTheirTargets) {
    TAditionalInfo info;
    info.Values[0] = "UNO";
    info.Enabled = {true, true, true, false, true, true};
    info.Labels[0] = "Folio";
    auto* datos = new TAditionalData(app.get());
    datos->LoadInfo(&info);
    EXPECT_EQ(datos->Labels[0]->Caption(), "Campo Opcional \"Folio\"");
    EXPECT_EQ(datos->Edits[2]->Text(), "");
    EXPECT_FALSE(datos->Edits[3]->Enabled());
    // Edits[3] is disabled, yet Close still copies its text into Values[3], and Values[0] keeps
    // the value loaded.
    datos->Edits[3]->SetText("CUATRO");
    datos->Close();
    EXPECT_EQ(info.Values[0], "UNO");
    EXPECT_EQ(info.Values[3], "CUATRO");

    TInfoAduanas aduanas;
    aduanas.Aduana = "PREVIA";
    auto* aduana = new TInfoAduanera(app.get());
    aduana->SetTarget(&aduanas);
    aduana->Edit1->SetText("MANZANILLO");
    // Closing without validating leaves Valid false and does not overwrite the earlier Aduana.
    aduana->Close();
    EXPECT_FALSE(aduanas.Valid);
    EXPECT_EQ(aduanas.Aduana, "PREVIA");

    TEdit* caja = new TEdit(IEPSF);
    caja->SetText("CORTO");
    auto* multi = new TMultiEdit(app.get());
    multi->SetTarget(caja);
    EXPECT_EQ(multi->Memo1->Text(), "CORTO");
    // 2001 characters are cut to the first 2000 with a warning, and Close writes the cut text back
    // to the target box.
    multi->Memo1->SetText(std::string(2001, 'A'));
    EXPECT_EQ(multi->Memo1->Text().size(), 2000u);
    EXPECT_EQ(dialogs.Messages().back().text,
              "¡Texto demasiado largo, se ajusta a los primeros 2000 caracteres!");
    multi->Close();
    EXPECT_EQ(caja->Text().size(), 2000u);

    TReal tasa;
    // The IVA rate text does not change what Close writes here: a number and a non-number both
    // give 10.666667 and a zero second value.
    for (const auto& [texto, esperado] : {std::pair{"16", 10.666667}, std::pair{"X", 10.666667}}) {
        Data->tasaIVA = texto;
        auto* iva = new TIvaComponent(app.get());
        iva->SetTarget(&tasa);
        iva->SetTitle("% de IVA Retenido", 1);
        iva->Close();
        EXPECT_DOUBLE_EQ(tasa.Value, esperado);
        EXPECT_DOUBLE_EQ(tasa.Value2, 0);
    }
    // Runs the Qt events still queued by the dialogs created above before the fixture tears down.
    Procesa();
}
