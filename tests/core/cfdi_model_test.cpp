// The document model: what a new object holds, how references and texts are kept.

#include "Comprobante.h"
#include "ConceptosOP.h"
#include "CuentaPredial.h"
#include "InformacionAdicional.h"
#include "InformacionAduanera.h"
#include "Receptor.h"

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

    // The issuer comes with two distinct empty addresses and an empty regime.
    TEmisor emisor;
    std::unique_ptr<TDomicilio> fiscal(emisor.GetDomicilioFiscal());
    std::unique_ptr<TDomicilio> expedido(emisor.GetExpedidoEn());
    std::unique_ptr<TRegimenFiscal> regimen(emisor.GetRegimenFiscal());
    ASSERT_NE(fiscal, nullptr);
    ASSERT_NE(expedido, nullptr);
    ASSERT_NE(regimen, nullptr);
    EXPECT_NE(fiscal.get(), expedido.get());
    EXPECT_EQ(fiscal->GetCalle(), "");
    EXPECT_EQ(regimen->GetRegimen(), "");

    conceptosItem item;
    EXPECT_EQ(item.noIdentificacion, "");
}

TEST(CfdiModel, SettingAnAddressReplacesTheReferenceAndFreesNothing) {
    TEmisor emisor;
    std::unique_ptr<TDomicilio> created(emisor.GetDomicilioFiscal());
    std::unique_ptr<TDomicilio> expedido(emisor.GetExpedidoEn());
    std::unique_ptr<TRegimenFiscal> regimen(emisor.GetRegimenFiscal());
    created->SetCalle("JUAREZ");

    TDomicilio other;
    emisor.SetDomicilioFiscal(&other);
    EXPECT_EQ(emisor.GetDomicilioFiscal(), &other);
    // The address made by the issuer is still alive and untouched (the unique_ptr frees it).
    EXPECT_EQ(created->GetCalle(), "JUAREZ");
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
    TConcepto first, second;
    first.SetDescripcion("UNO");
    second.SetDescripcion("DOS");
    EXPECT_EQ(list.AddObject("ART-1", &first), 0);
    EXPECT_EQ(list.AddObject("ART-1", &second), 1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(0), "ART-1");
    EXPECT_EQ(list.Strings(1), "ART-1");
    EXPECT_EQ(list.Objects(0)->GetDescripcion(), "UNO");
    EXPECT_EQ(list.Objects(1)->GetDescripcion(), "DOS");
    EXPECT_THROW(list.Objects(2), std::out_of_range);
    EXPECT_THROW(list.Strings(-1), std::out_of_range);
}
