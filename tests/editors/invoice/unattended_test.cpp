// The CFDI text escaping and the unattended editor's exception log.

#include "CfdiText.h"
#include "ExceptionLog.h"
#include "Exceptions.h"
#include "FileContents.h"
#include "TempFolder.h"
#include "Unit8State.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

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
        EXPECT_EQ(Unit8::EscapeCfdiText(c.texto), c.escapado) << c.texto;
}

class ExceptionLog : public ::testing::Test {
protected:
    void SetUp() override { setenv("QUENTHORA_HOME", home.Path().c_str(), 1); }
    void TearDown() override {
        unsetenv("QUENTHORA_HOME");
        Unit8::CurrentFileName.clear();
    }
    TempFolder home;
};

TEST_F(ExceptionLog, OneLogPerFileLinesAppended) {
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

TEST_F(ExceptionLog, FailuresAreRaised) {
    Unit8::CurrentFileName = "GENERAR03.txt";
    // A file where the folder should be: the folder cannot be made.
    std::ofstream(home.File("excepciones")) << "x";
    EXPECT_THROW(Unit8::LogException("texto"), Exception);
    std::filesystem::remove(home.File("excepciones"));
    // A folder where the log should be: the log cannot be written.
    std::filesystem::create_directories(home.File("excepciones/excepcion-GENERAR03.txt"));
    EXPECT_THROW(Unit8::LogException("texto"), Exception);
}
