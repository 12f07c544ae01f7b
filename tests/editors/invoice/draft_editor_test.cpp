// "Guardar Factura" and "Abrir Factura" in the invoice editor headless: a golden draft, saves and
// opens over and over, the row limits, drafts of the other editors and every saved file checked by
// xmllint.

#include "EditorFixture.h"

#include "DraftNode.h"
#include "FileContents.h"
#include "QNT_SAVEINVOICE.h"
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// A missing or unreadable file reads as empty text, so comparisons against it fail instead of
// throwing.
std::string Lee(const std::string& ruta) {
    return ReadFileContents(ruta).value_or("");
}

class DraftEditorTest : public EditorFixture {
protected:
    // Each file a test saved is checked as well-formed XML before the editor fixture tears down; a
    // failing xmllint run fails the test and shows its output.
    void TearDown() override {
        for (const std::string& ruta : guardados) {
            const ShellCommandResult r = RunShellCommand("xmllint --noout '" + ruta + "' 2>&1");
            EXPECT_TRUE(r.Succeeded()) << ruta << ": " << r.output;
        }
        EditorFixture::TearDown();
    }

    // "Guardar Factura" into `nombre`, as typed in the dialog; returns the file written.
    std::string Guarda(TForm8* f, const std::string& nombre) {
        // The file dialog is scripted to answer the full path, and the menu item then writes
        // there.
        dialogs.AnswerFile(home.File(nombre));
        f->GuardarFactura1->Click();
        // The editor adds .isf when the typed name has no extension, so the expected path does the
        // same.
        const std::string ruta =
            home.File(std::filesystem::path(nombre).has_extension() ? nombre : nombre + ".isf");
        // Only files that were really written go to xmllint, so a cancelled or failed save adds
        // nothing.
        if (std::filesystem::exists(ruta))
            guardados.push_back(ruta);
        return ruta;
    }

    void AbreBorrador(TForm8* f, const std::string& ruta) {
        dialogs.AnswerFile(ruta);
        f->AbrirFactura1->Click();
        // LoadingDraft must be false again once the open returns, whether the draft loaded or was
        // refused.
        EXPECT_FALSE(f->LoadingDraft);
    }

    // A draft of `filas` rows written through the binding.
    std::string Borrador(const std::string& nombre, int tipo, int filas) {
        TXMLDocument doc;
        const TXMLQNT_SAVEINVOICE d = GetQNT_SAVEINVOICE(doc);
        // An empty RFC matches no client, and the four list attributes are written as a raw 0
        // through the node.
        d.Get_HEAD().Set_rfc("");
        d.Get_HEAD().Set_Tipo(tipo);
        for (const char* lista : {"moneda", "TipoIva", "MetodoPago", "forma"})
            d.Get_HEAD().Node().SetAttribute(lista, "0");
        d.Get_TAXES().Set_iva(16);
        d.Get_TAXES().Set_ret_iva(false);
        d.Get_TAXES().Set_isn(false);
        d.Get_TAXES().Set_local(false);
        // Each row is one PZA at 2 with no tax marks, described FILA 1, FILA 2 and so on, so
        // counts and descriptions can be checked by number.
        for (int i = 0; i < filas; ++i) {
            const TXMLCONCEPT c = d.Get_DETAILS().Add();
            c.Set_unidad("PZA");
            c.Set_cantidad(1);
            c.Set_descrip("FILA " + std::to_string(i + 1));
            c.Set_precio(2);
            c.Set_impuestos("");
        }
        const std::string ruta = home.File(nombre);
        doc.SaveToFile(ruta);
        return ruta;
    }

    std::vector<std::string> guardados;
};

} // namespace

TEST_F(DraftEditorTest, GoldenFile) {
    // Client name and descriptions hold ampersands, quotes, angle brackets and accented letters so
    // the golden file covers every escape.
    Cliente("JOSÉ PEÑA & HIJOS", "PEHJ800101AB1");
    TForm8* f = Abre();
    f->Edit2->SetText("PEHJ800101AB1");
    f->ComboBox1->SetItemIndex(1);
    // Leaving ComboBox6 at -1 makes the golden file cover the case where nothing is chosen.
    f->ComboBox6->SetItemIndex(-1); // nothing chosen
    f->ComboBox7->SetItemIndex(1);
    f->ComboBox8->SetItemIndex(1); // RSF
    f->Edit23->SetText("4");
    Agrega(f, "TORNILLOS & TUERCAS \"1/2\"", "2", "10.5");
    Agrega(f, "AÑO DE CAFÉ <ÓPTIMO>", "1.25", "80");
    f->AdditionalInfo->Values[0] = "PROYECTO Ñ";
    f->AdditionalInfo->Values[5] = "x&y";
    const std::string ruta = Guarda(f, "golden");
    EXPECT_EQ(ruta, home.File("golden.isf"));
    EXPECT_TRUE(Textos().empty());
    const std::string esperado = Lee(QUENTHORA_SOURCE_DIR "/tests/editors/invoice/data/golden.isf");
    // Byte-for-byte comparison against the golden draft kept in the source tree.
    EXPECT_EQ(Lee(ruta), esperado);
    // An ampersand takes nine characters in the raw file.
    EXPECT_NE(Lee(ruta).find("TORNILLOS &amp;amp; TUERCAS"), std::string::npos);
}

TEST_F(DraftEditorTest, SaveAndOpenCyclesKeepEveryDescriptionAndTheTotals) {
    Cliente("ACME", "AAA010101AB1");
    TForm8* f = Abre();
    f->Edit2->SetText("AAA010101AB1");
    f->Edit20->SetText("PRONTO PAGO");
    f->Edit21->SetEnabled(true);
    f->Edit21->SetText("10");
    f->CheckBox3->SetChecked(true);
    f->Edit22->SetText("2");
    const std::vector<std::string> descripciones = {"A&B &amp; C", "\"COMILLAS\" 'SIMPLES' <>", "ÑANDÚ ó é €",
                                                    "PLAIN"};
    for (const std::string& d : descripciones)
        Agrega(f, d, "3", "7.25");
    // With isf checked, adding FLETE asks a question that is answered Yes, and the row gets the
    // isf; mark checked in each cycle.
    f->isf->SetChecked(true);
    dialogs.AnswerMessage(ModalResult::Yes);
    Agrega(f, "FLETE", "1", "100");
    dialogs.ClearCalls();
    // Totals are recomputed once before the cycles, so the caption and subtotal compared at the
    // end start from a settled state.
    Unit8::RecalculateTotals(f->StringGrid1, Unit8::RowCount);
    const std::string total = f->Label24->Caption();
    const double subtotal = Unit8::Subtotal;
    const std::string flete = Unit8::ConceptTable.At(colDescripcion, 5);

    // Ten save-and-open rounds: receptor and concepts are cleared before each open, so every value
    // must come from the file, and any escaping drift would grow round after round.
    for (int ciclo = 0; ciclo < 10; ++ciclo) {
        const std::string ruta = Guarda(f, "ciclo" + std::to_string(ciclo) + ".isf");
        Unit8::ClearReceptor();
        Unit8::ClearConcepts();
        AbreBorrador(f, ruta);
        ASSERT_EQ(Unit8::RowCount, 5);
        for (size_t i = 0; i < descripciones.size(); ++i)
            EXPECT_EQ(Unit8::ConceptTable.At(colDescripcion, int(i) + 1), descripciones[i]) << ciclo;
        EXPECT_EQ(Unit8::ConceptTable.At(colDescripcion, 5), flete);
        EXPECT_EQ(Unit8::ConceptTable.At(colMarcas, 5), "isf;");
    }
    EXPECT_TRUE(Textos().empty());
    EXPECT_EQ(f->Edit1->Text(), "ACME");
    EXPECT_EQ(f->Edit20->Text(), "PRONTO PAGO");
    // Numbers come back with two decimals: 10 shows as 10.00, 3 as 3.00, and the amount is 3 ×
    // 7.25 = 21.75.
    EXPECT_EQ(f->Edit21->Text(), "10.00");
    EXPECT_TRUE(f->CheckBox3->Checked());
    EXPECT_EQ(f->Edit22->Text(), "2.00");
    EXPECT_EQ(Unit8::ConceptTable.At(colCantidad, 1), "3.00");
    EXPECT_EQ(Unit8::ConceptTable.At(colImporte, 1), "21.75");
    EXPECT_EQ(f->Label24->Caption(), total);
    EXPECT_DOUBLE_EQ(Unit8::Subtotal, subtotal);
}

TEST_F(DraftEditorTest, LoadedRowsTakeTheirMarksAndNoNeighboursValues) {
    TForm8* f = Abre();
    Agrega(f, "UNO", "1", "1");
    // ConceptTable keeps its cells between rows; rows 1 to 3 are filled with VIEJO so any cell the
    // load does not rewrite shows up.
    TConceptTable& t = Unit8::ConceptTable;
    // Leftovers of earlier rows in the table's cells.
    for (int fila = 1; fila <= 3; ++fila)
        for (int c : {colTasaIEPS, colImporteIEPS, colPedimento, colFechaPedimento, colAduana,
                      colFechaPedimentoDMA, colPorcentajeIEPS})
            t.At(c, fila) = "VIEJO";
    TXMLDocument doc;
    const TXMLQNT_SAVEINVOICE d = GetQNT_SAVEINVOICE(doc);
    d.Get_HEAD().Node().SetAttribute("Tipo", "1");
    for (const char* a : {"moneda", "TipoIva", "MetodoPago", "forma"})
        d.Get_HEAD().Node().SetAttribute(a, "0");
    d.Get_TAXES().Node().SetAttribute("iva", "16");
    d.Get_TAXES().Node().SetAttribute("ret_iva", "False");
    d.Get_TAXES().Node().SetAttribute("isn", "False");
    d.Get_TAXES().Node().SetAttribute("local", "False");
    // The three rows differ only in their tax marks: ieps with ivat, issh alone, and none.
    for (const char* marcas : {"ieps;ivat;", "issh;", ""}) {
        const TXMLCONCEPT c = d.Get_DETAILS().Add();
        // A unit padded with a blank and a tab, a quantity with a fifth decimal, and a description
        // needing both the letter repair and the entity decoding.
        c.Set_unidad(" KG\t");
        c.Set_cantidad(2.00005);
        c.Set_descrip("CAFÃ‰ Ñ &amp; CÍA");
        c.Set_precio(1.5);
        c.Set_impuestos(marcas);
    }
    doc.SaveToFile(home.File("marcas.isf"));
    AbreBorrador(f, home.File("marcas.isf"));
    ASSERT_EQ(Unit8::RowCount, 3);
    EXPECT_EQ(t.At(colMarcas, 1), "ieps;ivat;");
    // The row marked ieps gets 0 in both IEPS cells; rows without that mark get empty cells
    // instead of VIEJO.
    EXPECT_EQ(t.At(colTasaIEPS, 1), "0");
    EXPECT_EQ(t.At(colImporteIEPS, 1), "0");
    EXPECT_EQ(t.At(colMarcas, 2), "issh;");
    for (int fila = 1; fila <= 3; ++fila) {
        // The unit comes back trimmed of the blank and the tab.
        EXPECT_EQ(t.At(colUnidad, fila), "KG");
        EXPECT_EQ(t.At(colCantidad, fila), "2.00"); // 2.00005 to four decimals, ties to even
        EXPECT_EQ(t.At(colDescripcion, fila), "CAFÉ Ñ & CÍA");
        // 2.00005 × 1.5 is 3.000075, shown as 3.00.
        EXPECT_EQ(t.At(colImporte, fila), "3.00");
        for (int c : {colPedimento, colFechaPedimento, colAduana, colFechaPedimentoDMA, colPorcentajeIEPS})
            EXPECT_EQ(t.At(c, fila), "");
        if (fila > 1) {
            EXPECT_EQ(t.At(colTasaIEPS, fila), "");
            EXPECT_EQ(t.At(colImporteIEPS, fila), "");
        }
    }
    ASSERT_TRUE(Unit8::ConceptItems);
    // One concept item for each loaded row.
    EXPECT_EQ(Unit8::ConceptItems->Count(), 3);
    EXPECT_TRUE(Textos().empty());
}

TEST_F(DraftEditorTest, RowLimitsAndDraftsOfOtherEditors) {
    TForm8* f = Abre();
    // 1000 rows is the limit and loads whole; the grid has one row more than there are concepts.
    AbreBorrador(f, Borrador("mil.isf", 1, 1000));
    EXPECT_EQ(Unit8::RowCount, 1000);
    EXPECT_EQ(Unit8::ConceptTable.At(colDescripcion, 1000), "FILA 1000");
    EXPECT_EQ(f->StringGrid1->RowCount(), 1001);

    AbreBorrador(f, Borrador("milyuno.isf", 1, 1001));
    // One row over the limit refuses the draft with a single message, and the 1000 rows of the
    // previous draft stay.
    EXPECT_EQ(Textos(), std::vector<std::string>{"¡Demasiados Conceptos! (1001)\r\nSolo puede agregar 1000 "
                                                 "concceptos"});
    EXPECT_EQ(dialogs.Messages().back().caption, "Quenthora Facturas");
    EXPECT_EQ(Unit8::RowCount, 1000);

    Unit8::ClearConcepts();
    Agrega(f, "QUEDA", "1", "1");
    dialogs.ClearCalls();
    // Tipo 2 belongs to another editor, so the draft is refused and the one row added just before
    // stays.
    AbreBorrador(f, Borrador("recibo.isf", 2, 3));
    EXPECT_EQ(Textos(),
              std::vector<std::string>{"Error de formato, este formato no es para este documento."});
    EXPECT_EQ(Unit8::RowCount, 1);

    // A waybill's draft writes its flags as numbers; it opens here.
    const std::string cartaPorte = home.File("cartaporte.isf");
    // Written in binary so the CRLF after the declaration reaches the file unchanged.
    std::ofstream(cartaPorte, std::ios::binary)
        << "<?xml version=\"1.0\"?>\r\n<QNT_SAVEINVOICE><HEAD rfc=\"XAXX010101000\" Tipo=\"1\" moneda=\"0\" "
           "TipoIva=\"2\" MetodoPago=\"0\" forma=\"0\"/><TAXES iva=\"16\" ret_iva=\"0\" tret_iva=\"0\" "
           "isn=\"1\" "
           "tasa_isn=\"2.5\" local=\"1\" local_name=\"ISSH\" tasa_local=\"3\"/><DETAILS><CONCEPT "
           "unidad=\"SERVICIO\" "
           "cantidad=\"1\" descrip=\"TRASLADO &amp;amp; MANIOBRAS\" precio=\"500\" impuestos=\"\"/></DETAILS>"
           "<ADITIONAL><OPC1 VALUE=\"A\"/><OPC2 VALUE=\"\"/><OPC3 VALUE=\"\"/><OPC4 VALUE=\"\"/><OPC5 "
           "VALUE=\"\"/>"
           "<OPC6 VALUE=\"F\"/></ADITIONAL></QNT_SAVEINVOICE>";
    dialogs.ClearCalls();
    AbreBorrador(f, cartaPorte);
    EXPECT_TRUE(Textos().empty());
    EXPECT_EQ(Unit8::RowCount, 1);
    EXPECT_EQ(Unit8::ConceptTable.At(colDescripcion, 1), "TRASLADO & MANIOBRAS");
    // isn=1 checks CheckBox3 and its rate 2.5 shows as 2.50; the local tax name goes to ComboBox8
    // and its rate 3 shows as 3.00.
    EXPECT_TRUE(f->CheckBox3->Checked());
    EXPECT_EQ(f->Edit22->Text(), "2.50");
    EXPECT_EQ(f->ComboBox8->Text(), "ISSH");
    EXPECT_EQ(f->Edit23->Text(), "3.00");
    EXPECT_FALSE(f->CheckBox2->Checked());
    // OPC1 and OPC6 fill the first and last additional values.
    EXPECT_EQ(f->AdditionalInfo->Values[0], "A");
    EXPECT_EQ(f->AdditionalInfo->Values[5], "F");
}

TEST_F(DraftEditorTest, FailuresAndWhatTheyLeave) {
    Cliente("ACME", "AAA010101AB1");
    TForm8* f = Abre();
    Agrega(f, "UNO", "1", "1");
    // A cancelled save writes nothing; a field that is not a number writes nothing either.
    dialogs.AnswerFile(std::nullopt);
    // The file dialog is answered with no path, so this save is cancelled.
    f->GuardarFactura1->Click();
    f->CheckBox3->SetChecked(true);
    // A word in the rate box with CheckBox3 checked makes the save fail with one message and no
    // file.
    f->Edit22->SetText("dos");
    dialogs.AnswerFile(home.File("malo.isf"));
    f->GuardarFactura1->Click();
    EXPECT_FALSE(std::filesystem::exists(home.File("malo.isf")));
    EXPECT_EQ(Textos(), std::vector<std::string>{"Error inesperado, no se pudo guardar el documento"});
    f->CheckBox3->SetChecked(false);

    // An empty window saves as it is; the element for rows is there, empty.
    Unit8::ClearReceptor();
    Unit8::ClearConcepts();
    // With receptor and concepts cleared the save still succeeds: DETAILS is written empty,
    // Descuento and tasa_isn are left out, and local=False closes TAXES.
    const std::string vacio = Lee(Guarda(f, "vacio.isf"));
    EXPECT_NE(vacio.find("<DETAILS/>"), std::string::npos);
    EXPECT_EQ(vacio.find("Descuento"), std::string::npos);
    EXPECT_EQ(vacio.find("tasa_isn"), std::string::npos);
    EXPECT_NE(vacio.find("local=\"False\"/>"), std::string::npos);

    // Not a draft, a missing file and a missing number: "Error de formato", with what was read so far.
    dialogs.ClearCalls();
    // Three failures follow: an unclosed root, a file that does not exist and a draft whose TAXES
    // lacks iva; each gives one Error de formato.
    std::ofstream(home.File("roto.isf")) << "<QNT_SAVEINVOICE>";
    AbreBorrador(f, home.File("roto.isf"));
    AbreBorrador(f, home.File("no-existe.isf"));
    std::ofstream(home.File("sin-iva.isf")) << "<QNT_SAVEINVOICE><HEAD rfc=\"aaa010101ab1\" Tipo=\"1\" "
                                               "moneda=\"2\" TipoIva=\"2\" MetodoPago=\"0\" "
                                               "forma=\"0\"/><TAXES/></QNT_SAVEINVOICE>";
    AbreBorrador(f, home.File("sin-iva.isf"));
    EXPECT_EQ(Textos(), std::vector<std::string>(3, "Error de formato"));
    // Nothing of a draft that fails reaches the editor: neither its client nor its currency.
    EXPECT_EQ(f->Edit1->Text(), "");
    EXPECT_EQ(f->ComboBox1->ItemIndex(), 0);

    // The same draft whole: the client is found whatever the letter case.
    std::ofstream(home.File("con-iva.isf")) << "<QNT_SAVEINVOICE><HEAD rfc=\"aaa010101ab1\" Tipo=\"1\" "
                                               "moneda=\"2\" TipoIva=\"2\" MetodoPago=\"0\" "
                                               "forma=\"0\"/><TAXES iva=\"16\" ret_iva=\"False\" "
                                               "isn=\"False\" local=\"False\"/><DETAILS/></QNT_SAVEINVOICE>";
    // The same HEAD with a complete TAXES loads: the lowercase RFC still finds ACME, and moneda 2
    // selects item 2.
    AbreBorrador(f, home.File("con-iva.isf"));
    EXPECT_EQ(f->Edit1->Text(), "ACME");
    EXPECT_EQ(f->ComboBox1->ItemIndex(), 2);

    // An unknown RFC leaves the receptor as it was.
    AbreBorrador(f, Borrador("desconocido.isf", 1, 1));
    EXPECT_EQ(f->Edit1->Text(), "ACME");
    EXPECT_EQ(f->Edit2->Text(), "AAA010101AB1");
}

TEST_F(DraftEditorTest, PrecisionOptionShowsSixDecimals) {
    // The db folder must exist before the option file can be written into it.
    home.MakeFolder("db");
    EscribeIni(std::string("db/") + kClave + "CONFIGADVANCE.ini", "[VIEWCONFIG]\nprecision=1\n");
    TForm8* f = Abre();
    ASSERT_TRUE(f->Precision());
    AbreBorrador(f, Borrador("seis.isf", 1, 1));
    // One unit at 2 shows with six decimals: quantity 1.000000 and amount 2.000000.
    EXPECT_EQ(Unit8::ConceptTable.At(colCantidad, 1), "1.000000");
    EXPECT_EQ(Unit8::ConceptTable.At(colImporte, 1), "2.000000");
}

// A draft saved before "Agregar" refused a description of blanks alone: that row is left out and
// named, the others load, and the invoice holds no concept that no document can carry.
TEST_F(DraftEditorTest, ARowWithoutADescriptionIsLeftOutAndNamed) {
    TForm8* f = Abre();
    // Every CONCEPT shares all attributes but its description, which is appended afterwards with
    // its quotes.
    const std::string concepto =
        "<CONCEPT unidad=\"PZA\" cantidad=\"1\" precio=\"3\" impuestos=\"\" descrip=";
    const std::string ruta = home.File("blancos.isf");
    // Rows 2, 4 and 5 hold blanks alone: spaces with a tab, nothing at all, and three non-ASCII
    // space characters given as references and literally.
    std::ofstream(ruta) << "<QNT_SAVEINVOICE><HEAD rfc=\"\" Tipo=\"1\" moneda=\"0\" TipoIva=\"0\" "
                           "MetodoPago=\"0\" forma=\"0\"/><TAXES iva=\"16\" ret_iva=\"False\" "
                           "isn=\"False\" local=\"False\"/><DETAILS>" +
                               concepto + "\"UNO\"/>" + concepto + "\"  &#9; \"/>" + concepto + "\"TRES\"/>" +
                               concepto + "\"\"/>" + concepto + "\"&#160;\u3000&#x2003;\"/>" +
                               "</DETAILS></QNT_SAVEINVOICE>";
    AbreBorrador(f, ruta);
    // The refused rows are named by their place in the draft, and their notes are joined by CRLF
    // into one message.
    EXPECT_EQ(Textos(),
              std::vector<std::string>{"¡El concepto 2 del borrador no se agregó: no tiene descripción!"
                                       "\r\n¡El concepto 4 del borrador no se agregó: no tiene "
                                       "descripción!\r\n¡El concepto 5 del borrador no se agregó: no "
                                       "tiene descripción!"});
    // UNO and TRES load as rows 1 and 2, each with its concept item.
    ASSERT_EQ(Unit8::RowCount, 2);
    EXPECT_EQ(Unit8::ConceptTable.At(colDescripcion, 1), "UNO");
    EXPECT_EQ(Unit8::ConceptTable.At(colDescripcion, 2), "TRES");
    ASSERT_TRUE(Unit8::ConceptItems);
    EXPECT_EQ(Unit8::ConceptItems->Count(), 2);
}

TEST_F(DraftEditorTest, ADraftThatFailsToOpenLeavesTheEditorExactlyAsItWas) {
    TForm8* f = Abre();
    f->identifica->SetText("SKU-1");
    Agrega(f, "UNO", "1", "10");
    f->identifica->SetText("SKU-2");
    Agrega(f, "DOS", "2", "20");
    f->ComboBox1->SetItemIndex(1);
    // Signature of the editor: row count, currency index, Edit16, each row's description and
    // quantity, and the identification of each concept item.
    const auto estado = [&] {
        std::string s = std::to_string(Unit8::RowCount) + "|" + std::to_string(f->ComboBox1->ItemIndex()) +
                        "|" + f->Edit16->Text() + "|";
        for (int r = 1; r <= Unit8::RowCount; ++r)
            s += Unit8::ConceptTable.At(colDescripcion, r) + "," + Unit8::ConceptTable.At(colCantidad, r) +
                 ";";
        for (int i = 0; Unit8::ConceptItems && i < Unit8::ConceptItems->Count(); ++i)
            s += Unit8::ConceptItems->Item(i)->noIdentificacion + ";";
        return s;
    };
    const std::string antes = estado();
    // The two SKUs typed before each Agregar must be in the signature, so a load that cleared the
    // items would change it.
    ASSERT_NE(antes.find("SKU-1;SKU-2;"), std::string::npos) << antes;

    // A row whose number does not read, a control character in a description, a bad additional
    // field: each draft is refused whole.
    const std::string cabeza = "<QNT_SAVEINVOICE><HEAD rfc=\"\" Tipo=\"1\" moneda=\"2\" TipoIva=\"0\" "
                               "MetodoPago=\"0\" forma=\"0\"/><TAXES iva=\"11\" ret_iva=\"False\" "
                               "isn=\"False\" local=\"False\"/><DETAILS>";
    // The head carries moneda 2, unlike the currency item 1 chosen above, so a head applied before
    // the refusal would change the signature.
    const std::string bien =
        "<CONCEPT unidad=\"PZA\" cantidad=\"1\" descrip=\"TRES\" precio=\"3\" impuestos=\"\"/>";
    // Each case puts a good row before the bad one, so a load that kept rows read before failing
    // would change the row count.
    const struct {
        const char* archivo;
        std::string detalle;
        std::string mensaje;
    } casos[] = {
        {"numero.isf", bien + "<CONCEPT unidad=\"PZA\" cantidad=\"x\" descrip=\"CUATRO\" precio=\"4\"/>",
         "Error de formato"},
        {"control.isf",
         bien +
             "<CONCEPT unidad=\"PZA\" cantidad=\"1\" descrip=\"CUA&#127;TRO\" precio=\"4\" impuestos=\"\"/>",
         "Error de formato\r\nconcepto 2, descripción: carácter de control DEL en la posición 4"},
    };
    // DEL is the fourth character of CUA, DEL, TRO, counting from 1, in the second row; the
    // expected message names both the row and the position.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.archivo);
        std::ofstream(home.File(c.archivo)) << cabeza + c.detalle + "</DETAILS></QNT_SAVEINVOICE>";
        dialogs.ClearCalls();
        AbreBorrador(f, home.File(c.archivo));
        EXPECT_EQ(Textos(), std::vector<std::string>{c.mensaje});
        // Each refused draft leaves the signature exactly as it was before the open.
        EXPECT_EQ(estado(), antes);
    }
}
