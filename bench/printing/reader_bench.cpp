// The readers of the two kinds of files a user may make as large as they like: a print
// personalisation (Personalizaciones/<name>/<name>.xml) and a layout (invoiceFormat.xml), at 1,000,
// 32,000 and 500,000 elements. The personalisation is read whole; the layout is read as the
// renderer reads it, by rendering a one-page invoice whose body carries that many items more (items
// whose value is empty, so that they are read and draw nothing). Each file's result is checked
// before it is timed. Goals: the time per element at 500,000 within 1.5 × that at 32,000; 500,000
// elements under 2 s and under 200 MB (the peak resident memory of a process that reads the file
// once, counter peak_MB).

#include "CFDRender.h"
#include "FileContents.h"
#include "PersonalizationFile.h"
#include "TempFolder.h"
#include "XMLDocument.h"
#include "tnpdf.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

// The program folder, from the build-time QUENTHORA_BIN_DIR, with a trailing slash so that file
// names can be appended directly; the layout, the templates and ostring.xsl are read from it.
const std::string kBin = std::string(QUENTHORA_BIN_DIR) + "/";

// The peak resident memory, in megabytes, of a child process that runs `work` once.
double PeakMegabytes(const std::function<void()>& work) {
    // The work runs in a forked child, so the peak that wait4 reports belongs to that child alone
    // and not to the benchmark process, which keeps running afterwards.
    const pid_t child = fork();
    if (child == 0) {
        // Any exception becomes exit status 1, which makes the parent return -1. `_exit` is used
        // so the child runs no atexit handlers and no static destructors copied from the parent,
        // such as the shared Folder's.
        try {
            work();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    struct rusage usage {};
    // -1 covers a failed fork, a failed wait, a child killed by a signal and a nonzero exit;
    // Counters leaves out peak_MB for any value that is not positive.
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    // ru_maxrss comes in kilobytes here, so 153,600 becomes 150 MB.
    return double(usage.ru_maxrss) / 1024;
}

// The element kinds cycle by i % 5, so each kind gets a fifth of the elements (1,000 gives 200 of
// each). Every id is a kind letter plus its index, so all ids differ. Everything goes under
// allPages and lastPage stays empty, which is what BM_ReadPersonalization checks.
std::string PersonalizationFile(int elements) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<personalizacion>\n<allPages>\n";
    for (int i = 0; i < elements; ++i) {
        const std::string id = std::to_string(i);
        switch (i % 5) {
        case 0:
            xml += "<image id=\"i" + id +
                   "\" x=\"10\" y=\"20\" width=\"100\" height=\"40\" proportional=\"1\"/>\n";
            break;
        case 1:
            xml += "<campoAdicional id=\"c" + id +
                   "\" x=\"30\" y=\"700\" size=\"8\" width=\"200\" alineacion=\"L\" color=\"0,0,0\" "
                   "fuente=\"Helvetica\" tipoFuente=\"N\" default=\"N/A\"/>\n";
            break;
        case 2:
            xml += "<etiqueta id=\"e" + id +
                   "\" x=\"30\" y=\"690\" size=\"8\" alineacion=\"C\" default=\"Pedido\"/>\n";
            break;
        case 3:
            xml += "<leyenda id=\"l" + id +
                   "\" x=\"30\" y=\"680\" size=\"7\" width=\"550\" default=\"Gracias\"/>\n";
            break;
        default:
            xml += "<firma id=\"f" + id +
                   "\" x=\"400\" y=\"600\" width=\"150\" height=\"30\" size=\"8\" campo=\"nombre\"/>\n";
            break;
        }
    }
    return xml + "</allPages>\n<lastPage/>\n</personalizacion>\n";
}

// A stamped invoice with a single concept. Its three seals are 344 repeated characters, so the
// file has realistic attribute lengths without real signatures.
std::string Invoice() {
    const std::string seal(344, 'A');
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" version=\"3.2\" serie=\"A\" "
           "folio=\"7\" fecha=\"2026-12-13T10:00:00\" sello=\"" +
           seal +
           "\" formaDePago=\"PAGO EN UNA SOLA EXHIBICION\" noCertificado=\"20001000000300022815\" "
           "certificado=\"\" subTotal=\"30.00\" TipoCambio=\"1\" Moneda=\"MXN\" total=\"34.80\" "
           "tipoDeComprobante=\"ingreso\" metodoDePago=\"01\" LugarExpedicion=\"PUEBLA\">"
           "<cfdi:Emisor rfc=\"AAA010101AAA\" nombre=\"EMPRESA DE PRUEBA SA DE CV\"><cfdi:DomicilioFiscal "
           "calle=\"REFORMA\" municipio=\"PUEBLA\" estado=\"PUEBLA\" pais=\"MEXICO\" "
           "codigoPostal=\"72000\"/><cfdi:RegimenFiscal Regimen=\"GENERAL\"/></cfdi:Emisor>"
           "<cfdi:Receptor rfc=\"BBB010101BB1\" nombre=\"CLIENTE SA\"/><cfdi:Conceptos>"
           "<cfdi:Concepto cantidad=\"3\" unidad=\"PIEZA\" descripcion=\"ARTICULO\" valorUnitario=\"10.00\" "
           "importe=\"30.00\"/></cfdi:Conceptos><cfdi:Impuestos totalImpuestosTrasladados=\"4.80\">"
           "<cfdi:Traslados><cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" "
           "importe=\"4.80\"/></cfdi:Traslados>"
           "</cfdi:Impuestos><cfdi:Complemento><tfd:TimbreFiscalDigital "
           "xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" version=\"1.0\" "
           "UUID=\"6F1C3A52-0B7E-4D2C-9E4A-1A2B3C4D5E6F\" FechaTimbrado=\"2026-12-13T10:00:05\" selloCFD=\"" +
           seal + "\" noCertificadoSAT=\"20001000000300022323\" selloSAT=\"" + seal +
           "\"/></cfdi:Complemento></cfdi:Comprobante>";
}

// The program folder's layout with `items` items more in its body.
std::string LayoutFile(int items) {
    // The added fields go before the first "</body>"; if the layout had none, find would return
    // npos and insert would throw. Each field line is about 74 bytes ("Campo 0" with "dato0"), so
    // 80 per item avoids regrowing. The ten xmlField names dato0 to dato9 have no attribute in the
    // invoice's Receptor, so they read empty.
    std::string layout = ReadTextFile(kBin + "invoiceFormat.xml");
    std::string more;
    more.reserve(size_t(items) * 80);
    for (int i = 0; i < items; ++i)
        more += "<field label=\"Campo " + std::to_string(i) + ": \" xmlField=\"Receptor|dato" +
                std::to_string(i % 10) + "\" posx=\"30\" posy=\"500\"/>\n";
    layout.insert(layout.find("</body>"), more);
    return layout;
}

// One temporary folder for every argument of both benchmarks. The invoice goes in xmlexped/A7.xml,
// with an empty pdfexped beside it; ostring.xsl is copied in from the program folder.
struct Folder {
    TempFolder tmp;
    std::unique_ptr<CurrentFolder> here;
    std::string xml;

    Folder() {
        std::filesystem::copy_file(kBin + "ostring.xsl", tmp.File("ostring.xsl"));
        here = std::make_unique<CurrentFolder>(tmp.Path());
        xml = tmp.MakeFolder("xmlexped") + "/A7.xml";
        tmp.MakeFolder("pdfexped");
        WriteTextFile(xml, Invoice());
    }

    // A fresh TXMLDocument on each call, so every timed render parses the invoice again. The
    // context only points at it, and it outlives the call. Each render overwrites out.pdf.
    void Render(const std::string& layout) {
        TXMLDocument document;
        render::RenderContext context;
        context.xmlPath = xml;
        context.document = &document;
        context.programFolder = kBin;
        render::GeneratePdfFromTemplate(context, tmp.File("out.pdf"), kBin + "templates.xml", layout);
    }
};

// Built on the first use by either benchmark and kept for the whole run.
Folder& Shared() {
    static Folder folder;
    return folder;
}

// per_element_ns: a value of elements·1e-9 is multiplied by iterations and divided by time, then
// inverted, which gives nanoseconds per element. For example, 500,000 elements at 1 s an iteration
// gives 1 / (5e5 · 1e-9) = 2,000 ns.
void Counters(benchmark::State& state, int elements, double peak) {
    state.SetItemsProcessed(state.iterations() * elements);
    state.counters["per_element_ns"] = benchmark::Counter(
        double(elements) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (peak > 0)
        state.counters["peak_MB"] = peak;
}

// The file is written once per argument, outside the timed loop, and is named by its size so the
// sizes do not overwrite each other.
void BM_ReadPersonalization(benchmark::State& state) {
    Folder& f = Shared();
    const int elements = int(state.range(0));
    const std::string file = f.tmp.File("personalizacion" + std::to_string(elements) + ".xml");
    WriteTextFile(file, PersonalizationFile(elements));
    {
        const Personalizacion::TPersonalizacion read = Personalizacion::Lee(file);
        // "Read whole" means: as many allPages entries as were written, an empty lastPage, and an
        // id on the last entry, the one that was parsed last.
        if (int(read.allPages.size()) != elements || !read.lastPage.empty() ||
            Personalizacion::IdDe(read.allPages.back()).empty()) {
            state.SkipWithError("the personalisation was not read whole");
            return;
        }
    } // gone before the peak is measured in a child of this process
    // Only the largest size is measured for memory. The lambda captures `file` by reference; this
    // is sound because the child runs it before PeakMegabytes returns.
    const double peak = elements >= 500000 ? PeakMegabytes([&] { Personalizacion::Lee(file); }) : 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Personalizacion::Lee(file));
    Counters(state, elements, peak);
}
// UseRealTime makes both the reported time and the per-element rate wall-clock time.
BENCHMARK(BM_ReadPersonalization)
    ->Arg(1000)
    ->Arg(32000)
    ->Arg(500000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One untimed render with the check first. After it, the peak is taken in a child and then the
// loop runs; it has the same shape as BM_ReadPersonalization.
void BM_RenderWithLayoutOf(benchmark::State& state) {
    Folder& f = Shared();
    const int items = int(state.range(0));
    const std::string layout = f.tmp.File("invoiceFormat" + std::to_string(items) + ".xml");
    WriteTextFile(layout, LayoutFile(items));
    f.Render(layout);
    if (!FileExists(f.tmp.File("out.pdf"))) {
        state.SkipWithError("the invoice was not rendered");
        return;
    }
    const double peak = items >= 500000 ? PeakMegabytes([&] { f.Render(layout); }) : 0;
    for (auto _ : state)
        f.Render(layout);
    Counters(state, items, peak);
}
BENCHMARK(BM_RenderWithLayoutOf)
    ->Arg(1000)
    ->Arg(32000)
    ->Arg(500000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
