// Stamps a second of the test stamping service, through the library's export as the program calls
// it: one sealed invoice of ten concepts stamped again and again (each stamp is new and counted).

#include "IssuerIdentity.h"
#include "Signer.h"
#include "TempFolder.h"
#include "bstr.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

using StampFn = void (*)(BSTR*, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                         const char16_t*);

// The current local time less 60 seconds, as YYYY-MM-DDTHH:MM:SS: at 10:00:30 it gives 09:59:30.
std::string Now() {
    std::time_t now = std::time(nullptr) - 60;
    std::tm local{};
    localtime_r(&now, &local);
    // Room for the 19 characters of the format plus the terminator.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Ten concepts of 100.00 make the subTotal of 1000.00, and 16% IVA adds 160.00 for the total of
// 1160.00. The seal and certificate are left empty for the signer to fill, and the date is taken
// when this is called, once per setup.
std::string Invoice(const std::string& noCertificado) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" version=\"3.2\" serie=\"A\" "
        "folio=\"1\" fecha=\"" +
        Now() + "\" sello=\"\" formaDePago=\"Pago en una sola exhibición\" noCertificado=\"" + noCertificado +
        "\" certificado=\"\" subTotal=\"1000.00\" total=\"1160.00\" tipoDeComprobante=\"ingreso\" "
        "metodoDePago=\"01\" LugarExpedicion=\"Querétaro, Qro.\">\n"
        "  <cfdi:Emisor rfc=\"AAA010101AAA\" nombre=\"EMPRESA DE PRUEBA SA DE CV\">\n"
        "    <cfdi:RegimenFiscal Regimen=\"Régimen General de Ley Personas Morales\"/>\n"
        "  </cfdi:Emisor>\n"
        "  <cfdi:Receptor rfc=\"XAXX010101000\" nombre=\"PÚBLICO EN GENERAL\"/>\n"
        "  <cfdi:Conceptos>\n";
    for (int i = 1; i <= 10; ++i)
        text += "    <cfdi:Concepto cantidad=\"1\" unidad=\"PIEZA\" descripcion=\"Artículo " +
                std::to_string(i) + "\" valorUnitario=\"100.00\" importe=\"100.00\"/>\n";
    return text + "  </cfdi:Conceptos>\n"
                  "  <cfdi:Impuestos totalImpuestosTrasladados=\"160.00\">\n"
                  "    <cfdi:Traslados><cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" importe=\"160.00\"/>"
                  "</cfdi:Traslados>\n"
                  "  </cfdi:Impuestos>\n"
                  "</cfdi:Comprobante>\n";
}

// A program folder of its own: a copy of the library in Lib/ (its settings, ledger and certificate
// are the benchmark's), "ostring.xsl" in the current folder, and the sealed invoice.
struct Setup {
    TempFolder tmp;
    std::unique_ptr<CurrentFolder> here;
    void* library = nullptr;
    StampFn stamp = nullptr;
    std::unique_ptr<bstr::Owned> request; // a system string, as the program passes it

    Setup() {
        const std::string lib = tmp.MakeFolder("Lib");
        fs::copy_file(std::string(QUENTHORA_BIN_DIR) + "/Lib/libTimbradoZLQ.so", lib + "/libTimbradoZLQ.so");
        WriteTextFile(lib + "/TimbradoZLQ.ini", "[Series]\nA=1000000000\n");
        fs::copy_file(std::string(QUENTHORA_SOURCE_DIR) + "/resources/ostring.xsl", tmp.File("ostring.xsl"));
        // The CFDI schema the service checks each request against.
        for (const auto& entry : fs::directory_iterator(std::string(QUENTHORA_SOURCE_DIR) + "/resources"))
            if (entry.path().extension() == ".xsd")
                fs::copy_file(entry.path(), tmp.File(entry.path().filename().string()));
        // Set only after the style sheet and schemas are copied, so ostring.xsl and the .xsd files
        // are already in the current folder once it changes.
        here = std::make_unique<CurrentFolder>(tmp.Path());

        // A generated certificate and key; the certificate number goes into the invoice's
        // noCertificado.
        IssuerIdentity id = MakeIssuerIdentity(tmp.MakeFolder("issuer"));
        TSigner signer;
        signer.SetCertificateFile(id.certificateFile);
        signer.SetKeyFile(id.keyFile);
        signer.SetKeyPassword(id.password);
        // The signer writes the sealed invoice here, and that file's text becomes the request sent
        // with every stamp.
        signer.SetXmlFile(tmp.File("sealed.xml"));
        signer.SetXmlText(Invoice(id.certificateNumber));
        // Any failure throws out of the static's construction, before any stamp is sent.
        if (signer.Sign(0) != SignerOk || signer.Sello.empty())
            throw std::runtime_error("the invoice does not seal");
        request = std::make_unique<bstr::Owned>(ReadTextFile(tmp.File("sealed.xml")));

        // RTLD_NOW resolves every symbol at load, so a missing dependency fails here instead of at
        // the first stamp; RTLD_LOCAL keeps the library's symbols out of the global scope.
        library = dlopen((lib + "/libTimbradoZLQ.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        stamp = library ? reinterpret_cast<StampFn>(dlsym(library, "pruebaCFDIs")) : nullptr;
        if (stamp == nullptr)
            throw std::runtime_error("the stamping library does not load");
    }
};

std::string StampOnce(const Setup& s) {
    const bstr::Owned id("KRT741122HX5"), word("patovelum"), rfc("AAA010101AAA"), serie("A");
    BSTR result = nullptr;
    s.stamp(&result, id.Get(), word.Get(), rfc.Get(), serie.Get(), s.request->Get());
    // The length comes from SysStringLen, and the system string is freed once it has been copied
    // to UTF-8.
    std::string reply = bstr::ToUtf8(std::u16string_view(result, SysStringLen(result)));
    SysFreeString(result);
    return reply;
}

void BM_StampInvoice(benchmark::State& state) {
    // Built on the first run, before the timed loop, and kept for the rest of the program.
    static Setup setup;
    const std::string first = StampOnce(setup);
    // One untimed stamp comes first: a reply that does not start with 101 stops the benchmark and
    // shows its first 200 characters.
    if (first.rfind("101", 0) != 0) {
        state.SkipWithError(first.substr(0, 200).c_str());
        return;
    }
    // Every pass sends the same sealed request and counts as one stamp.
    for (auto _ : state)
        benchmark::DoNotOptimize(StampOnce(setup));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StampInvoice)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
