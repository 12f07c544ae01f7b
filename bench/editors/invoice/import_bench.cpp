// "Importar Factura" unattended, as the TXT drop folder runs it, on text files of 10, 100 and 1,000
// concepts (the editor's limit): the editor is cleared, the receptor, the header and the additional
// fields filled and every concept added through the add button, with the grid and the totals.
// Each file's result is checked before it is timed: all its rows in the table and the totals to
// the cent. Goals: the time per concept at 1,000 within 1.5 × that at 100, and 1,000 concepts
// under 1 s. Beside it, first imports, whose every concept is new to the catalogue.

#include "CodePage.h"
#include "DescAdi.h"
#include "DialogService.h"
#include "FileContents.h"
#include "Forms.h"
#include "IEPSG.h"
#include "Parcialidades.h"
#include "SmallDialogs.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"
#include "TableCreation.h"
#include "TempFolder.h"
#include "Unit8.h"
#include "Unit9.h"
#include "UserSession.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr const char* kKey = "AAA010101AAA";

std::string ImportFile(int concepts, const std::string& description = "ARTICULO DE PRUEBA ") {
    std::string text = "1;ACME COMERCIAL;AAA010101AB1;JUAREZ;10;;CENTRO;72000;;PUEBLA;PUEBLA;MEXICO;;"
                       "ventas@acme.mx\r\n"
                       "MXN Moneda Nacional (Peso Mexicano);;IVA Normal;PAGO EN UNA SOLA EXHIBICION;Venta "
                       "Normal;Efectivo;N/A;Factura Normal;0;0;OC-7;0;A;MATRIZ;0;16;0;0;0;0;0\r\n"
                       ";;;;;;;;;;;\r\n";
    for (int i = 1; i <= concepts; ++i)
        text += "PZA;" + description + std::to_string(i) + ";2;10.50;0;0;0;0;0;0;;;\r\n";
    return Utf8ToAnsiCp1252(text, '?');
}

// Unattended, the import shows nothing; a box would be a fault of the run.
class NoBoxes : public CancellingDialogs {
public:
    ModalResult MessageBox(const std::string&, const std::string&, MsgIcon, MsgButtons) override {
        ++boxes;
        return ModalResult::Cancel;
    }
    int boxes = 0;
};

struct Editor {
    TempFolder home;
    NoBoxes dialogs;
    // Made before the application and freed after it: the application frees the data module,
    // which closes its session's tables.
    TSession session;
    std::unique_ptr<TApplication> app;
    TForm8* form = nullptr;

    Editor() {
        setenv("QUENTHORA_HOME", home.Path().c_str(), 1);
        TUserSession::SetIteracionesHash(1000);
        SetDialogService(&dialogs);
        app = std::make_unique<TApplication>();
        home.MakeFolder("db");
        session.Open(home.File("db/ZLQ.sqlite"));
        CreateCompanyTables(session, kKey, 1, 2026);
        Data = new TData(app.get(), session);
        Data->claveEmpresa = kKey;
        Data->carpetaEmpresa = home.Path();
        Application->CreateForm(IEPSF);
        Application->CreateForm(ParcialidadesFrm);
        Application->CreateForm(MotivoDescuentoFrm);
        TDescAdiF* description = nullptr;
        Application->CreateForm(description);
        TTable branch(session, std::string(kKey) + "dbsucursales");
        branch.Open();
        branch.Append();
        branch.FieldByName("sucname").SetAsString("MATRIZ");
        branch.FieldByName("sucalias").SetAsString("MATRIZ");
        branch.FieldByName("tipo").SetAsString("1");
        for (const char* f : {"muni", "edo", "pais", "cadu", "seriecer", "sello", "certi", "pass"})
            branch.FieldByName(f).SetAsString("X");
        branch.Post();
        TTable series(session, std::string(kKey) + "dbseries");
        series.Open();
        series.Append();
        series.FieldByName("sucname").SetAsString("MATRIZ");
        series.FieldByName("serie").SetAsString("A");
        for (const char* f : {"fini", "fdin", "cant", "exped"})
            series.FieldByName(f).SetAsInteger(1);
        series.FieldByName("folio").SetAsInteger(1);
        series.FieldByName("tipo").SetAsInteger(1);
        series.Post();
        form = new TForm8(app.get());
        form->Show();
        Unit8::ImportFromFile = true;
        Unit8::SilentMode = true;
    }
};

Editor& Shared() {
    static Editor editor;
    return editor;
}

void BM_ImportInvoiceText(benchmark::State& state) {
    Editor& e = Shared();
    const int concepts = int(state.range(0));
    const std::string path = e.home.File("factura" + std::to_string(concepts) + ".txt");
    WriteTextFile(path, ImportFile(concepts));
    Unit8::ImportFilePath = path;
    Unit8::CurrentFileName = path;
    const auto import = [&] { e.form->ImportarFactura1Click(nullptr); };
    import();
    // 21.00 a concept, 16% VAT.
    const double subtotal = 21.0 * concepts, total = std::round(subtotal * 116) / 100;
    if (!Unit8::GenerationResult || e.dialogs.boxes != 0 || Unit8::RowCount != concepts ||
        std::fabs(Unit8::Subtotal - subtotal) > 0.005 || std::fabs(Unit8::Total - total) > 0.005 ||
        e.form->StringGrid1->RowCount() != concepts + 1 ||
        e.form->StringGrid1->Cells(5, concepts) != "21.00") {
        state.SkipWithError("the import did not give every concept and the totals");
        return;
    }
    for (auto _ : state)
        import();
    state.SetItemsProcessed(state.iterations() * concepts);
    state.counters["per_concept_us"] = benchmark::Counter(
        double(concepts) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ImportInvoiceText)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A first import: every concept new to the catalogue, so every one adds its row.
void BM_ImportNewConcepts(benchmark::State& state) {
    Editor& e = Shared();
    const int concepts = int(state.range(0));
    const std::string path = e.home.File("nuevos" + std::to_string(concepts) + ".txt");
    Unit8::ImportFilePath = path;
    Unit8::CurrentFileName = path;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteTextFile(path, ImportFile(concepts, "ARTICULO NUEVO " + std::to_string(concepts) + "-" +
                                                     std::to_string(++round) + "-"));
        state.ResumeTiming();
        e.form->ImportarFactura1Click(nullptr);
        if (!Unit8::GenerationResult || e.dialogs.boxes != 0 || Unit8::RowCount != concepts) {
            state.SkipWithError("the import did not give every concept");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * concepts);
    state.counters["per_concept_us"] = benchmark::Counter(
        double(concepts) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ImportNewConcepts)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TZ", "America/Mexico_City", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
