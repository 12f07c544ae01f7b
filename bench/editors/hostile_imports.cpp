// Generated hostile input on the two text-import roads, each file issued where it can be: invoice
// import files dropped one by one in the TXT bridge's drop folder and run by its cycle with the
// program's invoice editor, unattended; waybill import files read by the waybill window's
// "Importar Factura", its transport details filled and "Generar Carta Porte" pressed. Every field
// is a usual value most of the time and a hostile one otherwise (out-of-range or negative numbers,
// too many decimals, texts too long or too short, discounts without reason, unknown list items,
// thousands of concepts). One line per road tells the files stamped, refused, and stamped while
// their figures do not add up (the program's figure check on each filed CFDI); the boxes that
// waited for a person during the unattended run are counted too.
//
//   hostile_imports [--gtest_filter=HostileTxt.*|HostileWaybill.*]
//   QUENTHORA_HOSTILE_TXT=2000 QUENTHORA_HOSTILE_WAYBILL=300 QUENTHORA_HOSTILE_SEED=48
//   QUENTHORA_HOSTILE_RETENTION=150 (valid sales with a retention of two thirds and the ISN)
//
// Not part of ctest: a run of 2,000 files takes minutes. Run it from the build folder with the
// tests. environment (scripts/hostile-imports does).

#include "BridgeTXT.h"
#include "CodePage.h"
#include "DropFolderCycle.h"
#include "DropFolderFixture.h"
#include "Facturaa.h"
#include "FileContents.h"
#include "IssuedFigures.h"
#include "ScriptedDialogs.h"
#include "TrabajoTXT.h"
#include "UnattendedInvoiceEditor.h"
#include "Unit8State.h"
#include "WaybillRoadFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Numero(const char* variable, int porOmision) {
    const char* valor = std::getenv(variable);
    return valor ? std::atoi(valor) : porOmision;
}

// The generator of one file's fields: each the usual value, or one of its hostile ones with
// probability 1 in `raro`.
class Azar {
public:
    explicit Azar(unsigned semilla) : m_gen(semilla) {}
    std::string Campo(const std::string& usual, const std::vector<std::string>& hostiles, int raro = 10) {
        if (hostiles.empty() || Entre(0, raro - 1) != 0)
            return usual;
        return hostiles[size_t(Entre(0, int(hostiles.size()) - 1))];
    }
    int Entre(int desde, int hasta) { return std::uniform_int_distribution<int>(desde, hasta)(m_gen); }

private:
    std::mt19937 m_gen;
};

std::string Une(const std::vector<std::string>& campos) {
    std::string out;
    for (size_t i = 0; i < campos.size(); ++i)
        out += (i ? ";" : "") + campos[i];
    return out;
}

const std::vector<std::string> kNumerosHostiles = {"-1",      "0",   "0.1234567", "1e3",
                                                   "x",       "1,5", "999999999", "1.123456",
                                                   "-0.0001", "",    "1e-7",      "12345678.123456"};

// Line 0: the receptor, first field the sale id; the waybill takes a person's RFC only.
std::string Receptor(Azar& a, const std::string& id, const std::string& rfc) {
    return Une(
        {id, a.Campo("Cliente de Prueba", {"A", "José & <Hijos> \"SA\" 'de' CV", std::string(300, 'N'), ""}),
         a.Campo(rfc, {"XAXX010101000", "BBB01010BB1", "bbb010101bb1", "1BB010101BB1", " BBB010101BB1 "}),
         a.Campo("Juarez", {"J", ""}), a.Campo("10", {""}), a.Campo("S/N", {""}), a.Campo("Centro", {"C"}),
         a.Campo("72000", {"7200", "ABCDE"}), a.Campo("Puebla", {"", "P"}), "Puebla", "Puebla",
         a.Campo("Mexico", {"MX", ""}), "", a.Campo("ventas@prueba.mx", {"", "no es correo"})});
}

// Line 1: the header, with every field the import reads.
std::string Encabezado(Azar& a, const std::string& serie) {
    const std::string local = a.Campo("0", {"ISSH", "RSF", "IEPS"}, 6);
    return Une({
        a.Campo("MXN Moneda Nacional (Peso Mexicano)", {"USD Dolar Estadounidense", "XXX Desconocida"}),
        a.Campo("", {"31/1/2027", "31/2/2027", "2027-01-31"}),
        a.Campo("IVA Normal", {"IVA Tasa 0%", "Excento de IVA", "otro"}),
        a.Campo("PAGO EN UNA SOLA EXHIBICION", {"PARCIALIDAD 1 DE 2", ""}),
        a.Campo("Venta Normal", {"Venta a publico general", "Venta a extranjeros sin RFC", "otra"}),
        a.Campo("Efectivo", {"Cheque", "Transferencia", "Bitcoin", ""}),
        a.Campo("N/A", {"PRONTO PAGO", "BREVE", "        ", "DESCUENTO POR VOLUMEN & <CLIENTE>", ""}, 4),
        a.Campo("Factura Normal", {"Nota de Credito"}, 20),
        a.Campo("0", {"1"}),
        "0",
        a.Campo("OC-7", {"", std::string(200, 'O')}),
        a.Campo("0", {"2.5", "-1", "x"}),
        a.Campo(serie, {"Z", ""}, 20),
        a.Campo("MATRIZ", {"NORTE"}, 20),
        a.Campo("0", {"10", "-10", "100", "150", "99.99", "33.333", "1e1", "diez", ""}, 4),
        a.Campo("16", {"11", "15", ""}, 12),
        a.Campo("0", {"4", "10.6667", "-4", "x"}),
        a.Campo("0", {"3", "-2"}),
        local,
        local == "0" ? "0" : a.Campo("3", {"2", "-2", "0", "x", "150"}, 3),
        a.Campo("0", {"100", "-50", "1e12", "0.001"}),
    });
}

// A concept line (13 fields).
std::string Concepto(Azar& a) {
    const std::string aduana = a.Campo("0", {"1"}, 15);
    return Une(
        {a.Campo("PZA", {"KG", "", "PIEZA & <CAJA>"}),
         a.Campo("TORNILLO ACERO ÑANDÚ", {"A &lt B", "<>\"'", "", std::string(800, 'M'), "Café de Córdoba"}),
         a.Campo(std::to_string(a.Entre(1, 20)), kNumerosHostiles),
         a.Campo(std::to_string(a.Entre(1, 5000)) + "." + std::to_string(a.Entre(10, 99)),
                 {"1223.09", "0.01", "-5", "1234.5678", "0.333333", "x", "1e-7", "12345678.123456"}),
         a.Campo("0", {"1"}, 12), a.Campo("0", {"1"}, 12), a.Campo("0", {"1"}, 40), a.Campo("0", {"1"}, 12),
         a.Campo("0", {"1"}, 12), aduana, aduana == "1" ? a.Campo("VERACRUZ", {"VE"}) : "",
         aduana == "1" ? a.Campo("123456789012345", {"12345678901234"}) : "",
         aduana == "1" ? a.Campo("5/2/2026", {"31/2/2026"}) : ""});
}

// The concept lines: a few, now and then none, 1,001 or one of 801 characters.
std::vector<std::string> LineasDeConceptos(Azar& a) {
    std::vector<std::string> lineas;
    const int caso = a.Entre(0, 199);
    const int n = caso == 0 ? 1001 : caso == 1 ? 0 : a.Entre(1, 5);
    for (int i = 0; i < n; ++i)
        lineas.push_back(Concepto(a));
    if (caso == 2)
        lineas.push_back("PZA;" + std::string(801, 'L') + ";1;1;0;0;0;0;0;0;;;");
    return lineas;
}

std::string Texto(const std::vector<std::string>& lineas) {
    std::string texto;
    for (const std::string& l : lineas)
        texto += l + "\r\n";
    return Utf8ToAnsiCp1252(texto, '?');
}

// The filed CFDIs of the program folder.
std::set<std::string> Archivados(const std::string& programFolder) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(programFolder) / "xmlexped", ec))
        if (e.path().extension() == ".xml")
            out.insert(e.path().string());
    return out;
}

// The filed CFDIs that appeared since `antes`; each checked by the program's figure check.
struct TCuenta {
    int archivos = 0, timbrados = 0, rechazados = 0, noSuman = 0, cajas = 0;
    std::string Linea(const char* camino) const {
        return std::string(camino) + ": " + std::to_string(archivos) + " files, " +
               std::to_string(timbrados) + " stamped, " + std::to_string(rechazados) + " refused, " +
               std::to_string(noSuman) + " stamped not adding up, " + std::to_string(cajas) +
               " boxes that waited for a person";
    }
    void Nuevos(const std::set<std::string>& antes, const std::set<std::string>& ahora,
                const std::string& fuente) {
        int nuevos = 0;
        for (const std::string& xml : ahora) {
            if (antes.contains(xml))
                continue;
            ++nuevos;
            const std::string texto = ReadFileContents(xml).value_or("");
            IssueValidation::TFigureRules reglas;
            reglas.services = issuedcheck::ServicesOf(texto);
            const IssueValidation::TDocumentCheck cifras = IssueValidation::CheckFigures(texto, reglas);
            if (!cifras.valid) {
                ++noSuman;
                std::cerr << "not adding up: " << xml << " from " << fuente << "\n" << cifras.message << "\n";
            }
        }
        ++archivos;
        timbrados += nuevos;
        rechazados += nuevos == 0;
    }
};

// Questions answered as a person who wants the document issued would.
void ResponderComoUnaPersona(ScriptedDialogs& dialogs) {
    dialogs.WhileMessageOpen = [&dialogs](const DialogCall& caja) {
        if (caja.buttons != MsgButtons::Ok)
            dialogs.AnswerMessage(caja.text.find("generar") != std::string::npos ? ModalResult::Yes
                                                                                 : ModalResult::No);
    };
}

// The boxes and windows shown since `desde`, each as its text (a window as "ventana " and its name).
std::vector<std::string> Mostrados(const ScriptedDialogs& dialogs, size_t desde) {
    std::vector<std::string> out;
    for (size_t k = desde; k < dialogs.Calls().size(); ++k) {
        const DialogCall& c = dialogs.Calls()[k];
        if (c.kind == DialogCall::Kind::Message)
            out.push_back(c.text);
        else if (c.kind == DialogCall::Kind::Modal)
            out.push_back("ventana " + c.caption);
    }
    return out;
}

class HostileTxt : public DropFolderFixture<BridgeTXT::TEditorFactura> {
protected:
    // The file dropped and one cycle run over it; the CFDIs filed before it.
    std::set<std::string> Deja(const std::string& nombre, const std::vector<std::string>& lineas) {
        std::ofstream(drop + "/" + nombre, std::ios::binary) << Texto(lineas);
        std::set<std::string> antes = Archivados(home.Path());
        dialogs.ClearCalls();
        activa = true;
        Ciclo();
        return antes;
    }
};

class HostileWaybill : public WaybillRoadFixture {};

} // namespace

TEST_F(HostileTxt, InvoiceImportFilesThroughTheDropFolder) {
    ResponderComoUnaPersona(dialogs);
    Azar a(unsigned(Numero("QUENTHORA_HOSTILE_SEED", 48)));
    TCuenta cuenta;
    const int archivos = Numero("QUENTHORA_HOSTILE_TXT", 2000);
    for (int i = 0; i < archivos; ++i) {
        std::vector<std::string> lineas{Receptor(a, "V" + std::to_string(i), roadtest::kReceptorRfc),
                                        Encabezado(a, "A"),
                                        a.Campo(";;;;;;;;;;;", {"Proyecto;P-1;;;;;;;;;;"}, 20)};
        for (const std::string& c : LineasDeConceptos(a))
            lineas.push_back(c);
        const std::string nombre = "GENERAR" + std::to_string(i) + ".txt";
        const std::set<std::string> antes = Deja(nombre, lineas);
        // The one box of a refused file is the cycle's stop, which the bridge's window gives.
        for (const std::string& caja : Mostrados(dialogs, 0))
            if (caja != BridgeTXT::MensajeDetenida(nombre)) {
                ++cuenta.cajas;
                std::cerr << nombre << ": box \"" << caja << "\"\n";
            }
        cuenta.Nuevos(antes, Archivados(home.Path()), nombre);
        EXPECT_TRUE(BridgeTXT::ListPendingTxtFiles(drop).empty()) << nombre;
    }
    std::cout << cuenta.Linea("TXT drop folder, invoice import files") << std::endl;
    EXPECT_EQ(cuenta.noSuman, 0);
    EXPECT_EQ(cuenta.cajas, 0);
}

// Valid sales only, each with a retention of two thirds of the VAT and, most of them, the ISN:
// amounts of every size with cents, several concepts, now and then a discount with its reason and
// the 11 % rate. Every file must be stamped, and every stamped CFDI add up exactly.
TEST_F(HostileTxt, ValidSalesWithRetentionAndIsnAreStampedAndAddUp) {
    ResponderComoUnaPersona(dialogs);
    Azar a(unsigned(Numero("QUENTHORA_HOSTILE_SEED", 48)) + 2);
    TCuenta cuenta;
    const int archivos = Numero("QUENTHORA_HOSTILE_RETENTION", 150);
    for (int i = 0; i < archivos; ++i) {
        const bool descuento = a.Entre(0, 3) == 0;
        std::vector<std::string> encabezado{"MXN Moneda Nacional (Peso Mexicano)",
                                            "",
                                            "IVA Normal",
                                            "PAGO EN UNA SOLA EXHIBICION",
                                            "Venta Normal",
                                            "Efectivo",
                                            descuento ? "PRONTO PAGO" : "N/A",
                                            "Factura Normal",
                                            "0",
                                            "0",
                                            "OC-" + std::to_string(i),
                                            "0",
                                            "A",
                                            "MATRIZ",
                                            descuento ? a.Campo("5", {"2.5", "10", "12.75"}, 2) : "0",
                                            a.Campo("16", {"11"}, 5),
                                            a.Campo("10.6667", {"4", "6.6667"}, 3),
                                            a.Campo("3", {"2", "2.5", "0"}, 2),
                                            "0",
                                            "0",
                                            "0"};
        std::vector<std::string> lineas{
            Une({"R" + std::to_string(i), "Cliente de Prueba", roadtest::kReceptorRfc, "Juarez", "10", "S/N",
                 "Centro", "72000", "Puebla", "Puebla", "Puebla", "Mexico", "", "ventas@prueba.mx"}),
            Une(encabezado), ";;;;;;;;;;;"};
        const int conceptos = a.Entre(1, 6);
        for (int c = 0; c < conceptos; ++c) {
            const int escala = a.Entre(0, 3); // prices from cents to hundreds of thousands
            const int entero = a.Entre(0, escala == 0 ? 9 : escala == 1 ? 999 : escala == 2 ? 9999 : 99999);
            const std::string precio = std::to_string(entero) + "." + std::to_string(a.Entre(10, 99));
            const std::string cantidad =
                a.Campo(std::to_string(a.Entre(1, 25)), {"1.5", "2.25", "0.75", "3.333"}, 4);
            lineas.push_back(Une({"PZA", "ARTICULO " + std::to_string(c), cantidad, precio, "0", "0", "0",
                                  "0", "0", "0", "", "", ""}));
        }
        const std::string nombre = "GENERAR-ret" + std::to_string(i) + ".txt";
        const std::set<std::string> antes = Deja(nombre, lineas);
        cuenta.Nuevos(antes, Archivados(home.Path()), nombre);
        if (Archivados(home.Path()).size() == antes.size())
            std::cerr << nombre << " refused:\n"
                      << ReadFileContents(home.File("excepciones/excepcion-" + nombre)).value_or("") << "\n";
    }
    std::cout << cuenta.Linea("TXT drop folder, valid sales with retention and ISN") << std::endl;
    EXPECT_EQ(cuenta.rechazados, 0);
    EXPECT_EQ(cuenta.noSuman, 0);
}

TEST_F(HostileWaybill, WaybillImportFilesThroughTheWindow) {
    ResponderComoUnaPersona(dialogs);
    Azar a(unsigned(Numero("QUENTHORA_HOSTILE_SEED", 48)) + 1);
    TCuenta cuenta;
    TForm39* f = AbreCarta();
    const int archivos = Numero("QUENTHORA_HOSTILE_WAYBILL", 300);
    for (int i = 0; i < archivos; ++i) {
        // The waybill's format: no additional-field line.
        std::vector<std::string> lineas{Receptor(a, "C" + std::to_string(i), "FGOL800101AB1"),
                                        Encabezado(a, "CP")};
        for (const std::string& c : LineasDeConceptos(a))
            lineas.push_back(c);
        const std::string ruta = home.File("carta" + std::to_string(i) + ".txt");
        std::ofstream(ruta, std::ios::binary) << Texto(lineas);
        const std::set<std::string> antes = Archivados(home.Path());
        dialogs.ClearCalls();
        try {
            dialogs.AnswerFile(ruta);
            f->ImportarFactura1->Click();
            Detalles(f->BitBtn4, "PUEBLA", "VERACRUZ");
            Detalles(f->BitBtn5, "JUAN PEREZ");
            Detalles(f->BitBtn6, "ABC-123-X");
            Detalles(f->BitBtn7, "TARIMAS", "500 KG");
            f->BitBtn2->Click();
        } catch (const std::exception& e) {
            std::cerr << ruta << ": " << e.what() << "\n";
        }
        cuenta.Nuevos(antes, Archivados(home.Path()), ruta);
        if (std::getenv("QUENTHORA_HOSTILE_VERBOSE"))
            for (const std::string& caja : Mostrados(dialogs, 0))
                std::cerr << ruta << ": " << caja << "\n";
    }
    std::cout << cuenta.Linea("Waybill window, waybill import files") << std::endl;
    EXPECT_EQ(cuenta.noSuman, 0);
}
