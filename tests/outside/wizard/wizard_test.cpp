#include "CompanyWizard.h"

#include "Db.h"
#include "RsaPrivateKey.h"
#include "ShellCommand.h"
#include "TableCreation.h"
#include "TempFolder.h"
#include "X509Certificate.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

// The set-up program opens the company list as the program does: beside another database's log
// left there, it adds nothing, says why naming both files, and fails; both files stay as they were.
TEST_F(WizardTest, AnotherDatabasesLogBesideTheListIsRefused) {
    ASSERT_EQ(Run({"add", "ABC010101XY1", "PRIMERA"}), Salida::Ok);
    const std::string db = m_home.Path() + "/db/ZLQ.sqlite";
    {
        TSession other;
        other.Open(db + ".otra");
        other.Execute("create table dbempresas (rfc text, nombre text)");
        other.Close();
        other.Open(db + ".otra");
        other.Execute("VACUUM");
        std::filesystem::copy_file(db + ".otra-wal", db + "-wal");
    }
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes(db), logBefore = bytes(db + "-wal");
    EXPECT_EQ(Run({"add", "XYZ010101AB1", "SEGUNDA"}), Salida::ErrorBase);
    EXPECT_EQ(m_err.str(),
              "Error en la base de datos: La base de datos " + db + " no se abrió: el archivo " + db +
                  "-wal que tiene al lado es de otra base de datos. No se escribió nada en ninguno "
                  "de los dos archivos.\n");
    EXPECT_EQ(bytes(db), before);
    EXPECT_EQ(bytes(db + "-wal"), logBefore);
    EXPECT_FALSE(std::filesystem::exists(db + "-shm"));
    std::filesystem::remove(db + "-wal");
    EXPECT_EQ(List(), "ABC010101XY1\tPRIMERA\n");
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

// The "Name: value" lines of the command's output.
std::map<std::string, std::string> Lines(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (const size_t colon = line.find(": "); colon != std::string::npos && line.starts_with("  "))
            out[line.substr(2, colon - 2)] = line.substr(colon + 2);
    return out;
}

TEST_F(WizardTest, TestSealIsShapedLikeTheAuthoritysForAListedCompany) {
    EXPECT_EQ(Run({"cert", "ABC010101XY1"}), Salida::NoEncontrada);
    EXPECT_NE(m_err.str().find("no está registrada"), std::string::npos);
    ASSERT_EQ(Run({"add", "ABC010101XY1", "EMPRESA", "UNO"}), Salida::Ok);

    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(Run({"cert", "ABC010101XY1"}), Salida::Ok) << m_err.str();
    auto printed = Lines(m_out.str());
    const std::string cer = printed["Certificado (.cer)"], key = printed["Llave privada (.key)"];
    const std::string password = printed["Contraseña de la llave"];
    EXPECT_EQ(cer.rfind(m_home.Path() + "/certikey/ABC010101XY1_", 0), 0u) << cer;
    EXPECT_EQ(key.substr(0, key.size() - 4), cer.substr(0, cer.size() - 4));
    EXPECT_GE(password.size(), 12u);

    const X509Certificate certificate = X509Certificate::FromFile(cer);
    ASSERT_TRUE(certificate.DigitsNumber());
    EXPECT_EQ(*certificate.DigitsNumber(), printed["Número de certificado"]);
    EXPECT_EQ(certificate.DigitsNumber()->size(), 20u);
    EXPECT_EQ(certificate.SubjectEntry("x500UniqueIdentifier"), "ABC010101XY1 / ");
    EXPECT_EQ(certificate.SubjectEntry("CN"), "EMPRESA UNO");
    EXPECT_TRUE(certificate.NamesKeyUse(X509Certificate::KeyUse::DigitalSignature));
    EXPECT_TRUE(certificate.NamesKeyUse(X509Certificate::KeyUse::NonRepudiation));
    EXPECT_FALSE(certificate.NamesKeyUse(X509Certificate::KeyUse::KeyAgreement));
    EXPECT_FALSE(certificate.NamesKeyUse(X509Certificate::KeyUse::DataEncipherment));
    // Valid from the start of today for four years.
    EXPECT_LE(certificate.NotBefore(), before);
    EXPECT_GT(certificate.NotBefore(), before - 86400 - 3600);
    const double days = double(certificate.NotAfter() - certificate.NotBefore()) / 86400;
    EXPECT_GE(days, 4 * 365 - 0.05);
    EXPECT_LE(days, 4 * 365 + 1.05);

    const RsaPrivateKey privateKey = RsaPrivateKey::FromEncryptedPkcs8File(key, password);
    EXPECT_TRUE(privateKey.Matches(certificate));
    EXPECT_EQ(privateKey.Bits(), 2048);
    EXPECT_ANY_THROW(RsaPrivateKey::FromEncryptedPkcs8File(key, password + "x"));
    struct stat st {};
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Another seal is another pair of files: the first stays as it was.
    ASSERT_EQ(Run({"cert", "ABC010101XY1"}), Salida::Ok);
    EXPECT_NE(Lines(m_out.str())["Certificado (.cer)"], cer);
    EXPECT_EQ(X509Certificate::FromFile(cer).DigitsNumber(), certificate.DigitsNumber());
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

// Set-up programs started beside a program that has the company list open, each in a pid namespace
// of its own (as in a container), while another opening holds the turn of a leftover log's check,
// stopped: the kernel's locks on the list's "-shm" tell them the program is there, so none takes the
// turn or waits for it, and each lists what the program wrote and still holds in its log.
TEST_F(WizardTest, SetUpProgramsInOtherPidNamespacesBesideARunningProgramWaitForNoTurn) {
    if (!RunShellCommand("unshare -pf --mount-proc true 2>&1").Succeeded())
        GTEST_SKIP() << "unshare -pf --mount-proc is not permitted here: no process runs in a pid "
                        "namespace of its own";
    ASSERT_EQ(Run({"add", "ABC010101XY1", "PRIMERA"}), Salida::Ok);
    const std::string db = m_home.Path() + "/db/ZLQ.sqlite";
    // The running program: this process, the list open and a company written into its live log.
    TSession program("ZLQ");
    program.Open();
    ASSERT_EQ(Run({"add", "XYZ010101AB1", "SEGUNDA"}), Salida::Ok);
    ASSERT_GT(std::filesystem::file_size(db + "-wal"), 0u);
    // The turn, held as by an opening stopped in its check: one that waited for it would refuse
    // after 30 seconds, saying another opening checks the log.
    const int turn = ::open((db + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(turn, LOCK_EX | LOCK_NB), 0);

    const std::string exe = std::string(QUENTHORA_BIN_DIR) + "/quenthora-wizard";
    const std::string out = m_home.Path() + "/lista.";
    const ShellCommandResult ran =
        RunShellCommand("for i in 1 2 3 4; do (unshare -pf --mount-proc '" + exe + "' list >'" + out +
                        "'$i 2>&1; echo $? >'" + out + "'$i.rc) & done; wait");
    ::close(turn);
    ASSERT_TRUE(ran.Succeeded());
    const auto text = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE("set-up program " + std::to_string(i));
        EXPECT_EQ(text(out + std::to_string(i) + ".rc"), "0\n");
        EXPECT_EQ(text(out + std::to_string(i)), "ABC010101XY1\tPRIMERA\nXYZ010101AB1\tSEGUNDA\n");
    }
    program.Close();
    EXPECT_EQ(List(), "ABC010101XY1\tPRIMERA\nXYZ010101AB1\tSEGUNDA\n");
}

} // namespace
