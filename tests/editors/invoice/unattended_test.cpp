// The CFDI text escaping and the unattended editor's exception log.

#include "CfdiText.h"
#include "ExceptionLog.h"
#include "Exceptions.h"
#include "FileContents.h"
#include "TempFolder.h"
#include "Unit8State.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

std::string Contents(const std::string& path) {
    return ReadFileContents(path).value_or("");
}

} // namespace

TEST(EscapeCfdiText, FiveEntitiesOnUtf8Text) {
    struct Caso {
        const char* texto;
        const char* escapado;
    };
    for (const Caso& c : {
             Caso{"", ""},
             Caso{"TORNILLO 1/2", "TORNILLO 1/2"},
             Caso{"A&B", "A&amp;B"},
             Caso{"&amp;", "&amp;amp;"}, // already escaped text is escaped again
             Caso{"\"x\" 'y' <z> & w", "&quot;x&quot; &apos;y&apos; &lt;z&gt; &amp; w"},
             // Accents, Ñ, ó and characters outside Windows-1252 stay as they are.
             Caso{"AÑO cañón é €ŁŌ", "AÑO cañón é €ŁŌ"},
         })
        EXPECT_EQ(CfdiText::EscapeCfdiText(c.texto), c.escapado) << c.texto;
}

class ExceptionLogTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("QUENTHORA_HOME", home.Path().c_str(), 1); }
    void TearDown() override {
        unsetenv("QUENTHORA_HOME");
        Unit8::CurrentFileName.clear();
    }
    TempFolder home;
};

TEST_F(ExceptionLogTest, OneLogPerFileLinesAppended) {
    Unit8::CurrentFileName = "GENERAR01.txt";
    Unit8::LogException("¡Error en lectura de archivo!,¡Formato RFC invalido!");
    Unit8::LogException("Error en la linea: 4");
    const std::string primero = home.File("excepciones/excepcion-GENERAR01.txt");
    EXPECT_EQ(Unit8::ExceptionLogPath(), primero);
    EXPECT_EQ(Contents(primero),
              "¡Error en lectura de archivo!,¡Formato RFC invalido!\nError en la linea: 4\n");

    Unit8::CurrentFileName = "GENERAR02.txt";
    Unit8::LogException("Error en la linea: 3");
    EXPECT_EQ(Contents(home.File("excepciones/excepcion-GENERAR02.txt")), "Error en la linea: 3\n");
    EXPECT_EQ(Contents(primero),
              "¡Error en lectura de archivo!,¡Formato RFC invalido!\nError en la linea: 4\n");
}

TEST_F(ExceptionLogTest, FailuresAreRaised) {
    Unit8::CurrentFileName = "GENERAR03.txt";
    // A file where the folder should be: the folder cannot be made.
    std::ofstream(home.File("excepciones")) << "x";
    EXPECT_THROW(Unit8::LogException("texto"), Exception);
    std::filesystem::remove(home.File("excepciones"));
    // A folder where the log should be: the log cannot be written.
    std::filesystem::create_directories(home.File("excepciones/excepcion-GENERAR03.txt"));
    EXPECT_THROW(Unit8::LogException("texto"), Exception);
}

// A log's name names its file and stays within the 255 bytes a file name may have: a name kept
// whole up to 254 bytes, a longer one cut between characters and told apart by a digest of the
// whole name, at exactly 255 bytes.
TEST_F(ExceptionLogTest, LongFileNamesGetNamesOfAtMost255BytesThatStayApart) {
    const std::string x244 = "GENERAR" + std::string(233, 'x') + ".txt";
    const std::string x245 = x244 + "t";
    const std::string a250 = "GENERAR" + std::string(239, 'a') + ".txt";
    std::string b250 = a250;
    b250[240] = 'b';
    std::string enne250 = "GENERAR-";
    while (enne250.size() < 246)
        enne250 += "ñ";
    enne250 += ".txt";
    struct Caso {
        std::string nombre;
        bool entero;
    };
    std::set<std::string> logs;
    for (const Caso& c : {Caso{"GENERAR01.txt", true}, Caso{x244, true}, Caso{x245, false}, Caso{a250, false},
                          Caso{b250, false}, Caso{enne250, false}}) {
        SCOPED_TRACE(c.nombre);
        const std::string log = ExceptionLog::ExceptionLogName(c.nombre);
        EXPECT_EQ(log.rfind("excepcion-", 0), 0u);
        if (c.entero) {
            EXPECT_EQ(log, "excepcion-" + c.nombre);
        } else {
            EXPECT_EQ(log.size(), 255u);
            EXPECT_EQ(log.substr(10, 200), c.nombre.substr(0, 200));
            EXPECT_EQ(log.substr(log.size() - 4), ".txt");
        }
        EXPECT_TRUE(utf8::IsValid(log));
        logs.insert(log);
        Unit8::CurrentFileName = c.nombre;
        Unit8::LogException("renglón 1 inválido");
        EXPECT_EQ(Contents(home.File("excepciones/" + log)), "renglón 1 inválido\n");
    }
    EXPECT_EQ(logs.size(), 6u);
}
