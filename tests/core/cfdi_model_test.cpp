// The document model: what a new object holds, how references and texts are kept, and how the
// document's arena frees every part once.

#include "Comprobante.h"
#include "ConceptosOP.h"
#include "CuentaPredial.h"
#include "InformacionAdicional.h"
#include "InformacionAduanera.h"
#include "Receptor.h"
#include "XMLFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(CfdiModel, NewObjectsHoldEmptyTextsAndOnlyTheSubObjectsTheyCreate) {
    TComprobante c;
    EXPECT_EQ(c.GetEmisor(), nullptr);
    EXPECT_EQ(c.GetConceptos(), nullptr);
    EXPECT_EQ(c.GetImpuestos(), nullptr);
    EXPECT_EQ(c.GetComplemento(), nullptr);
    EXPECT_EQ(c.GetSerie(), "");
    EXPECT_EQ(c.GetTotalTrasladosLocales(), "");

    TComplemento complemento;
    EXPECT_EQ(complemento.GetImpuestosLocales(), nullptr);

    TImpuestos impuestos;
    EXPECT_EQ(impuestos.GetRetenciones()->Count(), 0);
    EXPECT_EQ(impuestos.GetTraslados()->Count(), 0);

    // The issuer comes with two distinct empty addresses and an empty regime, freed with it.
    TEmisor emisor;
    TDomicilio* fiscal = emisor.GetDomicilioFiscal();
    TDomicilio* expedido = emisor.GetExpedidoEn();
    TRegimenFiscal* regimen = emisor.GetRegimenFiscal();
    ASSERT_NE(fiscal, nullptr);
    ASSERT_NE(expedido, nullptr);
    ASSERT_NE(regimen, nullptr);
    EXPECT_NE(fiscal, expedido);
    EXPECT_EQ(fiscal->GetCalle(), "");
    EXPECT_EQ(regimen->GetRegimen(), "");

    conceptosItem item;
    EXPECT_EQ(item.noIdentificacion, "");
}

TEST(CfdiModel, SettingAnAddressReplacesTheReferenceAndKeepsTheOldOneAlive) {
    TEmisor emisor;
    TDomicilio* created = emisor.GetDomicilioFiscal();
    created->SetCalle("JUAREZ");

    TDomicilio* other = new TDomicilio;
    emisor.SetDomicilioFiscal(other);
    EXPECT_EQ(emisor.GetDomicilioFiscal(), other);
    // The address made by the issuer is no longer reachable through it but lives on untouched, and
    // may stand in another place; each address is freed once, with the issuer.
    EXPECT_EQ(created->GetCalle(), "JUAREZ");
    emisor.SetExpedidoEn(created);
    emisor.SetDomicilioFiscal(created);
    EXPECT_EQ(emisor.GetExpedidoEn(), emisor.GetDomicilioFiscal());
    emisor.SetRegimenFiscal(nullptr);
    EXPECT_EQ(emisor.GetRegimenFiscal(), nullptr);
}

TEST(CfdiModel, TextsAreCopiesOfTheCallersText) {
    TComprobante c;
    std::string serie = "A";
    c.SetSerie(serie);
    serie += "B";
    EXPECT_EQ(c.GetSerie(), "A");

    std::string copy = c.GetSerie();
    copy += "Z";
    EXPECT_EQ(c.GetSerie(), "A");

    TInformacionAdicional info;
    info.SetId("1");
    info.SetValor("logo.bmp");
    info.SetTitulo("GERENTE");
    info.SetCargo("VENTAS");
    info.SetArea("NORTE");
    EXPECT_EQ(info.GetId() + info.GetValor() + info.GetTitulo() + info.GetCargo() + info.GetArea(),
              "1logo.bmpGERENTEVENTASNORTE");

    TInformacionAduanera aduana;
    aduana.SetNumero("123");
    aduana.SetFecha("2026-01-02");
    aduana.SetAduana("TIJUANA");
    TCuentaPredial predial;
    predial.SetNumero("77");
    EXPECT_EQ(aduana.GetNumero() + aduana.GetFecha() + aduana.GetAduana() + predial.GetNumero(),
              "1232026-01-02TIJUANA77");
}

TEST(CfdiModel, ListsKeepItemsWithTheSameKeyInOrder) {
    TKeyedList<TConcepto> list;
    TConcepto* first = new TConcepto;
    TConcepto* second = new TConcepto;
    first->SetDescripcion("UNO");
    second->SetDescripcion("DOS");
    EXPECT_EQ(list.AddObject("ART-1", first), 0);
    EXPECT_EQ(list.AddObject("ART-1", second), 1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(0), "ART-1");
    EXPECT_EQ(list.Strings(1), "ART-1");
    EXPECT_EQ(list.Objects(0)->GetDescripcion(), "UNO");
    EXPECT_EQ(list.Objects(1)->GetDescripcion(), "DOS");
    EXPECT_THROW(list.Objects(2), std::out_of_range);
    EXPECT_THROW(list.Strings(-1), std::out_of_range);
}

namespace {

// Counts the living objects of its kind, so that a test sees when the model frees them.
struct Counted {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

} // namespace

TEST(CfdiModelArena, ListItemsAreFreedOnceWhenTheirLastHolderGoes) {
    const int before = TModelArena::OpenArenas();
    {
        // An item added twice, and items the list forgot, are freed once, with the list.
        TKeyedList<Counted> list;
        Counted* item = new Counted;
        list.AddObject("A", item);
        list.AddObject("B", item);
        list.AddObject("C", new Counted);
        list.Clear();
        EXPECT_EQ(Counted::alive, 2);
        list.AddObject("A", item);
        EXPECT_EQ(list.Objects(0), item);
    }
    EXPECT_EQ(Counted::alive, 0);

    {
        // An item in two lists lives until both have gone, whichever goes first.
        auto first = std::make_unique<TKeyedList<Counted>>();
        TKeyedList<Counted> second;
        Counted* shared = new Counted;
        first->AddObject("S", shared);
        first->AddObject("F", new Counted);
        second.AddObject("S", shared);
        first.reset();
        EXPECT_EQ(Counted::alive, 2);
        EXPECT_EQ(second.Objects(0), shared);
    }
    EXPECT_EQ(Counted::alive, 0);

    {
        // A list handed to another brings its items along; they go with the outer list.
        TKeyedList<TKeyedList<Counted>> outer;
        auto* inner = new TKeyedList<Counted>;
        inner->AddObject("I", new Counted);
        outer.AddObject("L", inner);
        inner->AddObject("J", new Counted); // still the outer list's arena
        EXPECT_EQ(Counted::alive, 2);
        EXPECT_EQ(TModelArena::OpenArenas(), before + 1);
    }
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(TModelArena::OpenArenas(), before);
}

// A document with every part set, parts replaced, parts standing in two places and an issuer shared
// with a second document: it is written, then dropped, and no arena stays open. Under the sanitizers
// (scripts/sanitize) any part freed twice, too early or never fails this test.
TEST(CfdiModelArena, DroppingAFullDocumentFreesEveryPartOnce) {
    const int before = TModelArena::OpenArenas();
    {
        auto document = std::make_unique<TComprobante>();
        TComprobante& c = *document;
        c.SetSerie("A");
        c.SetTotalImpuestosRetenidos("1.00");
        c.SetTotalRetencionesLocales("2.00");

        auto* emisor = new TEmisor;
        c.SetEmisor(emisor);
        emisor->SetRfc("AAA010101AAA");
        emisor->SetExpedidoEn(emisor->GetDomicilioFiscal()); // one address in two places
        emisor->SetRegimenFiscal(new TRegimenFiscal);        // the regime it made becomes unreachable
        emisor->GetRegimenFiscal()->SetRegimen("GENERAL");

        auto* conceptos = new TKeyedList<TConcepto>;
        auto* concepto = new TConcepto;
        concepto->SetDescripcion("UNO");
        conceptos->AddObject("1", concepto);
        conceptos->AddObject("1", concepto);
        c.SetConceptos(conceptos);
        c.SetConceptos(new TKeyedList<TConcepto>); // the first list lives on, unreachable
        c.GetConceptos()->AddObject("1", concepto);

        auto* replaced = new TImpuestos;
        auto* traslado = new TTraslado;
        replaced->GetTraslados()->AddObject("IVA", traslado);
        c.SetImpuestos(replaced);
        auto* impuestos = new TImpuestos;
        c.SetImpuestos(impuestos);
        impuestos->GetTraslados()->AddObject("IVA", traslado); // in the replaced taxes too
        auto* retencion = new TRetencion;
        retencion->SetImpuesto("IVA");
        impuestos->GetRetenciones()->AddObject("IVA", retencion);

        // The complement is filled before it joins the document.
        auto* complemento = new TComplemento;
        auto* impLocal = new TImpLocal;
        impLocal->GetRetencionesLocales()->AddObject("ISN", new TRetencionesLocales);
        impLocal->GetTrasladosLocales()->AddObject("ISH", new TTrasladosLocales);
        complemento->SetImpuestosLocales(impLocal);
        c.SetComplemento(complemento);

        TComprobante second;
        second.SetEmisor(emisor);
        second.SetComplemento(complemento);

        TXMLFile writer;
        TReceptor receptor;
        TDomicilio receptorDomicilio;
        std::string text = writer.BuildHead(&c) + writer.BuildEmisor(&c) +
                           writer.BuildReceptor(&receptorDomicilio, &receptor) +
                           writer.BuildConceptos(c.GetConceptos()) + writer.BuildImpuestos(impuestos, &c) +
                           writer.BuildComplemento(impLocal, &c);
        EXPECT_NE(text.find("rfc=\"AAA010101AAA\""), std::string::npos);
        EXPECT_NE(text.find("descripcion=\"UNO\""), std::string::npos);
        EXPECT_NE(text.find("<implocal:ImpuestosLocales"), std::string::npos);

        document.reset();
        EXPECT_EQ(TModelArena::OpenArenas(), before + 1);
        // What the two documents share lives on with the second.
        EXPECT_EQ(second.GetEmisor()->GetRfc(), "AAA010101AAA");
        EXPECT_EQ(second.GetEmisor()->GetRegimenFiscal()->GetRegimen(), "GENERAL");
        EXPECT_EQ(second.GetComplemento()->GetImpuestosLocales()->GetRetencionesLocales()->Count(), 1);
    }
    EXPECT_EQ(TModelArena::OpenArenas(), before);
}
