#include "Autenticacion.h"
#include "BalloonTip.h"
#include "Program.h"
#include "RegimenFiscal.h"
#include "StampBalance.h"
#include "Unit18.h"
#include "Unit9.h"
#include "splash_screen.h"

#include "Db.h"
#include "DbfFixture.h"
#include "Exceptions.h"
#include "Format.h"
#include "HeldDatabase.h"
#include "HugeFile.h"
#include "IniFiles.h"
#include "InputHold.h"
#include "IssueJournal.h"
#include "OtherUser.h"
#include "PeakMemory.h"
#include "ScriptedDialogs.h"
#include "SecretStore.h"
#include "StdCtrls.h"
#include "TableCatalogue.h"
#include "TableCreation.h"
#include "TempFolder.h"
#include "VclTesting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QMetaObject>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kWizardText =
    "¡Usted no ha configurado Quenthora,\n le sugerimos abra el asistenteQuenthora WIZARD para realizar este "
    "proceso!";

// A text without its blanks and line breaks: a label's lines break at blanks or within a word.
std::string Characters(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char k) { return k == ' ' || k == '\n'; }),
               text.end());
    return text;
}

int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// A program folder of its own, the scripted dialogs, an application object, a machine with no
// memory figure, and the main window and explorer counted instead of created.
class CompanyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_mainWindows = 0;
        m_explorers = 0;
        m_queries.clear();
        m_served = std::make_shared<std::atomic<int>>(0);
        dialogs.ClearCalls();
        m_home = std::make_unique<TempFolder>();
        ::setenv("QUENTHORA_HOME", m_home->Path().c_str(), 1);
        Unit9::LeeEstadoMemoria = [](TEstadoMemoria& e) {
            e = TEstadoMemoria{};
            return true;
        };
        RegimenFiscal::CreaVentanaPrincipal = [this]() -> TForm* {
            ++m_mainWindows;
            return nullptr;
        };
        RegimenFiscal::CreaExploradorCFD = [this] { ++m_explorers; };
        app = std::make_unique<TApplication>();
    }
    void TearDown() override {
        IssueJournal::WhileStampWaits() = nullptr;
        app.reset();
        Data = nullptr;
        Form18 = nullptr;
        RegimenFiscalFrm = nullptr;
        SetClockForTesting(nullptr);
        Unit9::LeeEstadoMemoria = Unit9::EstadoMemoriaDelSistema;
        ::unsetenv("QUENTHORA_HOME");
        m_home.reset();
    }

    std::string Home(const std::string& name) const { return (fs::path(m_home->Path()) / name).string(); }

    // Rows of the company list, written as the set-up program writes them.
    void AddCompanies(const std::vector<std::pair<std::string, std::string>>& rows) {
        TSession session;
        session.Open();
        CreateCompanyList(session);
        TTable t(session, "dbempresas");
        t.Open();
        for (const auto& [rfc, nombre] : rows) {
            t.Append();
            t.FieldByName("rfc").SetAsString(rfc);
            t.FieldByName("nombre").SetAsString(nombre);
            t.Post();
        }
    }

    // Series rows of a company, made before the company is entered.
    void AddSeries(const std::string& key, const std::vector<std::string>& series) {
        TSession session;
        session.Open();
        const CatalogueTable* table = Catalogue::FindTable("dbseries");
        ASSERT_NE(table, nullptr);
        CreateCatalogueTable(session, *table, key, 1, 2012);
        TTable t(session, key + "dbseries");
        t.Open();
        int folio = 1;
        for (const std::string& serie : series) {
            t.Append();
            t.FieldByName("sucname").SetAsString("MATRIZ");
            if (!serie.empty())
                t.FieldByName("serie").SetAsString(serie);
            for (const char* f : {"fini", "fdin", "folio", "cant", "exped", "tipo"})
                t.FieldByName(f).SetAsInteger(folio);
            t.Post();
            ++folio;
        }
    }

    void WriteRegime(const std::string& key, const std::string& regime) {
        TIniFile(Home("RegimenFiscal.ini")).WriteString("RegimenFiscal", key, regime);
    }

    TForm18* NewChooser() {
        app->CreateForm(Form18);
        return Form18;
    }

    // A fresh program folder with one company, series A: each case of the chooser starts from nothing.
    void Anew() {
        TearDown();
        SetUp();
        m_names["ABC010101XY1"] = "EMPRESA";
        AddCompanies({{"ABC010101XY1", "EMPRESA"}});
        AddSeries("ABC010101XY1", {"A"});
        WriteRegime("ABC010101XY1", "INTERESES");
    }
    // The same, the company entered with its balance query answering `reply` and the standard error
    // stream captured.
    void EnterAnewWith(std::function<std::string(const std::string&)> reply) {
        Anew();
        m_reply = std::move(reply);
        ::testing::internal::CaptureStderr();
        Enter("ABC010101XY1");
    }

    // What runs on the window's thread while the stamping service is asked, each turn counted once
    // it ran.
    void WhileAsked(std::function<void()> turn) {
        IssueJournal::WhileStampWaits() = [served = m_served, turn = std::move(turn)] {
            turn();
            ++*served;
        };
    }
    // A slow service's reply, as slow as the test says: given once the turns of WhileAsked reached
    // `turns`. A minute guards the test against a window that serves no events while it waits; it
    // measures nothing.
    std::function<std::string(const std::string&)> ReplyAfterTurns(int turns) const {
        return [served = m_served, turns](const std::string&) {
            const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (*served < turns && std::chrono::steady_clock::now() < guard)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return std::string("101abc250 timbres");
        };
    }

    // Creates the chooser, selects the entry with `rfc` and presses "Entrar".
    void Enter(const std::string& rfc) {
        Choose(rfc);
        Form18->BitBtn1->Click();
    }
    // Creates the chooser and selects the entry with `rfc`.
    void Choose(const std::string& rfc) {
        TForm18* chooser = NewChooser();
        chooser->ConsultaTimbre = [this](const std::string& r, const std::string& serie) {
            {
                // The series are asked side by side, each on a thread of its own.
                std::lock_guard<std::mutex> lock(m_asking);
                m_queries.push_back({r, serie});
            }
            return m_reply(serie);
        };
        const int index = chooser->ComboBox1->Items().IndexOf(rfc + "->" + m_names[rfc]);
        ASSERT_GT(index, 0) << rfc;
        chooser->ComboBox1->SetItemIndex(index);
    }

    std::unique_ptr<TempFolder> m_home;
    ScriptedDialogs dialogs;
    std::unique_ptr<TApplication> app;
    int m_mainWindows = 0;
    int m_explorers = 0;
    std::mutex m_asking;
    std::vector<std::pair<std::string, std::string>> m_queries;
    std::shared_ptr<std::atomic<int>> m_served;
    std::function<std::string(const std::string&)> m_reply = [](const std::string&) {
        return "101abc250 timbres";
    };
    std::map<std::string, std::string> m_names;
};

TEST_F(CompanyTest, ProgramBlockCreatesTheChooserSecondAndTheRegimeDialog) {
    AddCompanies({{"ABC010101XY1", "UNO"}});
    CreateProgramWindows();
    ASSERT_NE(Form18, nullptr);
    ASSERT_NE(RegimenFiscalFrm, nullptr);
    std::vector<std::string> order;
    for (int i = 0; i < app->ComponentCount(); ++i)
        order.push_back(app->Components(i)->Name());
    const auto at = [&](const std::string& name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    EXPECT_LT(at("Form6"), at("Form18"));
    EXPECT_LT(at("Form18"), at("RegimenFiscalFrm"));
    // the bridge wizard's credentials dialog, made hidden before the tax regime dialog
    ASSERT_NE(AutenticacionF, nullptr);
    EXPECT_LT(at("AutenticacionF"), at("RegimenFiscalFrm"));
    EXPECT_EQ(AutenticacionF->Caption(), "Autenticación");
    EXPECT_FALSE(AutenticacionF->Visible());
    EXPECT_EQ(Form18->Caption(), "Empresas");
    EXPECT_EQ(RegimenFiscalFrm->Caption(), "Régimen Fiscal");
    EXPECT_FALSE(RegimenFiscalFrm->Visible());
    // The splash hands over to the chooser when it goes.
    Form6->Timer1->OnTimer(Form6->Timer1);
    EXPECT_TRUE(Form18->Visible());
    EXPECT_FALSE(app->Terminated());
}

TEST_F(CompanyTest, StampingAccountFromTheClientsSettings) {
    const CuentaTimbrado defaults = LeeCuentaTimbrado();
    EXPECT_EQ(defaults.id, "KRT741122HX5");
    EXPECT_EQ(defaults.palabra, "patovelum");
    TIniFile ini(Home("Lib/TimbradoZLQ.ini"));
    ini.WriteString("Cuenta", "Usuario", "AAA010101AAA");
    ini.WriteString("Cuenta", "Palabra", "otra");
    const CuentaTimbrado set = LeeCuentaTimbrado();
    EXPECT_EQ(set.id, "AAA010101AAA");
    EXPECT_EQ(set.palabra, "otra");
}

// A settings file of the account that does not read as settings is named, and left as it is: read as
// it was, it would give the built-in account in place of the one it holds.
TEST_F(CompanyTest, ADamagedStampingAccountFileIsNamedAndLeftAsItIs) {
    const std::string ini = Home("Lib/TimbradoZLQ.ini");
    fs::create_directories(Home("Lib"));
    const std::string damaged = std::string("\0\0\0", 3) + "[Cuenta]\nUsuario=AAA010101AAA\nPalabra=otra\n";
    WriteTextFile(ini, damaged);
    try {
        LeeCuentaTimbrado();
        ADD_FAILURE() << "read";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(std::string(e.what()), "El archivo de configuración " + ini +
                                             " está dañado (la línea 1 tiene caracteres de control); se "
                                             "deja como está");
    }
    EXPECT_EQ(ReadTextFile(ini), damaged);
}

// Another Linux user of the same program folder: the account's settings that user may not read, and
// the installation's key, which stays its owner's, are named by what the opening reads of them.
TEST_F(CompanyTest, TheStampingAccountsFilesThatAnotherUserCannotReadAreNamed) {
    if (!OtherUserAvailable())
        GTEST_SKIP() << "only a test run as root runs as another user";
    const std::string ini = Home("Lib/TimbradoZLQ.ini");
    const std::string key = Home("Lib/TimbradoZLQ.key");
    fs::create_directories(Home("Lib"));
    TIniFile(ini).WriteString("Cuenta", "Palabra",
                              SecretStore(key).Seal("patovelum", "TimbradoZLQ/Cuenta/Palabra"));
    // The test's own folder is private; a program folder is not.
    ASSERT_EQ(::chmod(m_home->Path().c_str(), 0755), 0);
    const struct {
        const char* name;
        mode_t settings;
        std::string says;
    } cases[] = {
        {"settings of 0000", 0000, UnreadableSettingsFile(ini, EACCES, kFileContentsLimit).what()},
        {"settings of 0644, the key of 0600", 0644,
         "No se puede abrir el archivo de llave de la instalación " + key + ": permiso denegado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(ini.c_str(), c.settings), 0);
        EXPECT_EQ(AsOtherUser([] {
                      LeeCuentaTimbrado();
                      return std::string("leída");
                  }),
                  "excepción: " + c.says);
    }
    ::chmod(ini.c_str(), 0644);
    ::chmod(m_home->Path().c_str(), 0700);
    EXPECT_EQ(LeeCuentaTimbrado().palabra, "patovelum");
}

TEST_F(CompanyTest, EmptyCompanyListWarnsOfTheWizard) {
    TForm18* chooser = NewChooser();
    const auto messages = dialogs.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Quenthora WIZARD");
    EXPECT_EQ(messages[0].text, kWizardText);
    EXPECT_EQ(messages[0].icon, MsgIcon::Warning);
    ASSERT_EQ(chooser->ComboBox1->Items().Count(), 1);
    EXPECT_EQ(chooser->ComboBox1->Items()[0], "Seleccione una empresa...");
    // The chooser prepared the program folder and made the company list.
    for (const char* folder : {"db", "certikey", "pdfexped", "xmlexped", "netdir", "privatedir"})
        EXPECT_TRUE(fs::is_directory(Home(folder))) << folder;
    TSession session;
    session.Open();
    EXPECT_TRUE(session.TableExists("dbempresas"));
}

// A company list that cannot be opened (its database may only be read): the message names the file
// and why, and the window itself says why its list is empty and that no company was deleted; only
// "Salir" is left, and the list is there again once the file may be written.
TEST_F(CompanyTest, ACompanyListThatCannotBeOpenedSaysWhyTheListIsEmpty) {
    AddCompanies({{"ABC010101XY1", "EMPRESA"}});
    const std::string database = Home("db/ZLQ.sqlite");
    ASSERT_EQ(::chmod(database.c_str(), 0444), 0);
    TForm18* chooser = NewChooser();
    ::chmod(database.c_str(), 0644);
    const std::string cause = "No se puede abrir la base de datos " + database +
                              ": no se puede escribir en el archivo (no tiene permiso de escritura)";
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora");
    EXPECT_EQ(dialogs.Messages()[0].text, cause);
    chooser->Show();
    EXPECT_EQ(
        Characters(VclTesting::ShownText(chooser->Label1)),
        Characters("La lista de empresas está vacía porque no se pudo leer; no se borró ninguna empresa. " +
                   cause + "."));
    EXPECT_EQ(VclTesting::UnreadableParts(chooser->GroupBox1), std::vector<std::string>{});
    EXPECT_EQ(chooser->ComboBox1->Items().Count(), 0);
    EXPECT_FALSE(chooser->BitBtn1->Enabled());
    EXPECT_TRUE(chooser->BitBtn5->Enabled());
    EXPECT_FALSE(app->Terminated());

    app.reset();
    Form18 = nullptr;
    dialogs.ClearCalls();
    app = std::make_unique<TApplication>();
    EXPECT_EQ(NewChooser()->ComboBox1->Items().Count(), 2);
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(CompanyTest, SplashHandsOverToTheChooserWhileTheWizardWarningIsOpen) {
    // The splash's time runs out while the first start's warning waits for "Aceptar".
    app->CreateForm(Form6);
    dialogs.WhileMessageOpen = [](const DialogCall&) {
        if (Form6)
            Form6->Timer1->OnTimer(Form6->Timer1);
    };
    TForm18* chooser = NewChooser();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(Form6, nullptr);
    ASSERT_EQ(chooser, Form18);
    EXPECT_TRUE(chooser->Visible());
    EXPECT_FALSE(app->Terminated());
}

TEST_F(CompanyTest, WindowManagersCloseRequestOnTheChooserEndsTheRun) {
    AddCompanies({{"ABC010101XY1", "UNO"}});
    TForm18* chooser = NewChooser();
    chooser->Show();
    // Alt+F4 or a close button reaches the window as the window manager's request.
    chooser->HandleClose();
    EXPECT_TRUE(app->Terminated());
}

// A log left beside the company database that is not its own: the company database restored from
// a backup while a killed session's "-wal" stays beside it, or another program folder's log (a
// vacuum wrote every page of that database into it). The chooser names both files and the program
// ends as a failed run; both files are left byte for byte, no "-shm" is made, and the database
// alone opens with its company list and tables as they were.
class LeftoverLogTest : public CompanyTest, public ::testing::WithParamInterface<int> {};

TEST_P(LeftoverLogTest, ALogNotTheDatabasesOwnIsNamedAndBothFilesLeftAsTheyWere) {
    AddCompanies({{"ABC010101XY1", "UNO"}});
    const std::string db = Home("db/ZLQ.sqlite");
    const auto copy = [](const std::string& from, const std::string& to) {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    };
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    copy(db, db + ".copia");
    const auto rows = [](TSession& session, int from, int to) {
        session.Execute("BEGIN");
        for (int i = from; i < to; ++i)
            session.Execute("insert into notas values (" + std::to_string(i) + ", '" + std::string(400, 'n') +
                            "')");
        session.Execute("COMMIT");
    };
    {
        TSession session;
        session.Open();
        session.Execute("create table notas (n integer, t text)");
        rows(session, 0, 200);
    }
    {
        // Killed while it wrote: its log is what stays, with the pages it changed only.
        TSession session;
        session.Open();
        rows(session, 200, 300);
        copy(db + "-wal", db + "-wal.muerto");
    }
    {
        // Another program folder's database, its log holding all of it.
        TSession other;
        other.Open(db + ".otra");
        other.Execute("create table dbempresas (rfc text, nombre text)");
        other.Close();
        other.Open(db + ".otra");
        other.Execute("VACUUM");
        copy(db + ".otra-wal", db + "-wal.otra");
    }
    const struct {
        const char* name;
        std::string log;
        std::string says;
    } cases[] = {
        {"a backup restored beside a killed session's log", db + "-wal.muerto",
         "es de una sesión posterior a ella: ella es una copia anterior (una copia restaurada va con los "
         "archivos -wal y -shm que se copiaron con ella, y sin ellos si no los había)"},
        {"another program folder's log", db + "-wal.otra", "es de otra base de datos"},
    };
    {
        // One program run each: the first refusal ends it.
        const auto& c = cases[GetParam()];
        SCOPED_TRACE(c.name);
        copy(db + ".copia", db);
        copy(c.log, db + "-wal");
        fs::remove(db + "-shm");
        const std::string before = bytes(db);
        const std::string logBefore = bytes(db + "-wal");
        ::testing::internal::CaptureStderr();
        NewChooser();
        const std::string logged = ::testing::internal::GetCapturedStderr();
        const auto messages = dialogs.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, "Quenthora Error grave");
        EXPECT_EQ(messages[0].text, "La base de datos " + db + " no se abrió: el archivo " + db +
                                        "-wal que tiene al lado " + c.says +
                                        ". No se escribió nada en ninguno de los dos archivos.")
            << messages[0].text;
        // What the check found goes to the log beside the message.
        EXPECT_NE(logged.find("Form18.FormCreate: La base de datos " + db), std::string::npos) << logged;
        EXPECT_TRUE(app->Terminated());
        EXPECT_EQ(app->ExitCode(), 1);
        EXPECT_EQ(bytes(db), before);
        EXPECT_EQ(bytes(db + "-wal"), logBefore);
        EXPECT_FALSE(fs::exists(db + "-shm"));
    }

    // The backup alone opens with its company.
    fs::remove(db + "-wal");
    TSession session;
    session.Open();
    TQuery q(session);
    q.SQL.Add("select nombre from dbempresas");
    OpenGuard open(q);
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields[0].AsString(), "UNO");
    EXPECT_FALSE(session.TableExists("notas"));
}

INSTANTIATE_TEST_SUITE_P(Logs, LeftoverLogTest, ::testing::Values(0, 1));

TEST_F(CompanyTest, ListsEachCompanyAsRfcArrowName) {
    AddCompanies({{"ABC010101XY1", "COMERCIAL DEL NORTE"}, {"XYZ020202AB2", "OTRA"}});
    TForm18* chooser = NewChooser();
    EXPECT_TRUE(dialogs.Messages().empty());
    ASSERT_EQ(chooser->ComboBox1->Items().Count(), 3);
    EXPECT_EQ(chooser->ComboBox1->Items()[1], "ABC010101XY1->COMERCIAL DEL NORTE");
    EXPECT_EQ(chooser->ComboBox1->Items()[2], "XYZ020202AB2->OTRA");
    EXPECT_EQ(chooser->ComboBox1->ItemIndex(), 0);
}

TEST_F(CompanyTest, EntrarWithEntryZeroDisablesItselfAndStops) {
    AddCompanies({{"ABC010101XY1", "UNO"}});
    TForm18* chooser = NewChooser();
    chooser->BitBtn1->Click();
    EXPECT_FALSE(chooser->BitBtn1->Enabled());
    EXPECT_EQ(Data, nullptr);
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(m_mainWindows, 0);
}

TEST_F(CompanyTest, RfcPartOfElevenCharactersIsAcceptedOfTenRefused) {
    struct Case {
        const char* rfc;
        bool entered;
    };
    for (const Case& c : {Case{"ABC010101XY", true}, Case{"AB010101XY", false}}) {
        SCOPED_TRACE(c.rfc);
        TearDown();
        SetUp();
        m_names[c.rfc] = "EMPRESA";
        AddCompanies({{c.rfc, "EMPRESA"}});
        WriteRegime(c.rfc, "REGIMEN SIMPLIFICADO");
        Enter(c.rfc);
        EXPECT_FALSE(Form18->BitBtn1->Enabled());
        EXPECT_EQ(Data != nullptr, c.entered);
        EXPECT_EQ(m_mainWindows, c.entered ? 1 : 0);
    }
}

TEST_F(CompanyTest, BalanceReportOfTheSeries) {
    struct Case {
        const char* name;
        std::vector<std::string> series;
        std::function<std::string(const std::string&)> reply;
        MsgIcon icon;
        std::string text;
        std::vector<std::string> asked;
    };
    const std::vector<Case> cases = {
        {"one series",
         {"A"},
         [](const std::string&) { return "101abc250 timbres disponibles"; },
         MsgIcon::Information,
         "Usted dispone de:\n250 timbrados para la serie A",
         {"A"}},
        {"repeated series asked once",
         {"A", "A", "B"},
         [](const std::string& s) { return s == "A" ? "101abc7 x" : "101abc12 timbres"; },
         MsgIcon::Information,
         "Usted dispone de:\n7 timbrados para la serie A\n12 timbrados para la serie B",
         {"A", "B"}},
        {"without series",
         {""},
         [](const std::string&) { return "101abc3 timbres"; },
         MsgIcon::Information,
         "Usted dispone de:\n3 timbrados sin serie",
         {""}},
        {"error replies add nothing",
         {"A", "B"},
         [](const std::string& s) { return s == "A" ? "301 no es un usuario válido" : "101abc0 timbres"; },
         MsgIcon::Information,
         "Usted dispone de:\n0 timbrados para la serie B",
         {"A", "B"}},
        // What the service replied instead of a count follows, each text once.
        {"no series answers",
         {"A", "B"},
         [](const std::string&) { return "305 error"; },
         MsgIcon::Warning,
         "Usted no dispone de timbrados para facturar.\n305 error",
         {"A", "B"}},
        {"no series at all",
         {},
         [](const std::string&) { return "101abc1 x"; },
         MsgIcon::Warning,
         "Usted no dispone de timbrados para facturar.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        m_names["ABC-010101XY1"] = "EMPRESA";
        AddCompanies({{"ABC-010101XY1", "EMPRESA"}});
        AddSeries("ABC_010101XY1", c.series);
        WriteRegime("ABC_010101XY1", "INTERESES");
        m_reply = c.reply;
        Enter("ABC-010101XY1");
        const auto messages = dialogs.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, "Timbrado");
        EXPECT_EQ(messages[0].icon, c.icon);
        EXPECT_EQ(messages[0].text, c.text);
        std::vector<std::string> asked;
        for (const auto& [rfc, serie] : m_queries) {
            EXPECT_EQ(rfc, "ABC-010101XY1"); // the company key with "_" turned back into "-"
            asked.push_back(serie);
        }
        // Asked side by side: in any order, each series once.
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(asked, c.asked);
        // The opening goes on either way.
        EXPECT_EQ(m_mainWindows, 1);
        EXPECT_EQ(m_explorers, 1);
        EXPECT_FALSE(Form18->Visible());
    }
}

// While the service is asked, "Conectando al servidor - Espere un memento por favor" shows whole
// within the window: in the window's bold font it was cut at the group's edge.
TEST_F(CompanyTest, TheConnectingStatusShowsWholeWhileTheServiceIsAsked) {
    m_names["ABC010101XY1"] = "EMPRESA";
    AddCompanies({{"ABC010101XY1", "EMPRESA"}});
    AddSeries("ABC010101XY1", {"A"});
    WriteRegime("ABC010101XY1", "INTERESES");
    std::string shown;
    std::vector<std::string> faults;
    // The window is looked at while the service is asked, off its thread.
    WhileAsked([&] {
        if (!Form18 || !shown.empty())
            return;
        Form18->Show();
        shown = VclTesting::ShownText(Form18->Label1);
        faults = VclTesting::UnreadableParts(Form18->GroupBox1);
    });
    m_reply = ReplyAfterTurns(1);
    Enter("ABC010101XY1");
    EXPECT_EQ(shown, "Conectando al servidor - Espere un memento por favor");
    EXPECT_EQ(faults, std::vector<std::string>{});
    const TGroupBox* group = Form18->GroupBox1;
    EXPECT_LE(group->Left() + group->Width(), Form18->ClientWidth());
    for (const TBitBtn* button : {Form18->BitBtn1, Form18->BitBtn5})
        EXPECT_LE(button->Left() + button->Width(), Form18->ClientWidth());
    EXPECT_GE(Form18->ListBox1->Left(), Form18->ClientWidth()); // still out of sight
}

TEST_F(CompanyTest, FailingBalanceQueryLeavesOnlySalir) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> reply;
        std::string cause; // written to the standard error stream
        std::string label; // empty: the connection's text
    };
    const std::string unreadable =
        UnreadableSettingsFile("/programa/Lib/TimbradoZLQ.ini", EACCES, kFileContentsLimit).what();
    const std::vector<Case> cases = {
        {"client raises", [](const std::string&) -> std::string { throw Exception("sin red"); }, "sin red",
         ""},
        {"count is no number", [](const std::string&) { return "101abc25x timbres"; },
         "'25x' no es un valor entero válido", ""},
        {"no blank after the count", [](const std::string&) { return "101abc250"; },
         "Respuesta sin blanco tras el numero de timbres: 101abc250", ""},
        // The account's settings that cannot be read are no connection's fault: the label names them.
        {"account settings unreadable",
         [](const std::string&) -> std::string {
             throw UnreadableSettingsFile("/programa/Lib/TimbradoZLQ.ini", EACCES, kFileContentsLimit);
         },
         unreadable, unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnterAnewWith(c.reply);
        EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                    ::testing::EndsWith(std::string(" quenthora: Form18.checaTR: ") + c.cause + "\n"));
        EXPECT_EQ(Characters(Form18->Label1->Caption()),
                  Characters(c.label.empty() ? "Error en la conexión intentelo mas tarde." : c.label));
        EXPECT_TRUE(dialogs.Messages().empty());
        EXPECT_EQ(m_mainWindows, 0);
        EXPECT_FALSE(Form18->BitBtn1->Enabled());
        EXPECT_TRUE(Form18->BitBtn5->Enabled());
    }
}

// What the status line says when the company cannot be entered shows whole: a damaged settings
// file's message, which names the file and its line, takes as many lines as it needs and the window
// grows by them; a folder name wider than the line is broken within, never cut; the short
// connection text keeps the window's own size.
TEST_F(CompanyTest, TheStatusLineShowsAWholeMessage) {
    const std::string why = "la línea 6 no es una sección, un valor ni un comentario";
    const std::string file = "/home/usuario/.local/share/quenthora/Lib/TimbradoZLQ.ini";
    const std::string longFolder = "/home/usuario/" + std::string(70, 'c') + "/Lib/TimbradoZLQ.ini";
    const auto damaged = [why](const std::string& path) {
        return [=](const std::string&) -> std::string { throw DamagedSettingsFile(path, why); };
    };
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> reply;
        std::string label;
        bool grows;
    };
    const std::vector<Case> cases = {
        {"no connection", [](const std::string&) -> std::string { throw Exception("sin red"); },
         "Error en la conexión intentelo mas tarde.", false},
        {"damaged settings file", damaged(file), DamagedSettingsFile(file, why).what(), true},
        {"a folder name wider than the line", damaged(longFolder),
         DamagedSettingsFile(longFolder, why).what(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnterAnewWith(c.reply);
        ::testing::internal::GetCapturedStderr();
        Form18->Show();
        const std::string shown = VclTesting::ShownText(Form18->Label1);
        EXPECT_EQ(Characters(shown), Characters(c.label)) << shown;
        EXPECT_EQ(shown.find('\n') != std::string::npos, c.grows) << shown;
        EXPECT_EQ(VclTesting::UnreadableParts(Form18->GroupBox1), std::vector<std::string>{});
        EXPECT_EQ(Form18->ClientHeight() > 162, c.grows) << Form18->ClientHeight();
        const TGroupBox* group = Form18->GroupBox1;
        for (const TBitBtn* button : {Form18->BitBtn1, Form18->BitBtn5}) {
            EXPECT_GE(button->Top(), group->Top() + group->Height());
            EXPECT_LE(button->Top() + button->Height(), Form18->ClientHeight());
        }
        EXPECT_FALSE(Form18->BitBtn1->Enabled());
    }
}

TEST(StampBalance, ReportFromReplies) {
    const auto reply = [](const std::string&, const std::string& serie) -> std::string {
        if (serie == "A")
            return "101abc250 timbres";
        if (serie == "B")
            return "101";
        return "500 error";
    };
    const ReporteTimbres a = ConsultaTimbres({"A", "C"}, "X", reply);
    EXPECT_TRUE(a.reportado);
    EXPECT_EQ(a.texto, "Usted dispone de:\n250 timbrados para la serie A");
    EXPECT_THROW(ConsultaTimbres({"B"}, "X", reply), Exception); // "101" alone holds no count
    const ReporteTimbres none = ConsultaTimbres({"C", "D"}, "X", reply);
    EXPECT_FALSE(none.reportado);
    EXPECT_EQ(none.texto, "Usted dispone de:");
    EXPECT_EQ(none.fallos, std::vector<std::string>{"500 error"});
    EXPECT_EQ(SinTimbres(none), "Usted no dispone de timbrados para facturar.\n500 error");
    EXPECT_EQ(SinRespuesta(none), "");
}

// A service that did not answer (its ledger busy, an empty reply) says nothing of the stamps left:
// the message says it did not answer, not that there are none.
TEST(StampBalance, AServiceThatDidNotAnswerIsNotOneWithoutStamps) {
    const std::string busy =
        "Error 900: el servicio de timbrado no pudo atender la solicitud: Libro de timbres: "
        "la base de datos está ocupada por otro proceso";
    const auto reply = [&busy](const std::string&, const std::string& serie) -> std::string {
        if (serie == "A")
            return "101 - 99 timbres disponibles";
        if (serie == "B")
            return busy;
        if (serie == "C")
            return "";
        return "Error 502: la serie no tiene timbres asignados " + serie;
    };
    const ReporteTimbres busyOnly = ConsultaTimbres({"B"}, "X", reply);
    EXPECT_FALSE(busyOnly.reportado);
    EXPECT_EQ(SinTimbres(busyOnly),
              "El servicio de timbrado no respondió al consultar los timbrados de la serie B: "
              "no se sabe cuántos le quedan.\n" +
                  busy);
    const ReporteTimbres mixed = ConsultaTimbres({"C", "D", "B"}, "X", reply);
    EXPECT_EQ(
        SinTimbres(mixed).rfind("El servicio de timbrado no respondió al consultar los timbrados de las "
                                "series C, B: no se sabe cuántos le quedan.",
                                0),
        0u)
        << SinTimbres(mixed);
    const ReporteTimbres some = ConsultaTimbres({"A", "B"}, "X", reply);
    EXPECT_TRUE(some.reportado);
    EXPECT_EQ(some.texto, "Usted dispone de:\n99 timbrados para la serie A");
    EXPECT_EQ(
        SinRespuesta(some),
        "El servicio de timbrado no respondió al consultar los timbrados de la serie B: no se sabe cuántos "
        "le quedan.");
}

// A ledger the service cannot use (its log left by another user's program, which this user may not
// write): the opening names the file and why, and says that no count is known, never that no
// stamps are left.
TEST_F(CompanyTest, ALedgerTheServiceCannotUseIsNamedAndNotCalledNoStamps) {
    ASSERT_EQ(SaldoDelCliente("ABC010101XY1", "A").rfind("101", 0), 0u);
    const std::string ledger = Home("Lib/TimbradoZLQ.sqlite");
    // Put in anew, as at a program's start, beside the log the other program left.
    fs::copy_file(ledger, ledger + ".copia");
    fs::rename(ledger + ".copia", ledger);
    ASSERT_TRUE(fs::exists(ledger + "-wal"));
    ASSERT_EQ(::chmod((ledger + "-wal").c_str(), 0444), 0);
    const ReporteTimbres reporte = ConsultaTimbres({"A"}, "ABC010101XY1", SaldoDelCliente);
    ::chmod((ledger + "-wal").c_str(), 0644);
    EXPECT_FALSE(reporte.reportado);
    EXPECT_EQ(SinTimbres(reporte),
              "El servicio de timbrado no puede usar su libro de timbres: no se sabe cuántos timbrados le "
              "quedan.\nError 901: el servicio de timbrado no puede usar su libro de timbres: No se puede "
              "abrir el libro de timbres " +
                  ledger + ": no se puede escribir en su archivo " + ledger +
                  "-wal (no tiene permiso de escritura)");
}

// The series are asked side by side: every series is being asked before any is answered, so a slow
// service costs one wait, not one per series. The wait ends when every series answered, or when the
// clock (the test's own, which moves only when the test moves it) reaches the deadline: a series
// not answered then counts as not answered, and what a client raised is raised again where its
// series is read. Meanwhile the caller's events run.
TEST(StampBalance, TheSeriesAreAskedAtOnceUntilADeadline) {
    using Clock = std::chrono::steady_clock;
    // What the queries share with the test; they may outlive a call that stopped waiting for them.
    struct Service {
        std::mutex guard;
        std::condition_variable changed;
        std::vector<std::string> asked; // by every call, one after another
        size_t together = 0;            // how many are asked once the call's series all are
        bool released = false;
    };
    auto service = std::make_shared<Service>();
    // A minute guards the test against a wait that would never end (series asked one after
    // another); it measures nothing.
    constexpr auto kGuard = std::chrono::minutes(1);
    const ConsultaSaldo slow = [service, kGuard](const std::string&,
                                                 const std::string& serie) -> std::string {
        std::unique_lock<std::mutex> lock(service->guard);
        service->asked.push_back(serie);
        service->changed.notify_all();
        const size_t together = service->together;
        if (!service->changed.wait_for(lock, kGuard, [&] { return service->asked.size() >= together; }))
            return "101abc0 timbres: no se preguntaron a la vez";
        service->changed.wait(lock, [&] { return service->released; });
        if (serie == "X")
            throw Exception("sin red");
        return "101abc" + std::to_string(serie[0] - 'A' + 1) + " timbres";
    };
    const auto asking = [&](size_t series) {
        const std::lock_guard<std::mutex> lock(service->guard);
        service->together = service->asked.size() + series;
        return service->together;
    };
    const auto asked = [&] {
        const std::lock_guard<std::mutex> lock(service->guard);
        return service->asked.size();
    };
    Clock::time_point now = Clock::time_point() + std::chrono::hours(1);
    const Reloj clock = [&now] { return now; };

    // No series answers: the wait ends when the clock reaches the deadline, not a step before. The
    // clock moves by 100 ms at each turn of the caller's events once every series is being asked.
    const Clock::time_point start = now;
    const size_t three = asking(3);
    int turns = 0;
    Clock::time_point since = Clock::now();
    auto replies = ConsultaALaVez(
        {"A", "B", "A", "C"}, "ABC010101XY1", slow, start + std::chrono::milliseconds(1500),
        [&] {
            ++turns;
            if (asked() >= three || Clock::now() - since > kGuard)
                now += std::chrono::milliseconds(100);
        },
        clock);
    const size_t askedThen = asked();
    {
        const std::lock_guard<std::mutex> lock(service->guard);
        service->released = true;
        service->changed.notify_all();
    }
    EXPECT_EQ(askedThen, 3u) << "each series once, all of them before any answered";
    EXPECT_EQ(now, start + std::chrono::milliseconds(1500));
    EXPECT_GE(turns, 15);
    ASSERT_EQ(replies.size(), 3u);
    for (const auto& [serie, reply] : replies)
        EXPECT_FALSE(reply.termino) << serie;
    ReporteTimbres report = ConsultaTimbres({"A", "B", "C"}, "ABC010101XY1", RespuestasDadas(replies));
    EXPECT_FALSE(report.reportado);
    EXPECT_EQ(report.sinRespuesta, (std::vector<std::string>{"A", "B", "C"}));

    // All answered: the wait ends with the answers, the clock never having moved toward the
    // deadline. One series raised: its reading raises it again.
    const Clock::time_point again = now;
    const size_t ten = asking(7);
    since = Clock::now();
    replies = ConsultaALaVez(
        {"A", "B", "D", "E", "F", "G", "X"}, "ABC010101XY1", slow, again + std::chrono::seconds(30),
        [&] {
            if (Clock::now() - since > kGuard)
                now = again + std::chrono::seconds(30);
        },
        clock);
    EXPECT_EQ(now, again);
    EXPECT_EQ(asked(), ten);
    ASSERT_EQ(replies.size(), 7u);
    for (const auto& [serie, reply] : replies)
        EXPECT_TRUE(reply.termino) << serie;
    EXPECT_EQ(ConsultaTimbres({"G"}, "", RespuestasDadas(replies)).texto,
              "Usted dispone de:\n7 timbrados para la serie G");
    EXPECT_THROW(ConsultaTimbres({"A", "X"}, "", RespuestasDadas(replies)), Exception);

    // Some answered by the deadline and one not: the report counts those and names the other.
    replies.erase("X");
    replies["C"] = RespuestaSerie{};
    report = ConsultaTimbres({"A", "B", "C"}, "ABC010101XY1", RespuestasDadas(replies));
    EXPECT_EQ(report.texto, "Usted dispone de:\n1 timbrados para la serie A\n2 timbrados para la serie B");
    EXPECT_EQ(report.sinRespuesta, std::vector<std::string>{"C"});
}

// The stamping service's ledger held by another program for as long as the opening takes: "Entrar"
// asks every series at once off the window's thread (each is being asked before the service is sent
// any), the window serves its events meanwhile and says what it waits for, and the opening says
// which series did not answer once the service gave each its busy answer, all of them within one
// wait of the service. The opening's clock is the test's and stands still: the service's answers,
// not the opening's deadline, end the wait, however slow the machine.
TEST_F(CompanyTest, TheOpeningWithTheLedgerHeldKeepsTheWindowAliveAndAnswersInOneWait) {
    const std::vector<std::vector<std::string>> cases = {
        {"A"}, {"A", "B", "C"}, {"A", "B", "C", "D", "E", "F"}};
    for (const auto& series : cases) {
        SCOPED_TRACE(series.size());
        TearDown();
        SetUp();
        m_names["ABC010101XY1"] = "EMPRESA";
        AddCompanies({{"ABC010101XY1", "EMPRESA"}});
        AddSeries("ABC010101XY1", series);
        WriteRegime("ABC010101XY1", "INTERESES");
        // The service's ledger exists, then another program holds it. Put in anew, as at a
        // program's start nothing of this process holds it open (an open ledger reads its stamps
        // while another program writes).
        ASSERT_EQ(SaldoDelCliente("ABC010101XY1", "Z").rfind("101", 0), 0u);
        fs::copy_file(Home("Lib/TimbradoZLQ.sqlite"), Home("Lib/TimbradoZLQ.copia"));
        fs::rename(Home("Lib/TimbradoZLQ.copia"), Home("Lib/TimbradoZLQ.sqlite"));
        fs::create_directories(Home("otro"));
        HeldDatabase held(Home("Lib/TimbradoZLQ.sqlite"), Home("otro"));
        ASSERT_TRUE(held.Held());

        std::vector<std::string> titles;
        bool cursor = false;
        IssueJournal::WhileStampWaits() = [&] {
            if (Form18)
                titles.push_back(Form18->Widget()->windowTitle().toStdString());
            cursor = cursor || (QApplication::overrideCursor() &&
                                QApplication::overrideCursor()->shape() == Qt::WaitCursor);
            if (TInputHold::Active())
                Application->ProcessMessages();
        };
        TForm18* chooser = NewChooser();
        chooser->Ahora = [] { return std::chrono::steady_clock::time_point() + std::chrono::hours(1); };
        // Each query waits until every series is being asked, then until an event sent to the window
        // now has run on the window's thread, and only then asks the service. A minute guards the test
        // against a wait that would never end; it measures nothing.
        struct Queries {
            std::mutex guard;
            std::condition_variable changed;
            size_t asked = 0;
            size_t together = 0;
            bool notAtOnce = false;
            bool notServed = false;
        };
        auto queries = std::make_shared<Queries>();
        queries->together = series.size();
        chooser->ConsultaTimbre = [queries](const std::string& rfc, const std::string& serie) {
            constexpr auto kGuard = std::chrono::minutes(1);
            {
                std::unique_lock<std::mutex> lock(queries->guard);
                ++queries->asked;
                queries->changed.notify_all();
                if (!queries->changed.wait_for(lock, kGuard,
                                               [&] { return queries->asked >= queries->together; }))
                    queries->notAtOnce = true;
            }
            auto served = std::make_shared<std::promise<void>>();
            QMetaObject::invokeMethod(
                qApp, [served] { served->set_value(); }, Qt::QueuedConnection);
            if (served->get_future().wait_for(kGuard) != std::future_status::ready) {
                const std::lock_guard<std::mutex> lock(queries->guard);
                queries->notServed = true;
            }
            return SaldoDelCliente(rfc, serie);
        };
        chooser->Show();
        chooser->ComboBox1->SetItemIndex(1);
        chooser->BitBtn1->Click();
        held.Release();
        IssueJournal::WhileStampWaits() = nullptr;

        EXPECT_FALSE(queries->notAtOnce) << "the series were not all asked at once";
        EXPECT_FALSE(queries->notServed) << "the window's events waited for the service";
        std::string named = series.size() == 1 ? "la serie A" : "las series A, B, C";
        if (series.size() == 6)
            named += ", D, E, F";
        EXPECT_TRUE(std::find(titles.begin(), titles.end(),
                              "Empresas - Esperando al servicio de timbrado: timbrados de " + named) !=
                    titles.end())
            << (titles.empty() ? std::string("no turn of the window's events") : titles.back());
        EXPECT_TRUE(cursor);
        EXPECT_EQ(chooser->Widget()->windowTitle().toStdString(), "Empresas");
        const auto messages = dialogs.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(
            messages[0].text.rfind("El servicio de timbrado no respondió al consultar los timbrados de " +
                                       named + ": no se sabe cuántos le quedan.",
                                   0),
            0u)
            << messages[0].text;
        // Each series had the service's own answer, given after its wait for the ledger.
        EXPECT_NE(messages[0].text.find("\nError 900"), std::string::npos) << messages[0].text;
        EXPECT_EQ(m_mainWindows, 1); // the opening goes on
    }
}

// A series the service has not answered for when the opening stops waiting (40 s after "Entrar" by
// the opening's clock, here the test's, which moves only once every series is being asked): the
// message says that the opening stopped waiting, and for which series, beside the counts of those
// that answered; the opening goes on.
TEST_F(CompanyTest, TheOpeningThatStopsWaitingForTheServiceSaysSo) {
    struct Case {
        const char* name;
        std::vector<std::string> series;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"one series answers, the other does not",
         {"A", "B"},
         "Usted dispone de:\n250 timbrados para la serie A\nEl servicio de timbrado no respondió al "
         "consultar "
         "los timbrados de la serie B: no se sabe cuántos le quedan.\nLa apertura esperó 40 segundos al "
         "servicio de timbrado y no tuvo su respuesta para la serie B."},
        {"no series answers",
         {"B", "C"},
         "El servicio de timbrado no respondió al consultar los timbrados de las series B, C: no se sabe "
         "cuántos le quedan.\nLa apertura esperó 40 segundos al servicio de timbrado y no tuvo su respuesta "
         "para las series B, C."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        m_names["ABC010101XY1"] = "EMPRESA";
        AddCompanies({{"ABC010101XY1", "EMPRESA"}});
        AddSeries("ABC010101XY1", c.series);
        WriteRegime("ABC010101XY1", "INTERESES");
        // What the queries share with the test; a query not answered outlives the opening. A minute
        // guards the test against a query never let go; it measures nothing.
        struct Queries {
            std::mutex guard;
            std::condition_variable changed;
            size_t asked = 0;
            size_t waiting = 0;
            bool released = false;
        };
        auto queries = std::make_shared<Queries>();
        TForm18* chooser = NewChooser();
        chooser->ConsultaTimbre = [queries](const std::string&, const std::string& serie) -> std::string {
            std::unique_lock<std::mutex> lock(queries->guard);
            ++queries->asked;
            queries->changed.notify_all();
            if (serie == "A")
                return "101abc250 timbres";
            ++queries->waiting;
            queries->changed.wait_for(lock, std::chrono::minutes(1), [&] { return queries->released; });
            --queries->waiting;
            queries->changed.notify_all();
            return "101abc7 timbres";
        };
        auto now = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::hours(1));
        chooser->Ahora = [now] { return *now; };
        WhileAsked([&] {
            const std::lock_guard<std::mutex> lock(queries->guard);
            if (queries->asked >= c.series.size())
                *now += std::chrono::seconds(10);
        });
        chooser->ComboBox1->SetItemIndex(1);
        chooser->BitBtn1->Click();
        IssueJournal::WhileStampWaits() = nullptr;
        {
            std::unique_lock<std::mutex> lock(queries->guard);
            queries->released = true;
            queries->changed.notify_all();
            queries->changed.wait_for(lock, std::chrono::minutes(1), [&] { return queries->waiting == 0; });
        }
        const auto messages = dialogs.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].icon, MsgIcon::Warning);
        EXPECT_EQ(messages[0].text, c.text);
        EXPECT_EQ(m_mainWindows, 1);
    }
}

// Another program that holds a write transaction on a SQLite database and keeps writing it, a page of
// 100 KB every quarter of a second, into the log (its cache is small): the stock sqlite3 shell,
// started as a process of its own. It says by a file that it holds it, and commits once the test lets
// it go, or after a minute. Gone with the process that asked for it.
class WritingDatabase {
public:
    WritingDatabase(const std::string& database, const std::string& scratch)
        : m_mark(scratch + "/escribiendo"), m_release(scratch + "/soltar") {
        const std::string script = scratch + "/escribir.sql";
        {
            std::ofstream out(script);
            out << ".timeout 60000\nPRAGMA cache_size = 10;\nCREATE TABLE IF NOT EXISTS otro_programa (b "
                   "BLOB);\n"
                << "BEGIN IMMEDIATE;\nINSERT INTO otro_programa VALUES (zeroblob(100000));\n"
                << ".shell touch '" << m_mark << "'\n";
            for (int i = 0; i < 240; ++i)
                out << ".shell exec </dev/null >/dev/null 2>&1; [ -e '" << m_release
                    << "' ] || [ \"$(awk '{print $4}' /proc/$PPID/stat)\" != " << ::getpid()
                    << " ] || sleep 0.25\nINSERT INTO otro_programa VALUES (zeroblob(100000));\n";
            out << "COMMIT;\n";
        }
        m_pid = StartSqliteShell(database, script, m_mark, m_held);
    }
    ~WritingDatabase() {
        std::ofstream{m_release};
        if (m_pid > 0) {
            int status = 0;
            while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    WritingDatabase(const WritingDatabase&) = delete;
    WritingDatabase& operator=(const WritingDatabase&) = delete;

    bool Held() const { return m_held; }

private:
    std::string m_mark;
    std::string m_release;
    pid_t m_pid = -1;
    bool m_held = false;
};

// The stamping service's ledger held by another program that keeps writing it all along: a query of
// the stamps left waits for it no longer than for a holder that writes nothing, and "Entrar" says
// what the service answered, its busy ledger, well before the opening stops waiting (which would
// know no cause). The opening's clock stands still; should the service not answer within 50 s it
// moves past the deadline, and the message then names no busy ledger.
TEST_F(CompanyTest, TheOpeningWithTheLedgerWrittenAllAlongNamesTheBusyLedger) {
    m_names["ABC010101XY1"] = "EMPRESA";
    AddCompanies({{"ABC010101XY1", "EMPRESA"}});
    AddSeries("ABC010101XY1", {"A"});
    WriteRegime("ABC010101XY1", "INTERESES");
    // The service's ledger exists, put in anew as at a program's start (nothing of this process holds
    // it open).
    ASSERT_EQ(SaldoDelCliente("ABC010101XY1", "Z").rfind("101", 0), 0u);
    const std::string ledger = Home("Lib/TimbradoZLQ.sqlite");
    fs::copy_file(ledger, Home("Lib/TimbradoZLQ.copia"));
    fs::rename(Home("Lib/TimbradoZLQ.copia"), ledger);
    fs::create_directories(Home("otro"));
    const WritingDatabase writing(ledger, Home("otro"));
    ASSERT_TRUE(writing.Held());
    const auto logSize = [&] {
        std::error_code ec;
        const auto size = fs::file_size(ledger + "-wal", ec);
        return ec ? std::uintmax_t(0) : size;
    };
    const std::uintmax_t logWhenHeld = logSize();

    TForm18* chooser = NewChooser();
    const auto start = std::chrono::steady_clock::now();
    const auto still = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
    chooser->Ahora = [start, still] {
        return std::chrono::steady_clock::now() - start < std::chrono::seconds(50)
                   ? still
                   : still + std::chrono::minutes(1);
    };
    chooser->ComboBox1->SetItemIndex(1);
    chooser->BitBtn1->Click();

    EXPECT_GT(logSize(), logWhenHeld) << "the other program wrote nothing into the log meanwhile";
    const auto messages = dialogs.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& text = messages[0].text;
    EXPECT_EQ(
        text.rfind("El servicio de timbrado no respondió al consultar los timbrados de la serie A: no se "
                   "sabe cuántos le quedan.\nError 900: ",
                   0),
        0u)
        << text;
    EXPECT_NE(text.find("Libro de timbres"), std::string::npos) << text;
    EXPECT_NE(text.find("la base de datos está ocupada por otro proceso"), std::string::npos) << text;
    EXPECT_EQ(text.find("La apertura esperó"), std::string::npos) << text;
    EXPECT_EQ(m_mainWindows, 1);
}

// "Salir" pressed while the opening waits for the service, as the window system delivers it to the
// window (a click with the mouse; the space bar on the focused button), ends the run once the
// opening is done, as the window's close box does; nothing else pressed meanwhile runs.
TEST_F(CompanyTest, SalirPressedWhileTheOpeningWaitsEndsTheRunAfterwards) {
    struct Case {
        const char* what;
        std::function<bool()> press;
    };
    const Case cases[] = {
        {"clicked", [] { return VclTesting::ClickInWindow(Form18->BitBtn5); }},
        {"the space bar on it",
         [] {
             Form18->BitBtn5->SetFocus();
             return VclTesting::KeyInWindow(Form18, VK_SPACE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Anew();
        m_reply = ReplyAfterTurns(3);
        int ticks = 0;
        bool ended = false;
        WhileAsked([&] {
            if (++ticks == 1)
                Form18->Show();
            if (ticks == 3) {
                EXPECT_TRUE(c.press());
                ended = app->Terminated();
            }
            Application->ProcessMessages();
        });
        Enter("ABC010101XY1");
        IssueJournal::WhileStampWaits() = nullptr;
        EXPECT_GE(ticks, 3);
        EXPECT_FALSE(ended);
        EXPECT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(m_mainWindows, 1);
        EXPECT_TRUE(VclTesting::WaitUntil([this] { return app->Terminated(); }));
    }
}

// A double press on "Entrar" (the space bar twice, or a click and then the space bar) as the window
// system delivers it: "Entrar" greys itself at the first, and the second must not reach "Salir",
// which the window would hand the focus on to; the company opens and the program goes on.
TEST_F(CompanyTest, ADoublePressOnEntrarOpensTheCompanyAndTheProgramGoesOn) {
    struct Case {
        const char* what;
        std::function<bool()> first;
    };
    const Case cases[] = {
        {"the space bar twice",
         [] {
             Form18->BitBtn1->SetFocus();
             return VclTesting::KeyInWindow(Form18, VK_SPACE);
         }},
        {"a click, then the space bar", [] { return VclTesting::ClickInWindow(Form18->BitBtn1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Anew();
        m_reply = ReplyAfterTurns(2);
        Choose("ABC010101XY1");
        ASSERT_TRUE(VclTesting::Activate(Form18));
        int ticks = 0;
        bool second = false;
        WhileAsked([&] {
            if (++ticks == 2)
                second = VclTesting::KeyInWindow(Form18, VK_SPACE);
            Application->ProcessMessages();
        });
        EXPECT_TRUE(c.first());
        IssueJournal::WhileStampWaits() = nullptr;
        EXPECT_GE(ticks, 2);
        EXPECT_TRUE(second);
        EXPECT_EQ(m_mainWindows, 1);
        EXPECT_FALSE(VclTesting::WaitUntil([this] { return app->Terminated(); }, 1500));
    }
}

TEST_F(CompanyTest, RegimeDialogOnlyWhenTheCompanyHasNone) {
    struct Case {
        const char* name;
        bool writeFile;
        std::string stored;
        bool dialog;
    };
    const std::vector<Case> cases = {
        {"no file", false, "", true},
        {"key present but empty", true, "", true},
        {"regime stored", true, "ARRENDAMIENTO", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        app->CreateForm(RegimenFiscalFrm);
        m_names["ABC010101XY1"] = "EMPRESA";
        AddCompanies({{"ABC010101XY1", "EMPRESA"}});
        if (c.writeFile)
            WriteRegime("ABC010101XY1", c.stored);
        Enter("ABC010101XY1");
        EXPECT_EQ(RegimenFiscalFrm->Visible(), c.dialog);
        EXPECT_EQ(m_mainWindows, c.dialog ? 0 : 1);
        EXPECT_EQ(Data->regimenFiscal, c.stored);
        // The dialog makes the file when it is missing, with an empty value for the company.
        EXPECT_TRUE(fs::exists(Home("RegimenFiscal.ini")));
        EXPECT_FALSE(Form18->Visible());
    }
}

TEST_F(CompanyTest, ContinuarSavesTheRegimeAndOpensOneMainWindow) {
    app->CreateForm(RegimenFiscalFrm);
    m_names["ABC010101XY1"] = "EMPRESA";
    AddCompanies({{"ABC010101XY1", "EMPRESA"}});
    Enter("ABC010101XY1");
    TRegimenFiscalFrm* dialog = RegimenFiscalFrm;
    ASSERT_TRUE(dialog->Visible());
    ASSERT_EQ(dialog->ComboBox1->Items().Count(), 15);
    EXPECT_EQ(dialog->ComboBox1->ItemIndex(), -1);

    dialog->Button1->Click(); // nothing chosen: nothing happens
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(m_mainWindows, 0);

    dialog->ComboBox1->SetItemIndex(3);
    dialog->Button1->Click();
    EXPECT_EQ(Data->regimenFiscal, "PEQUEÑO CONTRIBUYENTE");
    EXPECT_EQ(TIniFile(Home("RegimenFiscal.ini")).ReadString("RegimenFiscal", "ABC010101XY1", ""),
              "PEQUEÑO CONTRIBUYENTE");
    EXPECT_FALSE(dialog->Visible());
    EXPECT_EQ(m_mainWindows, 1);
    EXPECT_EQ(m_explorers, 1);
}

TEST_F(CompanyTest, ClosingTheRegimeDialogWithoutChoiceOpensTheMainWindowWithNoRegime) {
    app->CreateForm(RegimenFiscalFrm);
    m_names["ABC010101XY1"] = "EMPRESA";
    AddCompanies({{"ABC010101XY1", "EMPRESA"}});
    Enter("ABC010101XY1");
    RegimenFiscalFrm->Close();
    EXPECT_EQ(m_mainWindows, 1);
    EXPECT_EQ(Data->regimenFiscal, "");
    TIniFile ini(Home("RegimenFiscal.ini"));
    EXPECT_TRUE(ini.ValueExists("RegimenFiscal", "ABC010101XY1"));
    EXPECT_EQ(ini.ReadString("RegimenFiscal", "ABC010101XY1", "x"), "");
}

// A regime file grown past any use (99 MB once became 65 bytes: read as empty, the regime was asked
// again and written alone) is reported by its name at opening, costs no memory, and is written by
// nothing: neither the opening nor the regime dialog.
TEST_F(CompanyTest, AHugeRegimeFileIsReportedAtOpeningAndLeftAsItIs) {
    app->CreateForm(RegimenFiscalFrm);
    m_names["ABC010101XY1"] = "EMPRESA";
    AddCompanies({{"ABC010101XY1", "EMPRESA"}});
    const std::string file = Home("RegimenFiscal.ini");
    MakeHugeFile(file, "[RegimenFiscal]\nABC010101XY1=ARRENDAMIENTO\n", 70u << 20);
    const FileState before = StateOf(file);
    const std::string message =
        "No se puede leer el archivo de configuración " + file + " (pasa de 256 KiB); se deja como está.";

    const std::optional<int64_t> growth = PeakMemoryGrowth([&] {
        // A click of the user reaches the handler through the event loop, which shows what it throws.
        try {
            Enter("ABC010101XY1");
        } catch (...) {
            Application->HandleException(std::current_exception());
        }
    });
    // After the balance of the series, the fault, in place of the regime dialog.
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[1].text, message);
    // The opening itself (tables, the store's files) takes a few megabytes; the file, none.
    if (growth) {
        EXPECT_LT(*growth, int64_t(32) << 20);
    }
    EXPECT_FALSE(RegimenFiscalFrm->Visible());
    EXPECT_EQ(m_mainWindows, 0);
    EXPECT_EQ(Data->regimenFiscal, "");
    EXPECT_THROW(RegimenFiscalFrm->saveRegimen("DIVIDENDOS"), EIniFileException);
    EXPECT_EQ(StateOf(file), before);
}

// The data module works on the chooser's session: freeing the chooser first (whatever order the
// application frees its windows in) frees the data module with it, never after the session.
TEST_F(CompanyTest, TheDataModuleNeverOutlivesTheChoosersSession) {
    m_names["ABC010101XY1"] = "EMPRESA";
    AddCompanies({{"ABC010101XY1", "EMPRESA"}});
    WriteRegime("ABC010101XY1", "ARRENDAMIENTO");
    Enter("ABC010101XY1");
    ASSERT_NE(Data, nullptr);
    ASSERT_EQ(Data->QNTDB, &Form18->QNTSession);
    delete Form18;
    EXPECT_EQ(Data, nullptr);
}

TEST_F(CompanyTest, OpeningCreatesEveryTableAndTheStoreFiles) {
    SetClockForTesting([] { return EncodeDate(2012, 3, 15); });
    TSession session;
    TData data(nullptr, session);
    data.abreEmpresa("AB-C010101-XY1");

    EXPECT_EQ(data.claveEmpresa, "AB_C010101_XY1");
    EXPECT_EQ(data.emisorRFC, "AB-C010101-XY1");
    EXPECT_EQ(data.mesActual.Month, 3);
    EXPECT_EQ(data.mesActual.Year, 2012);
    EXPECT_EQ(data.carpetaEmpresa, Home("db/AB_C010101_XY1"));
    EXPECT_TRUE(fs::is_directory(Home("xmlexped/AB-C010101-XY1")));
    EXPECT_TRUE(fs::is_directory(Home("pdfexped/AB-C010101-XY1")));
    EXPECT_TRUE(fs::exists(Home("db/AB_C010101_XY1/parcialidades.db")));

    for (const CatalogueTable& table : Catalogue::CompanyTables()) {
        const std::string name = Catalogue::TableName(table, "AB_C010101_XY1", 3, 2012);
        EXPECT_TRUE(session.TableExists(name)) << name;
    }
    EXPECT_EQ(data.CFD->TableName(), "AB_C010101_XY1cfd32012");
    EXPECT_EQ(data.pass->TableName(), "dbpass");
    data.LM->Open();
    EXPECT_EQ(data.LM->RecordCount(), 11);
    data.LM->Close();

    // First opening: no company row, no main office: the identity stays empty.
    EXPECT_EQ(data.emisorNombre, "");
    EXPECT_EQ(data.emisorDomicilio.calle, "");
    EXPECT_EQ(data.emisorDomicilio.pais, "");

    // The concept catalogue's index under the program's collation, from an earlier version, goes
    // at the next opening: stock SQLite could not check or write the table with it.
    session.CreateLookupIndex("dbconcept", "conceptos");
    data.abreEmpresa("AB-C010101-XY1");
    TQuery indexes(session);
    indexes.SQL.SetText("select name from sqlite_schema where type = 'index' and sql is not null");
    indexes.Open();
    EXPECT_TRUE(indexes.Eof()) << indexes.Fields[0].AsString();
}

TEST_F(CompanyTest, SaeBridgeQueriesReadTheDataFolderAndItsBuffersStartClosed) {
    TSession session;
    TData data(nullptr, session);
    // The buffers' fields in their order, closed until the bridge opens them.
    const auto names = [](TMemoryData* m) {
        std::vector<std::string> out;
        for (const TFieldDef& f : m->FieldDefs.List())
            out.push_back(f.Name + (f.DataType == ftVariant ? "" : ":" + std::to_string(f.Size)));
        return out;
    };
    EXPECT_EQ(names(data.ODBC_DETALLE),
              (std::vector<std::string>{"ID", "CANTIDAD", "PRECIO", "DESCRIP", "IMPORTE", "IVA", "TIVA",
                                        "TIEPS", "UNIDAD:20"}));
    EXPECT_EQ(names(data.ODBC_IMP), (std::vector<std::string>{"impuesto", "tasa", "monto"}));
    EXPECT_FALSE(data.ODBC_DETALLE->Active());
    EXPECT_FALSE(data.ODBC_IMP->Active());

    TempFolder sae;
    WriteSaeTables(sae.Path(), {{{"9", "F", "20120815", "20120815", 10, 0, 0, 1.6}}, {}, {}});
    for (TQuery* q : {data.QSAEVenta, data.QSAEDetelle, data.QSAEImp}) {
        q->SetDatabaseName(sae.Path() + "/");
        q->SQL.SetText("select (can_tot)as SUBTOTAL from FACT03 where TRIM(cve_doc) = '9'");
        q->Open();
        EXPECT_EQ(q->FieldByName("SUBTOTAL").AsString(), "10");
        q->Close();
    }
}

TEST_F(CompanyTest, OpeningInANewMonthAddsThatMonthsTables) {
    const std::string key = "ABC010101XY1";
    for (const auto& [day, month] : {std::pair{31, 1}, std::pair{1, 2}}) {
        SetClockForTesting([d = day, m = month] { return EncodeDate(2012, m, d); });
        TSession session;
        TData data(nullptr, session);
        data.abreEmpresa(key);
        data.LM->Open();
        EXPECT_EQ(data.LM->RecordCount(), 11) << data.LM->TableName();
        data.LM->Close();
    }
    TSession session;
    session.Open();
    for (const char* table : {"ABC010101XY1LM12012", "ABC010101XY1LM22012"}) {
        TTable t(session, table);
        t.Open();
        EXPECT_EQ(t.RecordCount(), 11) << table; // each seeded once
    }
}

TEST_F(CompanyTest, IssuerIdentityFromTheCompanyRowAndTheMainOffice) {
    const std::string key = "ABC010101XY1";
    AddCompanies({{key, "COMERCIAL DEL NORTE"}});
    {
        TSession session;
        TData first(nullptr, session);
        first.abreEmpresa(key);
        auto sucursal = [&](const char* name, const char* tipo, const char* muni) {
            TTable& t = *first.Sucursales;
            t.Open();
            t.Append();
            for (const char* f : {"sucalias", "edo", "cadu", "seriecer", "sello", "certi", "pass"})
                t.FieldByName(f).SetAsString("X");
            t.FieldByName("sucname").SetAsString(name);
            t.FieldByName("tipo").SetAsString(tipo);
            t.FieldByName("muni").SetAsString(muni);
            t.FieldByName("pais").SetAsString("MEXICO");
            t.FieldByName("local").SetAsString("CENTRO");
            t.Post();
            t.Close();
        };
        auto direccion = [&](const char* name, const char* calle) {
            TTable& t = *first.DirSuc;
            t.Open();
            t.Append();
            t.FieldByName("sucname").SetAsString(name);
            t.FieldByName("direccion").SetAsString(calle);
            t.FieldByName("noe").SetAsString("12");
            t.FieldByName("noi").SetAsString("B");
            t.FieldByName("colonia").SetAsString("ROMA");
            t.FieldByName("cp").SetAsString("06700");
            t.Post();
            t.Close();
        };
        sucursal("SUCURSAL NORTE", "2", "MONTERREY");
        sucursal("MATRIZ", "1", "CUAUHTEMOC");
        direccion("SUCURSAL NORTE", "AV. NORTE");
        direccion("MATRIZ", "INSURGENTES");
    }
    TSession session;
    TData data(nullptr, session);
    data.abreEmpresa(key);
    EXPECT_EQ(data.emisorNombre, "COMERCIAL DEL NORTE");
    const TDomicilioEmisor& d = data.emisorDomicilio;
    EXPECT_EQ(d.calle, "INSURGENTES");
    EXPECT_EQ(d.noExterior, "12");
    EXPECT_EQ(d.noInterior, "B");
    EXPECT_EQ(d.colonia, "ROMA");
    EXPECT_EQ(d.cp, "06700");
    EXPECT_EQ(d.localidad, "CENTRO");
    EXPECT_EQ(d.municipio, "CUAUHTEMOC");
    EXPECT_EQ(d.estado, "X");
    EXPECT_EQ(d.pais, "MEXICO");
}

TEST_F(CompanyTest, DatabaseFailureIsFatal) {
    // A folder where the session's database file should be: the database cannot open.
    fs::create_directories(Home("db/ZLQ.sqlite"));
    TSession session;
    TData data(nullptr, session);
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(data.abreEmpresa("ABC010101XY1"), EAbort);
    // The user sees the fixed text; the engine's own message is kept on the standard error stream.
    EXPECT_THAT(
        ::testing::internal::GetCapturedStderr(),
        ::testing::ContainsRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} quenthora: "
                                 "Data\\.abreEmpresa: No se puede abrir la base de datos .*/db/ZLQ\\.sqlite: "
                                 "no se puede abrir el archivo \\(unable to open database file\\)\n"));
    const auto messages = dialogs.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Quenthora Error grave");
    EXPECT_EQ(messages[0].text, "Problemas con las base de datos, reinicie su computador");
    EXPECT_TRUE(app->Terminated());
}

// The store library loads its engine once per process, so this runs in a process of its own.
TEST_F(CompanyTest, StoreLibraryFailureReachesTheCaller) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv("QUENTHORA_SQLITE_LIBRARY", "/nonexistent/libsqlite3.so", 1);
            TSession session;
            TData data(nullptr, session);
            int code = 1;
            try {
                data.abreEmpresa("ABC010101XY1");
            } catch (const EAbort&) {
                code = 2; // taken for a database failure: wrong
            } catch (const Exception& e) {
                const bool told =
                    std::string(e.what()).find("Cannot load client library") != std::string::npos;
                // The tables were made before: only the store's step failed, and no box was shown.
                code =
                    told && session.TableExists("ABC010101XY1dbseries") && dialogs.Messages().empty() ? 0 : 3;
            }
            // The child ends without running destructors: its own program folder goes first.
            std::error_code ignored;
            std::filesystem::remove_all(m_home->Path(), ignored);
            std::_Exit(code);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CompanyTest, LowMemoryWarningAtCreation) {
    struct Case {
        uint64_t totalMB;
        bool warned;
    };
    for (const Case& c :
         {Case{128, true}, Case{255, true}, Case{256, false}, Case{0, false}, Case{4096, false}}) {
        SCOPED_TRACE(c.totalMB);
        dialogs.ClearCalls();
        Unit9::LeeEstadoMemoria = [&](TEstadoMemoria& e) {
            e.totalBytes = c.totalMB * 1024 * 1024 + 1000;
            e.libreBytes = e.totalBytes / 4;
            e.cargaPorciento = 75;
            return true;
        };
        TSession session;
        TData data(nullptr, session);
        EXPECT_EQ(data.memoriaTotalMB, int64_t(c.totalMB));
        EXPECT_EQ(data.memoriaLibreMB, int64_t((c.totalMB * 1024 * 1024 + 1000) / 4 / 1024 / 1024));
        EXPECT_EQ(data.cargaMemoria, "75%");
        const auto messages = dialogs.Messages();
        ASSERT_EQ(messages.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(messages[0].caption, "Quenthora Memoria RAM Inapropiada");
            EXPECT_EQ(messages[0].text,
                      "Su equipo posee menos de 256 MB de memoria, puede presentar dificultades al firmar");
            EXPECT_EQ(messages[0].icon, MsgIcon::Warning);
        }
    }
}

TEST(Memory, SystemFigures) {
    TEstadoMemoria e;
    ASSERT_TRUE(Unit9::EstadoMemoriaDelSistema(e));
    EXPECT_GT(e.totalBytes, 0u);
    EXPECT_LE(e.libreBytes, e.totalBytes);
    EXPECT_LE(e.cargaPorciento, 100u);
}

TEST(Memory, AvailableMemoryCountsTheCacheTheSystemGivesBack) {
    const std::string machine = "MemTotal:        2097152 kB\n"
                                "MemFree:          131072 kB\n"
                                "MemAvailable:    1048576 kB\n"
                                "Buffers:           65536 kB\n"
                                "Cached:           786432 kB\n";
    const struct {
        const char* what;
        std::string meminfo;
        bool read;
        uint64_t totalMB, libreMB;
        uint32_t carga;
    } cases[] = {
        {"cache counts as available", machine, true, 2048, 1024, 50},
        {"more available than total", "MemTotal: 1024 kB\nMemAvailable: 4096 kB\n", true, 1, 1, 0},
        {"no available figure", "MemTotal: 2097152 kB\nMemFree: 131072 kB\n", false, 0, 0, 0},
        {"no total", "MemAvailable: 1048576 kB\n", false, 0, 0, 0},
        {"empty", "", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TEstadoMemoria e;
        ASSERT_EQ(Unit9::EstadoMemoriaDeMeminfo(c.meminfo, e), c.read);
        if (!c.read)
            continue;
        EXPECT_EQ(e.totalBytes / 1024 / 1024, c.totalMB);
        EXPECT_EQ(e.libreBytes / 1024 / 1024, c.libreMB);
        EXPECT_EQ(e.cargaPorciento, c.carga);
    }
}

TEST(Balloon, IconIsTheNumberModuloFour) {
    const std::pair<int, TGloboIcono> cases[] = {
        {0, TGloboIcono::Ninguno},  {1, TGloboIcono::Informacion}, {2, TGloboIcono::Advertencia},
        {3, TGloboIcono::Error},    {4, TGloboIcono::Ninguno},     {5, TGloboIcono::Informacion},
        {-1, TGloboIcono::Ninguno},
    };
    for (const auto& [number, icon] : cases) {
        SCOPED_TRACE(number);
        EXPECT_EQ(IconoDeGlobo(number), icon);
    }
}

TEST_F(CompanyTest, BalloonsJoinTheControlsHint) {
    TSession session;
    TData data(nullptr, session);
    TForm* form = new TForm(app.get());
    TEdit* edit = new TEdit(form);
    data.muestraGlobo(edit, 5, "RFC", "Capture el RFC <sin guiones> & homoclave", RGB(255, 255, 225), clNavy);
    EXPECT_TRUE(edit->ShowHint());
    const std::string hint = edit->Hint();
    EXPECT_NE(hint.find(SimboloDeIcono(TGloboIcono::Informacion)), std::string::npos);
    EXPECT_NE(hint.find("RFC"), std::string::npos);
    EXPECT_NE(hint.find("Capture el RFC &lt;sin guiones&gt; &amp; homoclave"), std::string::npos);
    EXPECT_NE(hint.find("#ffffe1"), std::string::npos); // background
    EXPECT_NE(hint.find("#000080"), std::string::npos); // text in navy
    data.muestraGlobo(edit, 2, "Otro", "Segundo", clWhite, clBlack);
    EXPECT_EQ(CountOf(edit->Hint(), "<table"), 2);
    EXPECT_NE(edit->Hint().find(SimboloDeIcono(TGloboIcono::Advertencia)), std::string::npos);
    data.muestraGlobo(nullptr, 1, "x", "y", clWhite, clBlack); // nothing to attach to: nothing happens
}

TEST_F(CompanyTest, FileVersionOfAnExecutable) {
    TSession session;
    TData data(nullptr, session);
    EXPECT_EQ(data.versionArchivo("/proc/self/exe"), "3.1.4.15");
    const std::string bin = QUENTHORA_BIN_DIR;
    // The program's own record holds the project's version; the wizard carries none.
    EXPECT_EQ(data.versionArchivo(bin + "/quenthora"), QUENTHORA_PROJECT_VERSION);
    EXPECT_EQ(data.versionArchivo(bin + "/quenthora-wizard"), "");
    EXPECT_EQ(data.versionArchivo(Home("none")), "");
    WriteTextFile(Home("plain.txt"), "not a program");
    EXPECT_EQ(data.versionArchivo(Home("plain.txt")), "");
}

} // namespace
