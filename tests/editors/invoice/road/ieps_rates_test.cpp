// Invoices whose concepts carry the IEPS at two or three rates, typed in the editor window and
// issued with "Generar Factura": the IEPS rows, the IEPS total, the IVA on it and the transferred
// total come from the same rounded figures, so the document adds up, the program's own figure check
// refuses none of them, and the totals panel shows the document's figures.

#include "RoadFixture.h"

#include "AdvancedSettings.h"
#include "ConceptCatalogue.h"
#include "FigureCheck.h"
#include "Format.h"
#include "InvoiceAssembly.h"
#include "InvoiceTotals.h"
#include "WrittenAmount.h"
#include "XMLDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Renglon {
    int cantidad;
    std::string precio;
    std::string tasa;    // the IEPS percentage typed in the window
    bool exento = false; // "Concepto Exento de IVA"
    bool tasa0 = false;  // "IVA Tasa 0%"
};

// What a stamped document writes about its taxes.
struct Escrito {
    std::map<std::string, std::string> iepsPorTasa; // tasa -> importe
    std::string iva;
    std::string trasladados;
    std::string total;
    TWrittenAmount sumaDeTraslados; // its Traslado rows, exactly
};

Escrito LeeEscrito(const std::string& documento) {
    Escrito e;
    TXMLDocument xml;
    xml.ParseXML(documento);
    const TXMLNode raiz = xml.DocumentElement();
    e.total = raiz.Attribute("total");
    const TXMLNode impuestos = raiz.FindNode("Impuestos");
    if (!impuestos)
        return e;
    e.trasladados = impuestos.Attribute("totalImpuestosTrasladados");
    const TXMLNode traslados = impuestos.FindNode("Traslados");
    for (TXMLNode n = traslados ? traslados.FindNode("Traslado") : TXMLNode(); n; n = n.NextSibling()) {
        if (n.NodeType() != TNodeType::Element)
            continue;
        const std::string importe = n.Attribute("importe");
        e.sumaDeTraslados += TWrittenAmount::Parse(importe).value_or(TWrittenAmount());
        if (n.Attribute("impuesto") == "IEPS")
            e.iepsPorTasa[n.Attribute("tasa")] = importe;
        else
            e.iva = importe;
    }
    return e;
}

// A sale typed in the window and issued, with what its document must write.
struct Caso {
    const char* nombre;
    std::vector<Renglon> renglones;
    std::string descuento;
    bool seis;
    std::map<std::string, std::string> ieps; // tasa -> importe
    std::string trasladados;
    std::string total;
    bool iva11 = false; // the "IVA" menu's 11 %
};

// Whether the document writes its transferred total as the sum of its Traslado rows, to the letter.
bool SumaSusTraslados(const std::string& documento, bool seis) {
    const Escrito e = LeeEscrito(documento);
    return e.sumaDeTraslados.Text(seis ? 6 : 2) == e.trasladados;
}

std::string Etiqueta(const std::string& importe, bool seis) {
    return TTotalesFactura::Etiqueta(StrToFloat(importe), seis);
}

class IepsRatesTest : public RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        // The issue question is answered Yes and the print question No, whatever the case shows.
        dialogs.WhileMessageOpen = [this](const DialogCall& call) {
            if (call.buttons != MsgButtons::YesNo)
                return;
            const bool imprimir = call.text.find("¿Desea imprimirla ahora?") != std::string::npos;
            dialogs.AnswerMessage(imprimir ? ModalResult::No : ModalResult::Yes);
        };
    }
    void TearDown() override {
        dialogs.WhileMessageOpen = nullptr;
        RoadFixture::TearDown();
    }

    // The company's six-decimal option ("precision"), read when a window opens.
    void SeisDecimales(bool seis) {
        AdvancedSettings a;
        a.precision = seis;
        a.Write(home.Path(), kClave);
    }

    // The sale typed in the window: the receptor, each concept with its IEPS percentage, then the
    // discount with its reason when one is given, typed as the box writes it when it is left
    // ("10.00"), or none.
    void Teclea(TForm8* f, const std::vector<Renglon>& renglones, const std::string& descuento) {
        f->Edit2->SetText(roadtest::kReceptorRfc);
        f->Edit1->SetText("CLIENTE DE PRUEBA SA DE CV");
        f->Receptor = roadtest::CashSnapshot().receptor;
        int n = 0;
        for (const Renglon& r : renglones) {
            f->iepsm->Click();
            if (r.exento)
                f->itemeiva->Click();
            if (r.tasa0)
                f->itemtiva->Click();
            f->Edit9->SetText(r.tasa);
            Agrega(f, "CONCEPTO " + std::to_string(++n), std::to_string(r.cantidad), r.precio);
        }
        EXPECT_EQ(Unit8::RowCount, int(renglones.size()));
        // "Limpiar Campos" leaves "Desc:" ticked with its box emptied and disabled: ticked anew.
        f->CheckBox8->SetChecked(false);
        if (!descuento.empty()) {
            dialogs.AnswerModal([](TForm&) {
                MotivoDescuentoFrm->Edit1->SetText("PRONTO PAGO");
                return ModalResult::Ok;
            });
            f->CheckBox8->SetChecked(true);
            ASSERT_TRUE(f->Edit21->Enabled());
            f->Edit21->SetText(descuento);
        }
    }

    // "Generar Factura": the stamped document as filed, empty when none was; `mensajes` gets what
    // the window said.
    std::string Genera(TForm8* f, std::vector<std::string>& mensajes) {
        dialogs.ClearCalls();
        Unit8::GenerationResult = false;
        f->BitBtn2Click(f->BitBtn2);
        mensajes = Textos();
        if (!Unit8::GenerationResult)
            return {};
        const std::string uuid =
            Sql("select uuid from " + Table("CFD_Reports") + " order by rowid desc limit 1");
        for (const auto& e : fs::directory_iterator(home.File("xmlexped/AAA010101AAA")))
            if (e.path().filename().string().find(uuid) != std::string::npos)
                return issuedcheck::ReadText(e.path().string());
        ADD_FAILURE() << "no filed document for " << uuid;
        return {};
    }

    void Cierra(TForm8* f) {
        f->Close();
        Procesa();
    }

    // The case typed in a new window and issued with "Generar Factura": the document writes the
    // case's IEPS rows, transferred total and total, its transferred total is the sum of its rows
    // (the IEPS alone when every concept is exempt of IVA), the program's figure check refuses it
    // not, and the totals panel showed the document's figures.
    void EmiteYComprueba(const Caso& c) {
        SCOPED_TRACE(c.nombre);
        bool exentos = true;
        for (const Renglon& r : c.renglones)
            exentos = exentos && r.exento;
        SeisDecimales(c.seis);
        TForm8* f = Abre();
        (c.iva11 ? f->N111 : f->N161)->Click();
        Teclea(f, c.renglones, c.descuento);
        EXPECT_EQ(f->ComboBox10->Text() == "Excento de IVA", exentos);
        const std::string ieps = f->Label9->Caption();
        const std::string iva = f->Label23->Caption();
        const std::string total = f->Label24->Caption();
        std::vector<std::string> mensajes;
        const std::string documento = Genera(f, mensajes);
        ASSERT_FALSE(documento.empty()) << ::testing::PrintToString(mensajes);
        const Escrito e = LeeEscrito(documento);
        EXPECT_EQ(e.iepsPorTasa, c.ieps);
        EXPECT_EQ(e.trasladados, c.trasladados);
        EXPECT_EQ(e.total, c.total);
        EXPECT_EQ(e.sumaDeTraslados.Text(c.seis ? 6 : 2), e.trasladados);
        const IssueValidation::TDocumentCheck cifras = IssueValidation::CheckFigures(documento);
        EXPECT_TRUE(cifras.valid) << cifras.message;
        // The panel showed what the document writes.
        TWrittenAmount iepsEscrito;
        for (const auto& [tasa, importe] : e.iepsPorTasa)
            iepsEscrito += *TWrittenAmount::Parse(importe);
        EXPECT_EQ(ieps, Etiqueta(iepsEscrito.Text(), c.seis));
        EXPECT_EQ(iva, Etiqueta(exentos ? "0" : e.iva, c.seis));
        EXPECT_EQ(e.iva.empty(), exentos);
        EXPECT_EQ(total, Etiqueta(e.total, c.seis));
        Cierra(f);
    }
};

} // namespace

// Half-cent ties at two and three rates, and one of the IVA on the IEPS: each rate's IEPS row is
// its rows' amounts, each rounded half away from zero at the document's decimals (30 % of 21.85 is
// 6.555: 6.56); the IEPS total, the IVA on it and the transferred total are made from those rows,
// so the document is stamped, its transferred total is the sum of its rows, and the totals panel
// showed the document's figures.
TEST_F(IepsRatesTest, HalfCentTiesAtSeveralRatesAreStampedWithFiguresThatAddUp) {
    const Caso casos[] = {
        {"refresco and liquor",
         {{1, "382.03", "3"}, {1, "21.85", "30"}},
         "",
         false,
         {{"3", "11.46"}, {"30", "6.56"}},
         "85.52",
         "489.40"},
        {"two concepts at each of two rates",
         {{3, "92.76", "7"}, {4, "39.03", "7"}, {2, "472.37", "25"}, {2, "281.53", "25"}},
         "",
         false,
         {{"7", "30.41"}, {"25", "376.96"}},
         "783.30",
         "2725.50"},
        {"three rates",
         {{3, "11.50", "30"}, {2, "28.71", "25"}, {1, "74.83", "3"}},
         "",
         false,
         {{"30", "10.35"}, {"25", "14.36"}, {"3", "2.24"}},
         "57.94",
         "224.69"},
        {"two rates with a discount",
         {{3, "95.81", "3"}, {3, "88.20", "25"}},
         "10.00",
         false,
         {{"3", "7.76"}, {"25", "59.54"}},
         "157.56",
         "654.39"},
        {"three rates with a discount",
         {{3, "31.47", "26.5"}, {1, "58.75", "8"}, {1, "15.00", "7"}},
         "10.00",
         false,
         {{"26.5", "22.52"}, {"8", "4.23"}, {"7", "0.95"}},
         "56.35",
         "207.69"},
        {"six decimals, two rates",
         {{1, "62.8964", "53"}, {3, "47.2143", "26.5"}},
         "",
         true,
         {{"53", "33.335092"}, {"26.5", "37.535369"}},
         "114.936023",
         "319.475323"},
        {"six decimals, three rates",
         {{3, "14.9557", "53"}, {3, "51.7235", "30"}, {1, "17.6959", "26.5"}},
         "",
         true,
         {{"53", "23.779563"}, {"30", "46.551150"}, {"26.5", "4.689414"}},
         "121.860707",
         "339.594207"},
        {"six decimals, two rates with a discount",
         {{1, "17.3963", "26.5"}, {3, "2.7825", "25"}},
         "10.00",
         true,
         {{"26.5", "4.149018"}, {"25", "1.878188"}},
         "10.699367",
         "33.873167"},
        {"six decimals, three rates with a discount",
         {{3, "99.0935", "7"}, {2, "46.7011", "30"}, {3, "28.8905", "53"}},
         "10.00",
         true,
         {{"7", "18.728672"}, {"30", "25.218594"}, {"53", "41.342306"}},
         "167.674176",
         "597.288376"},
        // One rate, its IEPS no tie, but the IVA on it is: 11 % of 438.50 is 48.235. The
        // transferred total is the IVA row and the IEPS row as written, not their sum rounded apart.
        {"one rate with the IVA at a half cent",
         {{1, "406.02", "8"}},
         "",
         false,
         {{"8", "32.48"}},
         "80.71",
         "486.73",
         true},
    };
    for (const Caso& c : casos)
        EmiteYComprueba(c);
}

// Concepts exempt of IVA that cause the IEPS: the document has no IVA row, and its transferred total
// is the sum of its IEPS rows as written, at the document's decimals (with six, 30 % of 21.85 is
// 6.555000 beside a row of 6.555000, not a total rounded apart to 6.55), so the program's own check
// refuses none of them and the panel showed the document's figures. Concepts at IVA 0 % are held to
// the same, beside their IVA row of nothing.
TEST_F(IepsRatesTest, ExemptConceptsWithIepsAreStampedWithTheTransferredTotalOfTheirRows) {
    const Caso casos[] = {
        {"six decimals, a half cent at 30 %",
         {{1, "21.85", "30", true}},
         "",
         true,
         {{"30", "6.555000"}},
         "6.555000",
         "28.405000"},
        {"six decimals, a half cent at 3 %",
         {{1, "1.50", "3", true}},
         "",
         true,
         {{"3", "0.045000"}},
         "0.045000",
         "1.545000"},
        {"six decimals, two rates",
         {{1, "38.15", "30", true}, {1, "10.00", "8", true}},
         "",
         true,
         {{"30", "11.445000"}, {"8", "0.800000"}},
         "12.245000",
         "60.395000"},
        {"six decimals, five of one concept",
         {{5, "389.22", "25", true}},
         "",
         true,
         {{"25", "486.525000"}},
         "486.525000",
         "2432.625000"},
        {"six decimals, three rates",
         {{1, "21.85", "30", true}, {1, "1.50", "3", true}, {3, "10.35", "26.5", true}},
         "",
         true,
         {{"30", "6.555000"}, {"3", "0.045000"}, {"26.5", "8.228250"}},
         "14.828250",
         "69.228250"},
        {"two decimals, a half cent at 30 %",
         {{1, "21.85", "30", true}},
         "",
         false,
         {{"30", "6.56"}},
         "6.56",
         "28.41"},
        {"two decimals, two rates",
         {{1, "38.15", "30", true}, {1, "10.00", "8", true}},
         "",
         false,
         {{"30", "11.45"}, {"8", "0.80"}},
         "12.25",
         "60.40"},
        // At IVA 0 % the IVA row is written, of nothing, and the transferred total is the sum of it
        // and the IEPS rows all the same.
        {"six decimals, IVA at 0 %",
         {{1, "21.85", "30", false, true}, {1, "38.15", "30", false, true}},
         "",
         true,
         {{"30", "18.000000"}},
         "18.000000",
         "78.000000"},
        {"six decimals, IVA at 0 %, a half cent at 30 %",
         {{1, "21.85", "30", false, true}},
         "",
         true,
         {{"30", "6.555000"}},
         "6.555000",
         "28.405000"},
        {"two decimals, IVA at 0 %, two rates",
         {{1, "38.15", "30", false, true}, {1, "10.00", "8", false, true}},
         "",
         false,
         {{"30", "11.45"}, {"8", "0.80"}},
         "12.25",
         "60.40"},
        {"two decimals, three rates with a discount",
         {{3, "31.47", "26.5", true}, {1, "58.75", "8", true}, {1, "15.00", "7", true}},
         "10.00",
         false,
         {{"26.5", "22.52"}, {"8", "4.23"}, {"7", "0.95"}},
         "27.70",
         "179.04"},
    };
    for (const Caso& c : casos)
        EmiteYComprueba(c);
}

// Ordinary invoices made from a seed: 2 to 5 concepts of whole quantities and prices of two
// decimals, the IEPS at 2 or 3 rates, with a discount, the IVA at 11 % and the six-decimal option
// now and then; then, from a seed of their own, invoices whose concepts are all exempt of IVA, the
// IEPS at 1 to 3 rates, half of them with six decimals. Each is typed in the window (one window
// for each setting of the option, "Limpiar Campos" between sales); most are assembled from the
// window's figures as "Generar Factura" assembles them and held to the program's figure check, and
// some are issued through "Generar Factura" itself. None is refused by its own sums.
TEST_F(IepsRatesTest, GeneratedInvoicesAtSeveralIepsRatesAreNeverRefusedByTheirOwnSums) {
    struct Venta {
        std::vector<Renglon> renglones;
        std::string descuento;
        bool seis = false;
        bool iva11 = false;
        bool emitida = false; // through "Generar Factura"
        std::string Texto() const {
            std::string texto;
            for (const Renglon& r : renglones)
                texto += std::to_string(r.cantidad) + " x " + r.precio + " al " + r.tasa + " %" +
                         (r.exento ? " exento de IVA" : "") + "; ";
            return texto + "descuento " + (descuento.empty() ? "0" : descuento) +
                   (iva11 ? ", IVA 11 %" : "") + (seis ? ", seis decimales" : "");
        }
    };
    constexpr int kAsambladas = 300;
    constexpr int kEmitidas = 12;
    constexpr int kExentasAsambladas = 300;
    constexpr int kExentasEmitidas = 12;
    const std::vector<std::string> tasas = {"3", "6", "7", "8", "9", "25", "26.5", "30", "53", "160"};
    const std::vector<std::string> descuentos = {"5.00", "10.00", "12.50", "15.00"};
    std::mt19937 azar(75);
    const auto entre = [&azar](int desde, int hasta) {
        return std::uniform_int_distribution<int>(desde, hasta)(azar);
    };
    std::vector<Venta> ventas;
    // `exentas`: every concept exempt of IVA, at 1 to 3 rates, with six decimals one time in two.
    const auto genera = [&](int cuantas, int emitidas, bool exentas) {
        for (int n = 0; n < cuantas + emitidas; ++n) {
            Venta v;
            std::vector<std::string> elegidas = tasas;
            std::shuffle(elegidas.begin(), elegidas.end(), azar);
            elegidas.resize(size_t(entre(exentas ? 1 : 2, 3)));
            const int conceptos = entre(int(elegidas.size()), 5);
            for (int i = 0; i < conceptos; ++i)
                v.renglones.push_back({entre(1, 5), FormatFloat("0.00", entre(100, 99999) / 100.0),
                                       elegidas[size_t(i) % elegidas.size()], exentas});
            v.descuento = entre(0, 3) == 0 ? descuentos[size_t(entre(0, 3))] : std::string();
            v.seis = entre(0, exentas ? 1 : 3) == 0;
            v.iva11 = entre(0, 4) == 0;
            v.emitida = n % ((cuantas + emitidas) / emitidas) == 0;
            ventas.push_back(std::move(v));
        }
    };
    genera(kAsambladas, kEmitidas, false);
    azar.seed(78);
    genera(kExentasAsambladas, kExentasEmitidas, true);

    std::vector<std::string> rechazadas;
    // Those whose transferred total is not written as the sum of their rows, refused or not.
    std::vector<std::string> sinSuma;
    int emitidas = 0;
    int folio = 0;
    const TIssueCompany empresa = Company();
    for (const bool seis : {false, true}) {
        SeisDecimales(seis);
        TForm8* f = Abre();
        // The concepts' catalogue rows are gathered and written together, as an import's are: the
        // sales are typed one after another, and a commit for each concept would be most of the
        // test's time.
        TLoteCatalogo catalogo(Data->QNTDB);
        for (const Venta& v : ventas) {
            if (v.seis != seis)
                continue;
            f->BitBtn3Click(f->BitBtn3); // "Limpiar Campos"
            (v.iva11 ? f->N111 : f->N161)->Click();
            Teclea(f, v.renglones, v.descuento);
            if (v.emitida) {
                std::vector<std::string> mensajes;
                const std::string documento = Genera(f, mensajes);
                if (documento.empty())
                    rechazadas.push_back(v.Texto() + ": " + ::testing::PrintToString(mensajes));
                else
                    ++emitidas;
                if (!documento.empty() && !SumaSusTraslados(documento, v.seis))
                    sinSuma.push_back(v.Texto());
                continue;
            }
            TIssueRun run;
            run.serie = "A";
            run.folio = ++folio;
            run.TakeIssueTime(Now());
            run.TakeCurrency(0, "MXN", "1");
            const std::string documento = AssembleCfdi(f->Snapshot(), run, empresa, std::string()).document;
            const IssueValidation::TDocumentCheck cifras = IssueValidation::CheckFigures(documento);
            if (!cifras.valid)
                rechazadas.push_back(v.Texto() + ": " + cifras.message);
            if (!SumaSusTraslados(documento, v.seis))
                sinSuma.push_back(v.Texto());
        }
        catalogo.Escribe();
        Cierra(f);
    }
    EXPECT_EQ(folio + emitidas, kAsambladas + kEmitidas + kExentasAsambladas + kExentasEmitidas);
    std::string todas;
    for (const std::string& r : rechazadas)
        todas += "\n" + r;
    EXPECT_TRUE(rechazadas.empty()) << rechazadas.size() << " of " << ventas.size() << " refused:" << todas;
    EXPECT_TRUE(sinSuma.empty()) << sinSuma.size() << " of " << ventas.size()
                                 << " with a transferred total apart from their rows, the first: "
                                 << (sinSuma.empty() ? std::string() : sinSuma.front());
}
