// The text writer over a document model: golden documents, and the rules that decide which pieces
// are written.

#include "XMLFile.h"

#include "../outside/fragments/CfdiSchemaCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One document with its issuer, lists, taxes and complement; the document frees them all. The
// receiver and its address stand beside the document, as the writer takes them.
struct ModelDocument {
    TComprobante comprobante;
    // Allocated here and handed to the document in the constructor. The reference lets the fill
    // functions write through it after the document has taken the pointer.
    TEmisor& emisor = *new TEmisor;
    // These three references come from the issuer's getters, so they must be declared after
    // emisor. Members initialize in declaration order, and moving them above would dereference a
    // reference that is not yet bound.
    TDomicilio& fiscal = *emisor.GetDomicilioFiscal();
    TDomicilio& expedido = *emisor.GetExpedidoEn();
    TRegimenFiscal& regimen = *emisor.GetRegimenFiscal();
    TKeyedList<TConcepto>& conceptos = *new TKeyedList<TConcepto>;
    TImpuestos& impuestos = *new TImpuestos;
    TComplemento& complemento = *new TComplemento;
    // Reaches the document only through the complement (SetImpuestosLocales below), not through a
    // setter of the document itself.
    TImpLocal& impLocal = *new TImpLocal;
    // The receiver and its address are plain members rather than parts of the document. Write
    // passes them straight to BuildReceptor.
    TReceptor receptor;
    TDomicilio receptorDomicilio;

    // Links every allocated part into the document once, so each test sees the same shape whether
    // or not it fills the parts.
    ModelDocument() {
        comprobante.SetEmisor(&emisor);
        comprobante.SetConceptos(&conceptos);
        comprobante.SetImpuestos(&impuestos);
        comprobante.SetComplemento(&complemento);
        complemento.SetImpuestosLocales(&impLocal);
    }

    // A new item of a list of the document.
    template <class T> T& Add(TKeyedList<T>* list, const std::string& key) {
        T* item = new T;
        list->AddObject(key, item);
        return *item;
    }

    // The pieces are joined in document order: head, issuer, receiver, lines, taxes and then the
    // complement. Taxes and complement are read back through the document's getters, so they are
    // the same objects the constructor linked.
    std::string Write() {
        TXMLFile writer;
        std::string text = writer.BuildHead(&comprobante) + writer.BuildEmisor(&comprobante) +
                           writer.BuildReceptor(&receptorDomicilio, &receptor) +
                           writer.BuildConceptos(comprobante.GetConceptos()) +
                           writer.BuildImpuestos(comprobante.GetImpuestos(), &comprobante) +
                           writer.BuildComplemento(complemento.GetImpuestosLocales(), &comprobante);
        // The schema location is filled only after the whole body is built, because
        // FillSchemaLocation chooses its schema pairs by which complement elements appear in the
        // text. The close is appended afterwards.
        return writer.FillSchemaLocation(text) + writer.BuildCierre();
    }
};

// An invoice with everything the writer knows: retained IVA and ISR, a transfer, a local
// retention, customs data and a property account, texts that need escaping.
void FillInvoice(ModelDocument& d) {
    // The figures agree with each other. The transfer of 224.00 is 16 % of 1500.00 − 100.00 =
    // 1400.00. The two retentions 106.67 + 53.33 make the retained total 160.00. The local
    // retention of 14.00 is 1 % of 1400.00.
    TComprobante& c = d.comprobante;
    c.SetVersion("3.2");
    c.SetSerie("B");
    c.SetFolio("250");
    c.SetFecha("2026-12-12T09:30:00");
    c.SetFormaDePago("PAGO EN UNA SOLA EXHIBICION");
    c.SetNoCertificado("20001000000300022815");
    c.SetCertificado("not written");
    c.SetCondicionesDePago("CONTADO");
    c.SetSubTotal("1500.00");
    c.SetDescuento("100.00");
    // The double quotes have to come out as &quot; inside the attribute.
    c.SetMotivoDescuento("PROMOCI\xC3\x93N \"BUEN FIN\"");
    c.SetTipoCambio("1");
    c.SetMoneda("MXN");
    c.SetTotal("1545.00");
    c.SetTipoDeComprobante("ingreso");
    // The literal is split after \xA9 because a hex escape keeps taking hex digits. "\xA9dito"
    // would read the d as part of the escape.
    c.SetMetodoDePago("Efectivo, Tarjeta de Cr\xC3\xA9"
                      "dito");
    c.SetLugarExpedicion("GUADALAJARA, JALISCO");
    c.SetNumCtaPago("4321");
    c.SetTotalImpuestosRetenidos("160.00");
    c.SetTotalImpuestosTrasladados("224.00");
    // A local total that is present and not "0" makes the complement carry the local taxes
    // element; the test of the complement shows "0" counts as none.
    c.SetTotalRetencionesLocales("14.00");
    c.SetTotalTrasladosLocales("0");

    d.emisor.SetRfc("AIG010101AB1");
    d.emisor.SetNombre("\xC3\x81LVAREZ & \xC3\x8D\xC3\x91IGUEZ SA DE CV"); // ÁLVAREZ & ÍÑIGUEZ
    d.regimen.SetRegimen("REGIMEN GENERAL DE LEY PERSONAS MORALES");
    d.fiscal.SetCalle("AV. VALLARTA");
    d.fiscal.SetNoExterior("1500");
    d.fiscal.SetColonia("AMERICANA");
    d.fiscal.SetMunicipio("GUADALAJARA");
    d.fiscal.SetEstado("JALISCO");
    d.fiscal.SetPais("MEXICO");
    d.fiscal.SetCodigoPostal("44160");
    d.expedido.SetCalle("LOPEZ MATEOS");
    d.expedido.SetMunicipio("ZAPOPAN");
    d.expedido.SetEstado("JALISCO");
    d.expedido.SetPais("MEXICO");
    d.expedido.SetCodigoPostal("45050");

    // The ampersand and angle brackets in the receiver's RFC and name exercise escaping in
    // attributes of a second element.
    d.receptor.SetRfc("M&M010101AB2");
    d.receptor.SetNombre("DULCES M&M <NORTE>");
    d.receptorDomicilio.SetCalle("HIDALGO");
    d.receptorDomicilio.SetNoExterior("5");
    d.receptorDomicilio.SetReferencia("FRENTE A LA PLAZA");
    d.receptorDomicilio.SetMunicipio("TEPIC");
    d.receptorDomicilio.SetEstado("NAYARIT");
    d.receptorDomicilio.SetPais("MEXICO");
    d.receptorDomicilio.SetCodigoPostal("63000");

    // The key only identifies the row in its list. The first line carries customs data and the
    // second line carries a property account.
    TConcepto& concepto1 = d.Add(&d.conceptos, "ART-77");
    concepto1.SetCantidad("10");
    concepto1.SetUnidad("PZA");
    concepto1.SetNoIdentificacion("LAMP-01");
    concepto1.SetDescripcion("L\xC3\x81MPARA 60\" DE PIE");
    concepto1.SetValorUnitario("100.00");
    concepto1.SetImporte("1000.00");
    concepto1.SetIdArticulo("ART-77");
    concepto1.SetAduanaNumero("10 47 3807 0001234");
    concepto1.SetAduanaFecha("2026-10-01");
    concepto1.SetAduana("MANZANILLO");
    TConcepto& concepto2 = d.Add(&d.conceptos, "ART-78");
    concepto2.SetCantidad("1");
    concepto2.SetUnidad("MES");
    concepto2.SetDescripcion("RENTA DE LOCAL");
    concepto2.SetValorUnitario("500.00");
    concepto2.SetImporte("500.00");
    concepto2.SetCuentaPredial("14-001-22");

    // Retentions and transfers are kept in separate lists, so the key "IVA" can appear in both
    // without a clash.
    TRetencion& retencionIva = d.Add(d.impuestos.GetRetenciones(), "IVA");
    retencionIva.SetImpuesto("IVA");
    retencionIva.SetImporte("106.67");
    TRetencion& retencionIsr = d.Add(d.impuestos.GetRetenciones(), "ISR");
    retencionIsr.SetImpuesto("ISR");
    retencionIsr.SetImporte("53.33");
    TTraslado& trasladoIva = d.Add(d.impuestos.GetTraslados(), "IVA");
    trasladoIva.SetImpuesto("IVA");
    trasladoIva.SetTasa("16.00");
    trasladoIva.SetImporte("224.00");

    // 1.00 % of 1400.00 is 14.00, the same as the local retained total set on the document.
    TRetencionesLocales& isn = d.Add(d.impLocal.GetRetencionesLocales(), "ISN");
    isn.SetImpLocRetenido("ISN");
    isn.SetTasadeRetencion("1.00");
    isn.SetImporte("14.00");
}

// The public in general, no taxes at all, no complement.
void FillMinimal(ModelDocument& d) {
    // Only the fields this document needs are set. No version, series, folio, discount or tax
    // totals are set, and the receiver has only an RFC and a country.
    TComprobante& c = d.comprobante;
    c.SetFecha("2026-12-12T18:00:00");
    c.SetFormaDePago("PAGO EN UNA SOLA EXHIBICION");
    c.SetNoCertificado("20001000000300022815");
    c.SetSubTotal("50.00");
    c.SetTotal("50.00");
    c.SetTipoDeComprobante("ingreso");
    c.SetMetodoDePago("No identificado");
    c.SetLugarExpedicion("ZAPOPAN, JALISCO");
    d.emisor.SetRfc("AIG010101AB1");
    d.regimen.SetRegimen("REGIMEN DE INCORPORACION FISCAL");
    d.receptor.SetRfc("XAXX010101000");
    d.receptorDomicilio.SetPais("MEXICO");
    TConcepto& concepto = d.Add(&d.conceptos, "1");
    concepto.SetCantidad("1");
    concepto.SetUnidad("SERVICIO");
    concepto.SetDescripcion("CORTE DE CABELLO");
    concepto.SetValorUnitario("50.00");
    concepto.SetImporte("50.00");
}

// The folder comes from QUENTHORA_SOURCE_DIR at build time. The caller treats an empty result as a
// golden file that could not be read.
std::string Golden(const std::string& name) {
    return cfdicheck::ReadFile(std::string(QUENTHORA_SOURCE_DIR) + "/tests/core/golden/" + name);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each case builds a fresh document with its fill function and compares the written text with its
// golden file. When reference data is present, the test also seals the text and validates it
// against the schema.
TEST(XMLFileGolden, DocumentsMatchTheirGoldenTextAndPassTheSchema) {
    struct Case {
        const char* golden;
        void (*fill)(ModelDocument&);
    } cases[] = {
        {"xmlfile_invoice.xml", FillInvoice},
        {"xmlfile_minimal.xml", FillMinimal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // A new model per case, so nothing one fill sets can leak into the other.
        ModelDocument d;
        c.fill(d);
        std::string text = d.Write();
        std::string golden = Golden(c.golden);
        ASSERT_FALSE(golden.empty());
        // The golden file ends with a line break that the text does not have.
        EXPECT_EQ(text + "\n", golden);

        // Without the reference data only the text comparison runs; sealing and validation need
        // it.
        if (!cfdicheck::ReferenceDataPresent())
            continue;
        cfdicheck::ScratchFolder tmp;
        std::string error;
        // On failure Seal returns an empty text and leaves the reason in error, which the next
        // assertion prints.
        std::string sealed = cfdicheck::Seal(text, tmp.Path(), error);
        ASSERT_FALSE(sealed.empty()) << error;
        cfdicheck::WriteFile(tmp.File("sealed.xml"), sealed);
        cfdicheck::CommandResult r = cfdicheck::ValidateFile(tmp.File("sealed.xml"));
        // A status of 0 from the validator is the passing result; otherwise its output explains
        // the failure.
        EXPECT_EQ(r.status, 0) << r.output;
    }
}

// Names are matched regardless of case, accented capitals included ("ELECTRÓNICA" as
// "Electrónica"). They may be separated by a comma with or without a space. Codes keep the order
// of the names and are joined by bare commas, and an empty text gives an empty result.
TEST(XMLFile, PaymentMethodNamesBecomeCodes) {
    struct Case {
        const char* names;
        const char* codes;
    } cases[] = {
        {"Efectivo, Tarjeta de Cr\xC3\xA9"
         "dito",
         "01,04"},
        {"No identificado", "NOIDENTIFICADO"},
        {"Transferencia Electr\xC3\xB3nica de Fondos", "03"},
        {"TRANSFERENCIA ELECTR\xC3\x93NICA DE FONDOS,cheque nominativo", "03,02"},
        {"Tarjeta de D\xC3\xA9"
         "bito, Tarjeta de Servicio, Otros",
         "28,29,99"},
        {"Monedero electr\xC3\xB3nico, Dinero Electr\xC3\xB3nico, Vales de despensa", "05,06,08"},
        {"", ""},
    };
    TXMLFile writer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        EXPECT_EQ(writer.PaymentMethodCodes(c.names), c.codes);
    }
}

// Only &, <, > and " become entities, while the apostrophe in the last case passes through. Some
// accented capitals are changed and lower-case letters are kept.
TEST(XMLFile, EscapeXmlText) {
    struct Case {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"A&B <C> \"D\"", "A&amp;B &lt;C&gt; &quot;D&quot;"},
        {"&lt;", "&amp;lt;"}, // the ampersand of an entity already there is escaped like any other
        {"\xC3\x8D\xC3\x81 \xC3\xAD\xC3\xA1", "IA \xC3\xAD\xC3\xA1"}, // ÍÁ lose the accent, íá keep it
        {"O'NEIL \xC3\x91"
         "O\xC3\x91O \xC3\x89",
         "O'NEIL \xC3\x91"
         "O\xC3\x91O \xC3\x89"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EscapeXmlText(c.text), c.escaped);
    }
}

// The complement is written when a retention has the tax exactly "IVA", which adds the fiscal
// legend. It is also written when a local total is present and is not "0", which adds the local
// taxes. Otherwise the text is empty.
TEST(XMLFile, ComplementOnlyForRetainedIvaOrLocalTotals) {
    struct Case {
        const char* name;
        const char* retention; // "" for none
        const char* retainedLocal;
        const char* transferredLocal;
        bool localTaxes;
        bool legend;
    } cases[] = {
        {"nothing", "", "", "", false, false},
        {"local totals of zero", "ISR", "0", "", false, false},
        {"lower-case iva is not IVA", "iva", "", "0", false, false},
        {"only retained IVA", "IVA", "", "", false, true},
        {"0.00 counts as a total", "", "0.00", "", true, false},
        {"both", "IVA", "", "3.00", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelDocument d;
        // An empty retention name means the case adds no retention row at all.
        if (*c.retention) {
            TRetencion& r = d.Add(d.impuestos.GetRetenciones(), c.retention);
            r.SetImpuesto(c.retention);
            r.SetImporte("1.00");
        }
        // An empty string leaves the local total absent, which counts the same as none.
        d.comprobante.SetTotalRetencionesLocales(c.retainedLocal);
        d.comprobante.SetTotalTrasladosLocales(c.transferredLocal);

        TXMLFile writer;
        std::string text = writer.BuildComplemento(&d.impLocal, &d.comprobante);
        // With neither part due, the whole complement, including its opening tag, is left out.
        if (!c.localTaxes && !c.legend) {
            EXPECT_EQ(text, "");
            continue;
        }
        // rfind with a start position of 0 only matches at the start, so this checks the text
        // begins with the complement tag.
        EXPECT_EQ(text.rfind("<cfdi:Complemento>", 0), 0u);
        EXPECT_EQ(Contains(text, "<implocal:ImpuestosLocales"), c.localTaxes);
        EXPECT_EQ(Contains(text, "<leyendasFisc:LeyendasFiscales"), c.legend);
    }
}

// FillSchemaLocation replaces the " |c|" or " |C|" marker with the schema pairs of the complements
// found later in the text. With none, the marker and its leading blank disappear. The local taxes
// pair is written before the legends pair even when the legends element comes first.
TEST(XMLFile, SchemaLocationPairsFollowTheComplements) {
    TXMLFile writer;
    const std::string head = "<a xsi:schemaLocation=\"ns x.xsd |c|\">";
    const std::string implocal = "http://www.sat.gob.mx/implocal "
                                 "http://www.sat.gob.mx/sitio_internet/cfd/implocal/implocal.xsd";
    EXPECT_EQ(writer.FillSchemaLocation(head), "<a xsi:schemaLocation=\"ns x.xsd\">");
    EXPECT_EQ(writer.FillSchemaLocation(head + "<l ImpLocRetenido=\"X\"/>"),
              "<a xsi:schemaLocation=\"ns x.xsd " + implocal + "\"><l ImpLocRetenido=\"X\"/>");
    EXPECT_EQ(writer.FillSchemaLocation("<a s=\"x |C|\"><LeyendasFisc/><ImpLoc/>"),
              "<a s=\"x " + implocal + " " + kLeyendasFiscalesSchemaPair + "\"><LeyendasFisc/><ImpLoc/>");
}

// Without totals the element is still written. It is self-closing when there is nothing inside,
// and it holds transfer rows when there are some.
TEST(XMLFile, TaxesWithoutTotalsStillCloseTheElement) {
    ModelDocument d;
    TXMLFile writer;
    // No totals and no lines: an empty element.
    EXPECT_EQ(writer.BuildImpuestos(&d.impuestos, &d.comprobante), "<cfdi:Impuestos />");
    // No totals but a transfer line: the line is kept inside a closed element.
    TTraslado& t = d.Add(d.impuestos.GetTraslados(), "IVA");
    t.SetImpuesto("IVA");
    t.SetTasa("0");
    t.SetImporte("0.00");
    EXPECT_EQ(writer.BuildImpuestos(&d.impuestos, &d.comprobante),
              "<cfdi:Impuestos><cfdi:Traslados><cfdi:Traslado impuesto=\"IVA\" tasa=\"0\" "
              "importe=\"0.00\"/></cfdi:Traslados></cfdi:Impuestos>");
    // Retentions are written only with a retained total.
    TRetencion& r = d.Add(d.impuestos.GetRetenciones(), "ISR");
    r.SetImpuesto("ISR");
    r.SetImporte("5.00");
    // Only the transferred total is set here, so the ISR retention stays out although it is in the
    // list.
    d.comprobante.SetTotalImpuestosTrasladados("0.00");
    EXPECT_FALSE(Contains(writer.BuildImpuestos(&d.impuestos, &d.comprobante), "Retenciones"));
}

// Sales with no transferred tax, or with a total and no row of its kind: the standard takes neither
// list empty, so a list without rows is left out and the totals stay as the figures give them.
TEST(XMLFile, ATaxListWithoutRowsIsLeftOutAndTheDocumentPassesTheSchema) {
    struct Row {
        const char* impuesto;
        const char* tasa; // empty for a retention
        const char* importe;
    };
    struct Case {
        const char* name;
        const char* transferred;
        const char* retained;
        std::vector<Row> rows;
        const char* localTransferred; // an ISH of that amount, when not empty
        const char* total;
        std::string impuestos;
    };
    const std::vector<Case> cases = {
        {"exempt, transferred total 0.00",
         "0.00",
         "",
         {},
         "",
         "50.00",
         "<cfdi:Impuestos totalImpuestosTrasladados=\"0.00\"></cfdi:Impuestos>"},
        {"exempt, transferred total 0",
         "0",
         "",
         {},
         "",
         "50.00",
         "<cfdi:Impuestos totalImpuestosTrasladados=\"0\"></cfdi:Impuestos>"},
        {"an ISR retention alone",
         "",
         "5.00",
         {{"ISR", "", "5.00"}},
         "",
         "45.00",
         "<cfdi:Impuestos totalImpuestosRetenidos=\"5.00\"><cfdi:Retenciones><cfdi:Retencion "
         "impuesto=\"ISR\" "
         "importe=\"5.00\"/></cfdi:Retenciones></cfdi:Impuestos>"},
        {"retentions with transferred 0.00",
         "0.00",
         "10.33",
         {{"ISR", "", "5.00"}, {"IVA", "", "5.33"}},
         "",
         "39.67",
         "<cfdi:Impuestos totalImpuestosRetenidos=\"10.33\" "
         "totalImpuestosTrasladados=\"0.00\"><cfdi:Retenciones>"
         "<cfdi:Retencion impuesto=\"ISR\" importe=\"5.00\"/><cfdi:Retencion impuesto=\"IVA\" "
         "importe=\"5.33\"/></cfdi:Retenciones></cfdi:Impuestos>"},
        {"a local tax with transferred 0.00",
         "0.00",
         "",
         {},
         "1.50",
         "51.50",
         "<cfdi:Impuestos totalImpuestosTrasladados=\"0.00\"></cfdi:Impuestos>"},
        {"IVA at 16 % with retained 0.00 and no retention",
         "8.00",
         "0.00",
         {{"IVA", "16.00", "8.00"}},
         "",
         "58.00",
         "<cfdi:Impuestos totalImpuestosRetenidos=\"0.00\" "
         "totalImpuestosTrasladados=\"8.00\"><cfdi:Traslados>"
         "<cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" "
         "importe=\"8.00\"/></cfdi:Traslados></cfdi:Impuestos>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelDocument d;
        FillMinimal(d);
        d.comprobante.SetTotalImpuestosTrasladados(c.transferred);
        d.comprobante.SetTotalImpuestosRetenidos(c.retained);
        d.comprobante.SetTotal(c.total);
        int n = 0;
        for (const Row& row : c.rows) {
            // Keys come from a counter rather than the tax name, so two rows of different kinds,
            // or of the same tax, never share a key.
            const std::string key = std::to_string(n++);
            // A rate marks a transfer, and an empty rate marks a retention.
            if (*row.tasa) {
                TTraslado& t = d.Add(d.impuestos.GetTraslados(), key);
                t.SetImpuesto(row.impuesto);
                t.SetTasa(row.tasa);
                t.SetImporte(row.importe);
            } else {
                TRetencion& r = d.Add(d.impuestos.GetRetenciones(), key);
                r.SetImpuesto(row.impuesto);
                r.SetImporte(row.importe);
            }
        }
        // A local transfer changes only the complement. The case "a local tax with transferred
        // 0.00" expects the same taxes element as the exempt case.
        if (*c.localTransferred) {
            d.comprobante.SetTotalTrasladosLocales(c.localTransferred);
            TTrasladosLocales& ish = d.Add(d.impLocal.GetTrasladosLocales(), "ISH");
            ish.SetImpLocTrasladado("ISH");
            ish.SetTasadeTraslado("3.00");
            ish.SetImporte(c.localTransferred);
        }
        const std::string text = d.Write();
        // Looking for the expected element right after the concepts' close checks both its text
        // and its place in the document.
        EXPECT_TRUE(Contains(text, "</cfdi:Conceptos>" + c.impuestos)) << text;
        EXPECT_FALSE(Contains(text, "<cfdi:Traslados></cfdi:Traslados>")) << text;
        EXPECT_FALSE(Contains(text, "<cfdi:Retenciones></cfdi:Retenciones>")) << text;

        if (!cfdicheck::ReferenceDataPresent())
            continue;
        cfdicheck::ScratchFolder tmp;
        std::string error;
        const std::string sealed = cfdicheck::Seal(text, tmp.Path(), error);
        ASSERT_FALSE(sealed.empty()) << error;
        cfdicheck::WriteFile(tmp.File("sealed.xml"), sealed);
        const cfdicheck::CommandResult r = cfdicheck::ValidateFile(tmp.File("sealed.xml"));
        EXPECT_EQ(r.status, 0) << r.output;
    }
}

// An empty concept list still gives an open and a close tag, unlike the taxes element, which
// self-closes when empty.
TEST(XMLFile, EmptyConceptListGivesTheBareElement) {
    TKeyedList<TConcepto> none;
    EXPECT_EQ(TXMLFile().BuildConceptos(&none), "<cfdi:Conceptos></cfdi:Conceptos>");
}

} // namespace
