// The draft binding over its XML, and reading back stored descriptions; no window.

#include "DraftText.h"
#include "Exceptions.h"
#include "QNT_SAVEINVOICE.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

// An empty document gets its root element from GetQNT_SAVEINVOICE, and each section getter creates
// its child element on first use, so the serialized XML grows step by step as the expectations
// show.
TEST(DraftBinding, EmptyDocumentGetsTheRootOnlyAndGettersAddChildren) {
    TXMLDocument doc;
    TXMLQNT_SAVEINVOICE draft = GetQNT_SAVEINVOICE(doc);
    EXPECT_EQ(draft.Node().XML(), "<QNT_SAVEINVOICE/>");
    TXMLHEAD head = draft.Get_HEAD();
    EXPECT_EQ(draft.Node().XML(), "<QNT_SAVEINVOICE><HEAD/></QNT_SAVEINVOICE>");
    // A text getter adds the absent attribute empty; the same child comes back.
    EXPECT_EQ(head.Get_Descuento(), "");
    // Asking for HEAD again finds the element already made rather than adding a second one, and
    // the empty Descuento attribute written by the text getter is now in it.
    EXPECT_EQ(draft.Get_HEAD().Node().XML(), "<HEAD Descuento=\"\"/>");
    // Number getters of absent values fail, tret_iva reads 0.
    TXMLTAXES taxes = draft.Get_TAXES();
    EXPECT_THROW(taxes.Get_iva(), EConvertError);
    EXPECT_THROW(head.Get_Tipo(), EConvertError);
    EXPECT_THROW(taxes.Get_ret_iva(), EConvertError);
    EXPECT_DOUBLE_EQ(taxes.Get_tret_iva(), 0);
    taxes.Set_tret_iva(10.666667);
    EXPECT_DOUBLE_EQ(taxes.Get_tret_iva(), 10.666667);
    // Unlike the text getter, the failed number getters leave nothing behind: the failed Get_iva
    // added no attribute, and only tret_iva, which was set, is written.
    EXPECT_FALSE(taxes.Node().HasAttribute("iva"));
}

TEST(DraftBinding, ValueForms) {
    TXMLDocument doc;
    TXMLQNT_SAVEINVOICE draft = GetQNT_SAVEINVOICE(doc);
    TXMLTAXES t = draft.Get_TAXES();
    TXMLHEAD h = draft.Get_HEAD();
    t.Set_iva(16);
    t.Set_descuento(0.5);
    t.Set_tasa_local(1250.75);
    t.Set_tret_isr(1.0 / 3);
    t.Set_ret_iva(true);
    t.Set_isn(false);
    h.Set_moneda(-1);
    h.Set_Tipo(1);
    // Set_forma refuses 128 while Set_moneda takes -1, and the refused value never reaches the XML
    // checked below.
    EXPECT_THROW(h.Set_forma(128), EConvertError);
    // Numbers are written without trailing zeros, a third with 15 significant digits, and booleans
    // as True and False.
    EXPECT_EQ(t.Node().XML(), "<TAXES iva=\"16\" descuento=\"0.5\" tasa_local=\"1250.75\" "
                              "tret_isr=\"0.333333333333333\" ret_iva=\"True\" isn=\"False\"/>");
    EXPECT_EQ(h.Node().XML(), "<HEAD moneda=\"-1\" Tipo=\"1\"/>");

    // Flags in any letter case or as numbers (the receipt and waybill editors write 1 and 0).
    struct Bandera {
        const char* texto;
        bool valor;
    };
    // Any number reads as a flag: zero is false and every other value, negative or fractional, is
    // true.
    for (const Bandera& b :
         {Bandera{"True", true}, Bandera{"false", false}, Bandera{"TRUE", true}, Bandera{"1", true},
          Bandera{"0", false}, Bandera{"-1", true}, Bandera{"2.5", true}}) {
        t.Node().SetAttribute("local", b.texto);
        EXPECT_EQ(t.Get_local(), b.valor) << b.texto;
    }
    // Unlike tret_iva, an empty flag is not read as false; it throws like any other word.
    for (const char* malo : {"", "si", "x1"}) {
        t.Node().SetAttribute("local", malo);
        EXPECT_THROW(t.Get_local(), EConvertError) << malo;
    }
    // An exponent is accepted, but a comma as decimal separator is not.
    t.Node().SetAttribute("iva", "1.6E1");
    EXPECT_DOUBLE_EQ(t.Get_iva(), 16);
    t.Node().SetAttribute("iva", "16,0");
    EXPECT_THROW(t.Get_iva(), EConvertError);
    // 200 fails when moneda is read, just as 128 failed when forma was written.
    h.Node().SetAttribute("moneda", "200");
    EXPECT_THROW(h.Get_moneda(), EConvertError);
    // An empty tret_iva reads 0 just like an absent one, while text that is not a number still
    // throws.
    t.Node().SetAttribute("tret_iva", "");
    EXPECT_DOUBLE_EQ(t.Get_tret_iva(), 0);
    t.Node().SetAttribute("tret_iva", "abc");
    EXPECT_THROW(t.Get_tret_iva(), EConvertError);
}

TEST(DraftBinding, DetailsItemsAreTheConceptChildren) {
    TXMLDocument doc;
    doc.SetXML("<QNT_SAVEINVOICE><DETAILS><CONCEPT unidad=\"PZA\"/><NOTA/><CONCEPT unidad=\"KG\"/>"
               "</DETAILS></QNT_SAVEINVOICE>");
    // A document that already holds a draft is returned as it is; rows go after the existing ones.
    TXMLDETAILS d = GetQNT_SAVEINVOICE(doc).Get_DETAILS();
    // Count and Get_Item see only the CONCEPT children: NOTA is skipped, so index 1 is the second
    // CONCEPT, KG.
    ASSERT_EQ(d.Count(), 2);
    EXPECT_EQ(d.Get_Item(1).Get_unidad(), "KG");
    // Reading outside 0 to Count-1 throws EListError in both directions.
    EXPECT_THROW(d.Get_Item(2), EListError);
    EXPECT_THROW(d.Get_Item(-1), EListError);
    d.Add().Set_unidad("LT");
    d.Insert(1).Set_unidad("M");
    d.Insert(0).Set_unidad("CAJA");
    // After Add and the two Inserts the list holds five items, so index 6 lies past the end and
    // Insert refuses it.
    EXPECT_THROW(d.Insert(6), EListError);
    std::vector<std::string> unidades;
    for (int i = 0; i < d.Count(); ++i)
        unidades.push_back(d.Get_Item(i).Get_unidad());
    // Trace: PZA KG, then Add appends LT, Insert(1) puts M before KG, and Insert(0) puts CAJA
    // first.
    EXPECT_EQ(unidades, (std::vector<std::string>{"CAJA", "PZA", "M", "KG", "LT"}));
    d.Delete(1);
    // Delete(1) drops PZA; Remove finds CAJA at index 0, returns that index and drops it, leaving
    // M, KG, LT.
    EXPECT_EQ(d.Remove(d.Get_Item(0)), 0);
    EXPECT_EQ(d.Count(), 3);
    EXPECT_EQ(d.Get_Item(0).Get_unidad(), "M");
    d.Clear();
    EXPECT_EQ(d.Count(), 0);
    // Clear removes only the CONCEPT children; the NOTA element stays.
    EXPECT_EQ(d.Node().XML(), "<DETAILS><NOTA/></DETAILS>");
}

TEST(DraftBinding, AdditionalFieldsAndTemplates) {
    TXMLDocument doc;
    TXMLQNT_SAVEINVOICE draft = GetQNT_SAVEINVOICE(doc);
    TXMLADITIONAL a = draft.Get_ADITIONAL();
    // Get_OPC(k) reaches the same elements as the fixed getters OPC1 to OPC6, so its indexes run
    // from 1 to 6.
    for (int k = 1; k <= 6; ++k)
        a.Get_OPC(k).Set_VALUE("v" + std::to_string(k));
    EXPECT_EQ(a.Get_OPC1().Get_VALUE(), "v1");
    EXPECT_EQ(a.Get_OPC6().Get_VALUE(), "v6");
    EXPECT_THROW(a.Get_OPC(7), EListError);
    // Six children prove that Get_OPC1 and Get_OPC6 reused the elements made through Get_OPC
    // instead of adding new ones.
    EXPECT_EQ(a.Node().ChildNodes().Count(), 6);
    draft.Get_TEMPLATES().Set_FORMAT("f");
    // Setting FORMAT leaves TEMPLATE absent, and its getter reads that as empty text.
    EXPECT_EQ(draft.Get_TEMPLATES().Get_TEMPLATE(), "");
    EXPECT_EQ(draft.Get_RDETAILS().Get_NPredial(), "");
}

TEST(DraftBinding, LoadFailures) {
    TempFolder tmp;
    // A missing file, truncated XML, another root element, the right root name inside a namespace
    // and an in-memory document with another root all raise EXMLDocError.
    EXPECT_THROW(LoadQNT_SAVEINVOICE(tmp.File("falta.isf")), EXMLDocError);
    WriteTextFile(tmp.File("roto.isf"), "<QNT_SAVEINVOICE><HEAD>");
    EXPECT_THROW(LoadQNT_SAVEINVOICE(tmp.File("roto.isf")), EXMLDocError);
    WriteTextFile(tmp.File("otro.isf"), "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\"/>");
    EXPECT_THROW(LoadQNT_SAVEINVOICE(tmp.File("otro.isf")), EXMLDocError);
    WriteTextFile(tmp.File("ns.isf"), "<QNT_SAVEINVOICE xmlns=\"urn:x\"/>");
    EXPECT_THROW(LoadQNT_SAVEINVOICE(tmp.File("ns.isf")), EXMLDocError);
    TXMLDocument otro;
    otro.SetXML("<OTRO/>");
    EXPECT_THROW(GetQNT_SAVEINVOICE(otro), EXMLDocError);

    // The loaded document lives as long as a node taken from it.
    WriteTextFile(tmp.File("bien.isf"),
                  "<?xml version=\"1.0\"?>\n<QNT_SAVEINVOICE><HEAD Tipo=\"2\"/>"
                  "<DETAILS><CONCEPT descrip=\"A&amp;amp;B\"/></DETAILS></QNT_SAVEINVOICE>");
    // The document returned by LoadQNT_SAVEINVOICE is a temporary, yet the concept taken from it
    // stays usable after that expression ends.
    TXMLCONCEPT c = LoadQNT_SAVEINVOICE(tmp.File("bien.isf")).Get_DETAILS().Get_Item(0);
    // The XML parser undoes one level of escaping, so the twice-escaped ampersand in the file
    // reads as &amp; through the binding; DraftText undoes the second level.
    EXPECT_EQ(c.Get_descrip(), "A&amp;B");
    EXPECT_EQ(LoadQNT_SAVEINVOICE(tmp.File("bien.isf")).Get_HEAD().Get_Tipo(), 2);
}

TEST(DraftText, StoredDescriptionsReadBackAsTyped) {
    struct Caso {
        const char* guardado;
        const char* leido;
    };
    // DescriptionFromDraft decodes only the five named entities, in lowercase and closed by a
    // semicolon, one level at a time; other text, empty text included, passes through unchanged.
    for (const Caso& c : {
             Caso{"A&amp;B", "A&B"},
             Caso{"&amp;amp;", "&amp;"}, // one level only
             Caso{"&quot;x&quot; &apos;y&apos; &lt;z&gt;", "\"x\" 'y' <z>"},
             Caso{"&AMP; & &amp", "&AMP; & &amp"},
             Caso{"Ã©xito cañÃ³n", "éxito cañón"},   // the 8-bit form: two characters per letter
             Caso{"AÑO DIÃ\u2030SEL", "AÑO DIÉSEL"}, // "Ñ" stored as itself; É as C3 89
             Caso{"Ã¢â€šÂ¬", "â‚¬"},                 // one level of repair only
             Caso{"éxito ñ € Ł", "éxito ñ € Ł"},     // UTF-8 text stays
             Caso{"Ã", "Ã"},
             Caso{"", ""},
         })
        EXPECT_EQ(DraftText::DescriptionFromDraft(c.guardado), c.leido) << c.guardado;
}
