// Sealing one 6 KB invoice with a 2048-bit key, against the floor measured in the same run: one
// libxslt transformation with an already compiled stylesheet plus one OpenSSL signature.

#include "CadenaOriginal.h"
#include "Digest.h"
#include "IssuerIdentity.h"
#include "RsaPrivateKey.h"
#include "Signer.h"
#include "TempFolder.h"
#include "XMLDocument.h"
#include "XsltStylesheet.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

std::string Concept(int i) {
    return "    <cfdi:Concepto cantidad=\"" + std::to_string(i) +
           "\" unidad=\"PIEZA\" noIdentificacion=\"SKU-" + std::to_string(1000 + i) +
           "\" descripcion=\"Artículo de prueba número " + std::to_string(i) +
           " con descripción larga\" valorUnitario=\"125.50\" importe=\"125.50\"/>\n";
}

std::string Invoice(const std::string& noCertificado) {
    std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" version=\"3.2\" serie=\"A\" "
        "folio=\"1\" "
        "fecha=\"2026-12-13T10:15:00\" sello=\"\" formaDePago=\"Pago en una sola exhibición\" "
        "noCertificado=\"" +
        noCertificado +
        "\" certificado=\"\" subTotal=\"1000.00\" total=\"1160.00\" tipoDeComprobante=\"ingreso\" "
        "metodoDePago=\"01\" LugarExpedicion=\"Querétaro, Qro.\">\n"
        "  <cfdi:Emisor rfc=\"AAA010101AAA\" nombre=\"EMPRESA DE PRUEBA SA DE CV\">\n"
        "    <cfdi:DomicilioFiscal calle=\"Av. Constituyentes\" noExterior=\"12\" colonia=\"Centro\" "
        "municipio=\"Querétaro\" estado=\"Querétaro\" pais=\"México\" codigoPostal=\"76000\"/>\n"
        "    <cfdi:RegimenFiscal Regimen=\"Régimen General de Ley Personas Morales\"/>\n"
        "  </cfdi:Emisor>\n"
        "  <cfdi:Receptor rfc=\"XAXX010101000\" nombre=\"PÚBLICO EN GENERAL\"/>\n"
        "  <cfdi:Conceptos>\n";
    std::string tail =
        "  </cfdi:Conceptos>\n"
        "  <cfdi:Impuestos totalImpuestosTrasladados=\"160.00\">\n"
        "    <cfdi:Traslados><cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" importe=\"160.00\"/>"
        "</cfdi:Traslados>\n"
        "  </cfdi:Impuestos>\n"
        "</cfdi:Comprobante>\n";
    std::string body;
    for (int i = 1; head.size() + body.size() + tail.size() < 6 * 1024; ++i)
        body += Concept(i);
    return head + body + tail;
}

// One set-up for every benchmark: a key, a certificate, "ostring.xsl" in a temporary current folder.
struct Setup {
    TempFolder tmp;
    IssuerIdentity id;
    std::string text;
    std::unique_ptr<CurrentFolder> here;

    Setup() {
        IssuerOptions options;
        options.bits = 2048;
        id = MakeIssuerIdentity(tmp.Path(), options);
        text = Invoice(id.certificateNumber);
        std::string own = std::string(QUENTHORA_SOURCE_DIR) + "/resources/ostring.xsl";
        std::string published =
            std::string(QUENTHORA_CFDI_DIR) + "/sat/cfd/3/cadenaoriginal_3_2/cadenaoriginal_3_2.xslt";
        if (fs::exists(own))
            fs::copy_file(own, tmp.File("ostring.xsl"));
        else if (fs::exists(published))
            WriteTextFile(
                tmp.File("ostring.xsl"),
                "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                "<xsl:import href=\"file://" +
                    published + "\"/></xsl:stylesheet>");
        else
            throw std::runtime_error("no cadena stylesheet");
        here = std::make_unique<CurrentFolder>(tmp.Path());
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void BM_SealInvoice(benchmark::State& state) {
    Setup& s = Shared();
    // Each document is sealed into a file of its own, as the editors do.
    std::string folder = s.tmp.MakeFolder("sealed-" + std::to_string(state.iterations()) + "-" +
                                          std::to_string(state.max_iterations));
    size_t n = 0;
    auto seal = [&] {
        TSigner signer;
        signer.SetCertificateFile(s.id.certificateFile);
        signer.SetKeyFile(s.id.keyFile);
        signer.SetKeyPassword(s.id.password);
        signer.SetXmlFile(folder + "/A" + std::to_string(++n) + ".xml");
        signer.SetXmlText(s.text);
        int32_t status = signer.Sign(0);
        return status == SignerOk ? signer.Sello : std::string();
    };
    if (seal().size() != 344) {
        state.SkipWithError("sealing failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(seal());
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(s.text.size()) + " bytes");
    fs::remove_all(folder);
}
BENCHMARK(BM_SealInvoice)->Unit(benchmark::kMillisecond);

void BM_Floor_TransformAndSignature(benchmark::State& state) {
    Setup& s = Shared();
    XsltStylesheet style = XsltStylesheet::FromFile("ostring.xsl", XsltStart::RootElement);
    RsaPrivateKey key = RsaPrivateKey::FromEncryptedPkcs8File(s.id.keyFile, s.id.password);
    TXMLDocument document;
    document.LoadFromXML(s.text, TXmlEncoding::Utf8);
    if (style.Transform(document).size() < 100) {
        state.SkipWithError("transformation failed");
        return;
    }
    for (auto _ : state) {
        std::string cadena = "|" + style.Transform(document) + "||";
        benchmark::DoNotOptimize(key.Sign(cadena, DigestAlgorithm::Sha1));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Floor_TransformAndSignature)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
