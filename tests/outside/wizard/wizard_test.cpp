#include "CompanyWizard.h"

#include "Db.h"
#include "TableCreation.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using wizard::Ejecuta;
using wizard::RfcValido;
using wizard::Salida;

// Every test gets its own program folder through QUENTHORA_HOME.
class WizardTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("QUENTHORA_HOME", m_home.Path().c_str(), 1); }
    void TearDown() override { ::unsetenv("QUENTHORA_HOME"); }

    Salida Run(const std::vector<std::string>& args) {
        m_out.str("");
        m_err.str("");
        return Ejecuta(args, m_out, m_err);
    }
    std::string List() {
        EXPECT_EQ(Run({"list"}), Salida::Ok);
        return m_out.str();
    }

    TempFolder m_home;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST(RfcForm, CasesOfTheAuthoritysForm) {
    struct Case {
        const char* rfc;
        bool valid;
    };
    const Case cases[] = {
        {"ABC010101XY1", true},                             // legal person: 3 letters
        {"ABCD010101XY1", true},                            // natural person: 4 letters
        {"AB&010101XY1", true},                             // & is a letter of the form
        {"MUÑ010101AB1", true},                             // so is Ñ
        {"ABC-010101XY1", true},                            // dashes between the parts are ignored
        {"AB-C010101-XY1", false},                          // 14 characters do not fit the list's 13
        {"ABC000229AB1", true},                             // 2000 was a leap year
        {"ABC040229AB1", true},    {"ABC030229AB1", false}, // 29 February of a common year
        {"ABC011301XY1", false},                            // month 13
        {"ABC010100XY1", false},                            // day 0
        {"ABC010431XY1", false},                            // 31 April
        {"AB010101XY1", false},                             // two letters
        {"ABCDE010101XY1", false},                          // five letters
        {"ABC01010XY1", false},                             // five digits
        {"ABC010101XY", false},                             // two characters of the key
        {"ABC010101XY12", false},                           // four characters of the key
        {"ABC010101X_1", false},   {"abc010101xy1", false}, // lower case is not the authority's form
        {"A1C010101XY1", false},   {"", false},
        {"A-B-C-010101-X", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rfc);
        EXPECT_EQ(RfcValido(c.rfc), c.valid);
    }
}

TEST_F(WizardTest, AddListAndRemove) {
    EXPECT_EQ(List(), ""); // no list yet: nothing to print, nothing made
    ASSERT_EQ(Run({"add", "ABC010101XY1", "Comercial", "del", "Norte"}), Salida::Ok);
    EXPECT_EQ(m_out.str(), "Empresa agregada: ABC010101XY1->Comercial del Norte\n");
    ASSERT_EQ(Run({"add", "ABC-010101XY2", "OTRA SA"}), Salida::Ok);
    EXPECT_EQ(List(), "ABC010101XY1\tComercial del Norte\nABC-010101XY2\tOTRA SA\n");

    ASSERT_EQ(Run({"remove", "ABC010101XY1"}), Salida::Ok);
    EXPECT_EQ(List(), "ABC-010101XY2\tOTRA SA\n");

    // The rows are those the company chooser reads from the session's own file.
    TSession session;
    session.Open();
    TTable t(session, "dbempresas");
    t.Open();
    ASSERT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.FieldByName("rfc").AsString(), "ABC-010101XY2");
    EXPECT_EQ(t.FieldByName("nombre").AsString(), "OTRA SA");
}

TEST_F(WizardTest, RefusalsLeaveTheListAsItWas) {
    ASSERT_EQ(Run({"add", "ABC010101XY1", "PRIMERA"}), Salida::Ok);
    struct Case {
        std::vector<std::string> args;
        Salida exit;
        const char* message; // part of the text on the error stream
    };
    const std::string tooLong(51, 'N');
    const std::vector<Case> cases = {
        {{"add", "ABC010101XY1", "REPETIDA"}, Salida::Duplicada, "ya está registrada"},
        {{"add", "ABC011301XY1", "MES 13"}, Salida::RfcInvalido, "no es válido"},
        {{"add", "AB010101XY1", "CORTO"}, Salida::RfcInvalido, "no es válido"},
        {{"add", "XYZ010101AB1", "   "}, Salida::NombreInvalido, "nombre"},
        {{"add", "XYZ010101AB1", tooLong}, Salida::NombreInvalido, "nombre"},
        // A line break would print a company of its own in "list"; other bytes are not text.
        {{"add", "XYZ010101AB1", "UNO\nFAL010101AB1\tFALSA"}, Salida::NombreInvalido, "control"},
        {{"add", "XYZ010101AB1", "UNO\tDOS"}, Salida::NombreInvalido, "control"},
        {{"add", "XYZ010101AB1", "NEL\xC2\x85"}, Salida::NombreInvalido, "control"},
        {{"add", "XYZ010101AB1", "DEL\x7F"}, Salida::NombreInvalido, "control"},
        {{"add", "XYZ010101AB1", "PEQUE\xD1O"}, Salida::NombreInvalido, "UTF-8"},
        {{"add", "XYZ010101AB1\n", "UNO"}, Salida::RfcInvalido, "no es válido"},
        {{"remove", "ABC010101XY1\n"}, Salida::RfcInvalido, "control"},
        {{"add", "XYZ010101AB1"}, Salida::Uso, "Uso:"},
        {{"remove", "XYZ010101AB1"}, Salida::NoEncontrada, "no está registrada"},
        {{"remove"}, Salida::Uso, "Uso:"},
        {{"list", "extra"}, Salida::Uso, "Uso:"},
        {{"borrar", "ABC010101XY1"}, Salida::Uso, "Uso:"},
        {{}, Salida::Uso, "Uso:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(none)")
                                    : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        EXPECT_EQ(Run(c.args), c.exit);
        EXPECT_NE(m_err.str().find(c.message), std::string::npos) << m_err.str();
        EXPECT_EQ(m_out.str(), "");
    }
    EXPECT_EQ(List(), "ABC010101XY1\tPRIMERA\n");
}

TEST_F(WizardTest, QuotesAndSqlInTheRfcAreOnlyValues) {
    ASSERT_EQ(Run({"add", "ABC010101XY1", "UNO"}), Salida::Ok);
    EXPECT_EQ(Run({"remove", "x' or '1'='1"}), Salida::NoEncontrada);
    EXPECT_EQ(List(), "ABC010101XY1\tUNO\n");
}

TEST_F(WizardTest, ProgramExitCodes) {
    const std::string exe = std::string(QUENTHORA_BIN_DIR) + "/quenthora-wizard";
    auto run = [&](const std::string& args) {
        const std::string command = "'" + exe + "' " + args + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("add ABC010101XY1 'EMPRESA UNO'"), 0);
    EXPECT_EQ(run("add ABC010101XY1 'EMPRESA UNO'"), int(Salida::Duplicada));
    EXPECT_EQ(run("add ABC019901XY1 MALA"), int(Salida::RfcInvalido));
    EXPECT_EQ(run("list"), 0);
    EXPECT_EQ(List(), "ABC010101XY1\tEMPRESA UNO\n");
}

} // namespace
