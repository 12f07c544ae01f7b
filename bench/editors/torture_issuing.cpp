// Issuing under torture: one company and serie in a new program folder, then for N rounds a child
// issuing through the real road killed with SIGKILL at a random moment, the recovery of the
// company, and P children issuing at once on the same company and serie. At the end the stamping
// service's ledger, the files of xmlexped (and of the pending folder), ctr_folios, dbseries,
// CFD_Reports, the month table and the movements are compared; one line tells the counts, and the
// exit code is 0 only when every stamp was filed once, with its rows, under a folio of its own.
//
// The children make every output a user's road makes (the PDF, the installment record, the TXT
// export, the ODBC print copy); then each filed document must have its PDF, the PDF's QR code must
// be its own document's (its pictures read by pdfimages and zbarimg), and nothing may be left where
// it does not belong (a copy in the pending folder, the PDF writer's or the viewer's temporary
// files, a PDF or print copy without its document): `pdfs=`, `wrong_qr=` and `stray=` of the line.
// --no-outputs issues without them, as before. --rounds 0 only sets the program folder up.
// Each SAE document and each invoice in installments must have its parent record in the store's
// parcialidades.db once (`installment_records=`): one missing counts in `lost=`, one of no filed
// document or a second one in `orphans=`.
// Whatever the road, a passing file that a killed writer left anywhere in the program folder
// (`<name>.~<pid>-<n>`, an owner lock `p<pid>-<hex>.lock.new`) is counted in `passing=`.
//
//   torture_issuing --folder DIR --rounds N --processes P --seed S
//                   --road invoice|receipt|waybill|odbc|sae|txt [--docs D] [--group G] [--hold-ledger MS]
//                   [--no-outputs] [--refused-later] [--filed-gone] [--stray-wal] [--stray-journal]
//                   [--stopping-bridges] [--busy-db]
//
// With --hold-ledger the parent holds the stamping service's ledger for MS milliseconds in each
// round while the children issue, as another program would: documents wait for it, and those whose
// stamp stays unknown hold the company's next folio until a road or a recovery settles them.
//
// With --busy-db, while each round's children run, another connection of the parent holds the
// company database's write lock at drawn moments (0 to 1.5 s apart) for longer than the program's
// connections wait for it (the busy wait and 0.5 to 2 s more), as another program writing there
// would: the children's writes fail as busy meanwhile. A document is then not issued, or its records
// wait for the next road or recovery; a TXT bridge keeps its sale for a later cycle. `busy_holds=`
// counts the holds.
//
// Each of the P children of a round issues D documents (without --docs: 1 to 3, drawn).
//
// The ODBC bridge's children load their sale from an SQLite file through the SQLite3 ODBC driver;
// the SAE bridge's issue the SAE sample sale; the TXT bridge's run the drop folder's cycle with the
// program's invoice editor over files that the parent drops before each round. DIR is left for
// anyone to look at.
//
// The TXT road's rounds also kill bridges by groups: G bridges (8 without --group; 0: none) started
// in one process group over files dropped for them are killed together, whole group at once, at a
// random moment, and G new bridges start together over what they left. Every dropped sale must end
// invoiced once (its file in procesados): each is valid, so one refused (in excepciones, with its
// log) fails the run, and a sale taken without an invoice and not refused is lost, one in repetidos
// too (every dropped sale id is new):
// `sales=`, `invoiced=`, `refused=`, `repeated=` and `without_invoice=` of the line; `killed_claims=`
// and `killed_files=` count the claims left open and the files left in work folders by the killed
// groups, right after each kill.
// bench/torture-txt-groups runs this road over many seeds and adds the figures up. Each dropped
// sale's concept names its sale id, and each invoiced sale must have a stamped document that carries
// it (`without_own_document=`).
//
// --refused-later (TXT road) first runs a sale whose document the service refused only when it was
// asked again: a bridge invoices a first sale; a second one waits while another program holds the
// service's ledger, until the bridge leaves its document unknown and stops; the opening (the
// recovery child) asks again with the service's clock past the document's 72 hours, so the service
// refuses it and its folio goes back; the invoice road takes that folio for a document of its own
// (`other_road=`); then the bridges go on. The sale must end invoiced by a document of its own.
//
// --filed-gone (TXT road) first runs a sale whose bridge is killed once its invoice was stamped,
// filed and recorded, before its file moved on; its filed document is moved away while the next
// bridge runs and put back after it. The sale must end invoiced once, by that document.
//
// --stray-wal: in each round, before its P children, the parent puts the -wal of another database,
// killed while it wrote (marked as the program's databases are, or not, drawn), beside one SQLite
// file the road keeps, drawn: the company database, the stamp ledger, the store's installment
// records (SAE and invoice roads with outputs). A -wal of the file's own that a killed child left is
// set aside meanwhile and put back. Those children must each stop on their own (an invoice child
// issues at least 2 documents, one in installments) with a message that names the file, and the file
// and the stray -wal must stay byte for byte as they were; then the stray -wal goes and the round's
// children run as without the option. `stray_refusals=` counts the children that stopped so,
// `stray_faults=` those that did not (issued everything, killed, or said nothing of the file) and the
// rounds whose file or stray -wal changed; either fails the run, and so does whatever a refusing
// child stamped that is not filed and recorded in the end.
//
// --stray-journal: the same with the hot -journal that another database leaves when the program
// writing it in SQLite's rollback journal is killed in a transaction, in place of the -wal (a -journal
// of the file's own, which a killed child may leave beside the installment records, is set aside
// meanwhile and put back). Both options may be given: each round then has both.
// --stopping-bridges (TXT road): in each round, P bridges start over P new sales with the -wal of
// another database beside the service's ledger, so each that takes a sale stops on the ledger's
// "Error 901" with the sale claimed in its work folder. Each stops itself once its bridge has closed,
// before its program ends; the stray -wal goes, P new bridges start over P more sales, and the stopped
// ones go on and end while those run (a drawn moment after those began to take sales); then one more
// bridge. Every sale must end invoiced once, none in
// repetidos: `stopped_bridges=` counts the bridges so stopped (none fails the run), `stopping_faults=`
// those that ended otherwise (killed, or stopped without naming the ledger) and fails it.

#include "BridgeConnection.h"
#include "BridgeJournalKinds.h"
#include "BridgeRoad.h"
#include "BridgeSettings.h"
#include "BridgeTXT.h"
#include "BusyTimeout.h"
#include "DescAdi.h"
#include "DialogService.h"
#include "DropFolderCycle.h"
#include "Facturaa.h"
#include "ForeignLog.h"
#include "Forms.h"
#include "IEPSG.h"
#include "IniFiles.h"
#include "InvoiceRoad.h"
#include "IssueJournal.h"
#include "IssueJournalKinds.h"
#include "KilledTransaction.h"
#include "OdbcFolder.h"
#include "OpenGuard.h"
#include "Parcialidades.h"
#include "Pelvora.h"
#include "QuoteIdent.h"
#include "ReceiptRoad.h"
#include "ReceiptSample.h"
#include "RoadSupport.h"
#include "SaeRoad.h"
#include "SaeSample.h"
#include "SaleSource.h"
#include "SmallDialogs.h"
#include "TQuery.h"
#include "TSession.h"
#include "TableCatalogue.h"
#include "TableCreation.h"
#include "TempFolder.h"
#include "TrabajoTXT.h"
#include "TxtSample.h"
#include "UnattendedInvoiceEditor.h"
#include "UnattendedRun.h"
#include "Unit9.h"
#include "WaybillRoad.h"
#include "WaybillSample.h"
#include "bstr.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "AAA010101AAA";
// The ODBC bridge's sale, in the sales database of the program folder.
constexpr const char* kOdbcSale = "V-1";

// The documents the serie's row counts before the first round.
long g_initialExped = 0;
// The parent's own temporary files (the issuer's certificate and key, kept while it runs).
std::set<fs::path> g_parentTemporaries;

struct Options {
    std::string folder;
    int rounds = 10;
    int processes = 4;
    unsigned seed = 1;
    std::string road = "invoice";
    bool outputs = true;
    // Child modes.
    std::string child; // "issue", "recover"; "issue-killed" (TXT road): killed after its first invoice;
                       // "issue-stopping" (TXT road): stops itself once its bridge stopped and closed
    int docs = 0;
    int group = 8;      // the TXT road's bridges killed as one process group each round
    int holdLedger = 0; // ms the service's ledger is held by another program in each round
    bool refusedLater = false;
    bool filedGone = false;
    bool strayWal = false;
    bool strayJournal = false;
    bool stoppingBridges = false;
    bool busyDb = false;
};

[[noreturn]] void Usage() {
    std::cerr
        << "usage: torture_issuing --folder DIR --rounds N --processes P --seed S --road "
           "invoice|receipt|waybill|odbc|sae|txt [--docs D] [--group G] [--hold-ledger MS] [--no-outputs] "
           "[--refused-later] [--filed-gone] [--stray-wal] [--stray-journal] [--stopping-bridges] "
           "[--busy-db]\n";
    std::exit(2);
}

Options Parse(int argc, char** argv) {
    Options o;
    std::map<std::string, std::string> a =
        unattended::Arguments(argc, argv,
                              {"--folder", "--rounds", "--processes", "--seed", "--road", "--child", "--docs",
                               "--group", "--hold-ledger"},
                              Usage,
                              {"--no-outputs", "--refused-later", "--filed-gone", "--stray-wal",
                               "--stray-journal", "--stopping-bridges", "--busy-db"});
    const auto number = [&a](const char* name, int def) {
        return a.count(name) ? std::atoi(a[name].c_str()) : def;
    };
    o.folder = a["--folder"];
    o.rounds = number("--rounds", o.rounds);
    o.processes = number("--processes", o.processes);
    if (a.count("--seed"))
        o.seed = unsigned(std::strtoul(a["--seed"].c_str(), nullptr, 10));
    if (a.count("--road"))
        o.road = a["--road"];
    o.child = a["--child"];
    o.docs = number("--docs", o.docs);
    o.group = number("--group", o.group);
    o.holdLedger = number("--hold-ledger", o.holdLedger);
    o.outputs = !a.count("--no-outputs");
    o.refusedLater = a.count("--refused-later") != 0;
    o.filedGone = a.count("--filed-gone") != 0;
    o.strayWal = a.count("--stray-wal") != 0;
    o.strayJournal = a.count("--stray-journal") != 0;
    o.stoppingBridges = a.count("--stopping-bridges") != 0;
    o.busyDb = a.count("--busy-db") != 0;
    static const std::set<std::string> roads = {"invoice", "receipt", "waybill", "odbc", "sae", "txt"};
    if (o.folder.empty() || o.rounds < 0 || o.processes < 1 || o.group < 0 || !roads.count(o.road) ||
        ((o.refusedLater || o.filedGone || o.stoppingBridges) && o.road != "txt"))
        Usage();
    o.folder = fs::absolute(o.folder).lexically_normal().string();
    return o;
}

std::string Serie(const std::string& road) {
    return road == "waybill" ? "CP" : "A";
}

// ---- children ----

// The TXT export of a user who keeps both of its files.
IssueFiling::TTxtExport TxtExport(const Options& o) {
    IssueFiling::TTxtExport txt;
    txt.summary = o.outputs;
    txt.detail = o.outputs;
    return txt;
}

// The unattended user's answers; each message shown is also told on the error output, so that the
// parent finds what stopped a child.
class ToldAnswers : public unattended::Answers {
public:
    ModalResult MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                           MsgButtons buttons) override {
        if (buttons != MsgButtons::YesNo)
            std::cerr << "child " << getpid() << ": " << text << "\n";
        return Answers::MessageBox(caption, text, icon, buttons);
    }
};

// Whether a road issued its document and filed it whole; what its filing missed is told on the
// error output.
template <class Road, class Outcome> bool IssuedWhole(const Road& road, Outcome outcome, Outcome issued) {
    for (const std::string& problem : road.FilingProblems())
        std::cerr << "child " << getpid() << ": " << problem << "\n";
    return outcome == issued && road.FilingProblems().empty();
}

// What every child works in: the program folder as its home and current folder, the unattended
// user's answers, the stamping client's copy and the company's session.
struct ChildWorld {
    explicit ChildWorld(const Options& o) : here(o.folder), client(o.folder + "/Lib") {
        setenv("QUENTHORA_HOME", o.folder.c_str(), 1);
        SetDialogService(&answers);
        IssueStamping::Call = client.AsCall();
        session.Open(o.folder + "/db/ZLQ.sqlite");
        company = roadtest::CompanyOf(session, o.folder, kKey);
        // As the program: a document whose stamp a road left unknown is recorded by the next road
        // or recovery of any kind.
        IssueJournal::RegisterBuiltInKinds();
        IssueJournal::RegisterBridgeKinds();
    }
    const CurrentFolder here;
    ToldAnswers answers;
    const roadtest::StampingClient client;
    TSession session;
    TIssueCompany company;
};

int IssueChild(const Options& o) {
    ChildWorld world(o);
    const TIssueCompany& company = world.company;
    int failures = 0;
    for (int i = 0; i < o.docs; ++i) {
        bool ok = false;
        try {
            if (o.road == "invoice") {
                TIssueHost host;
                TIssueSettings settings;
                settings.silent = true;
                settings.output = o.outputs;
                settings.txt = TxtExport(o);
                TIssueRoad road(company, host, settings);
                // Every second document in installments, whose parent record is an output of its own.
                TIssueSnapshot snapshot = roadtest::CashSnapshot();
                if (o.outputs && i % 2 == 1) {
                    snapshot.paymentForm = 1;
                    snapshot.installments.count = "3";
                }
                ok = IssuedWhole(road, road.Run(snapshot), IssueOutcome::Issued);
            } else if (o.road == "receipt") {
                TReceiptHost host;
                TReceiptSettings settings;
                settings.output = o.outputs;
                settings.txt = TxtExport(o);
                settings.sleep = nullptr;
                TReceiptRoad road(company, host, settings);
                ok = IssuedWhole(road, road.Run(receipttest::Computed(receipttest::Fee())),
                                 TReceiptRoad::Outcome::Issued);
            } else if (o.road == "odbc") {
                BridgeODBC::ExpectedVoucherType = "ingreso";
                BridgeODBC::TSaleLoader sale;
                sale.ReadSettings(o.folder, kKey);
                sale.LoadSale(kOdbcSale, company, "MATRIZ");
                BridgeODBC::TBridgeHost host;
                BridgeODBC::TBridgeRoad road(company, host);
                road.sleep = nullptr;
                BridgeODBC::TBridgeRoadInput input;
                input.branchText = "MATRIZ";
                input.branchesListed = true;
                input.serieItem = "A->1";
                ok = IssuedWhole(road, road.Run(sale, input), BridgeODBC::BridgeOutcome::Issued);
            } else if (o.road == "sae") {
                TSaeRoad::Confirm = [](const std::string&, const std::string&, const std::string&) {};
                TSaeHost host;
                TSaeSettings settings;
                settings.output = o.outputs;
                settings.pause = nullptr;
                TSaeRoad road(company, host, settings);
                ok = IssuedWhole(road, road.Run(saetest::Sale()), SaeOutcome::Issued);
            } else {
                TWaybillHost host;
                TWaybillSettings settings;
                settings.output = o.outputs;
                TWaybillRoad road(company, host, settings);
                TWaybillSnapshot s = waybilltest::Cash();
                waybilltest::FiveTransportDetails(s);
                ok = IssuedWhole(road, road.Run(s), TWaybillRoad::Outcome::Issued);
            }
        } catch (const std::exception& e) {
            std::cerr << "child " << getpid() << ": " << e.what() << "\n";
        }
        failures += ok ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}

// A TXT bridge as the program runs it unattended, with the program's invoice editor on the open
// company: cycles over the drop folder until it and the bridge's work folder are empty. Each
// cycle first finishes what stopped bridges and programs left.
// The program's invoice editor, killed once its road is over (the child "issue-killed").
class EditorKilledAfterIssue : public BridgeTXT::TEditorFactura {
public:
    void Genera() override {
        TEditorFactura::Genera();
        ::raise(SIGKILL);
    }
};

int TxtChild(const Options& o) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ChildWorld world(o);
    TSession& session = world.session;
    const TIssueCompany& company = world.company;
    TApplication app;
    Data = new TData(&app, session);
    Data->claveEmpresa = kKey;
    Data->emisorRFC = company.issuerRfc;
    Data->emisorNombre = company.issuerName;
    Data->regimenFiscal = company.regime;
    Data->emisorDomicilio = company.address;
    Data->mesActual = {1, 2026};
    Data->carpetaEmpresa = o.folder;
    Application->CreateForm(IEPSF);
    Application->CreateForm(ParcialidadesFrm);
    Application->CreateForm(MotivoDescuentoFrm);
    TDescAdiF* description = nullptr;
    Application->CreateForm(description);
    IssueRoadOutput = o.outputs;

    BridgeTXT::TEditorFactura plain;
    EditorKilledAfterIssue killed;
    BridgeTXT::TEditorFactura& editor = o.child == "issue-killed" ? killed : plain;
    const std::string drop = o.folder + "/entrada";
    bool stopped = false;
    {
        BridgeTXT::TTrabajoTXT work(drop, o.folder);
        BridgeTXT::TCicloTXT cycle(editor, session, work);
        cycle.carpeta = drop;
        cycle.empresa = kKey;
        cycle.Recupera = BridgeTXT::RecuperaDiario;
        cycle.Activa = [] { return true; };
        cycle.Documento = [&](const std::string& serie, int folio, const std::string& sello) {
            return BridgeTXT::DocumentoDe(session, o.folder, kKey, company.issuerRfc, serie, folio, sello);
        };
        cycle.Detiene = [&stopped] { stopped = true; };
        for (int cycles = 0; cycles < 10000 && !stopped; ++cycles) {
            cycle.cola = BridgeTXT::ListPendingTxtFiles(drop);
            if (cycle.cola.empty() && !work.HayPendientes())
                break;
            cycle.iniciaCiclo();
            // A sale that waits for an earlier document, or a file another bridge still holds: the
            // program's poll comes back a moment later.
            if (work.HayPendientes())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // --stopping-bridges: its bridge closed, its program not ended yet.
    if (stopped && o.child == "issue-stopping")
        ::raise(SIGSTOP);
    return stopped ? 1 : 0;
}

int RecoverChild(const Options& o) {
    ChildWorld world(o);
    const IssueJournal::TRecovery r = IssueJournal::Recover(world.company);
    for (const std::string& p : r.problems)
        std::cerr << "recovery: " << p << "\n";
    std::ofstream(o.folder + "/recoveries.log", std::ios::app)
        << r.filed.size() << " " << r.handedBack.size() << "\n";
    return r.problems.empty() ? 0 : 1;
}

// ---- the parent ----

// The files of a folder and of the folders below it; none when it does not exist.
std::vector<fs::path> FilesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_directory(ec))
            files.push_back(it->path());
    return files;
}

// The bytes of a file; empty when it cannot be read.
std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A child of `mode`; with `group` 0 it leads a process group of its own, with a leader's pid it
// joins that leader's group (both sides set it, so the group is whole before anyone kills it). With
// `errors` its error output goes to that file.
pid_t Spawn(const Options& o, const std::string& mode, int docs, pid_t group = -1,
            const std::string& errors = "") {
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(3);
    }
    if (pid > 0 && group >= 0)
        setpgid(pid, group == 0 ? pid : group);
    if (pid == 0) {
        if (group >= 0 && setpgid(0, group) != 0) {
            std::perror("setpgid");
            _exit(127);
        }
        if (!errors.empty()) {
            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) {
                std::perror(errors.c_str());
                _exit(127);
            }
        }
        const std::string rounds = std::to_string(o.rounds), processes = std::to_string(o.processes),
                          count = std::to_string(docs);
        std::vector<const char*> args = {"torture_issuing", "--folder",     o.folder.c_str(),
                                         "--road",          o.road.c_str(), "--child",
                                         mode.c_str(),      "--docs",       count.c_str()};
        if (!o.outputs)
            args.push_back("--no-outputs");
        args.push_back(nullptr);
        execv("/proc/self/exe", const_cast<char* const*>(args.data()));
        std::perror("execv");
        _exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::string Table(const char* base, int month = 1, int year = 2026) {
    return QuoteIdent(Catalogue::TableName(*Catalogue::FindTable(base), kKey, month, year));
}

void Setup(const Options& o) {
    // Only a folder this program made before (or an empty one) is made anew.
    unattended::FreshRunFolder(o.folder);
    setenv("QUENTHORA_HOME", o.folder.c_str(), 1);
    // A child killed while it prints leaves its temporary files in the run's folder, with the rest.
    const std::string temporary = o.folder + "/tmp";
    fs::create_directories(temporary);
    setenv("TMPDIR", temporary.c_str(), 1);
    roadtest::PrepareProgramFolder(o.folder, "");
    // The service's own clock: the documents carry the time of their run.
    std::ofstream(o.folder + "/Lib/TimbradoZLQ.ini") << "[Series]\nA=100000000\nCP=100000000\n";
    TSession session;
    session.Open(o.folder + "/db/ZLQ.sqlite");
    CreateCompanyTables(session, kKey, 1, 2026);
    roadtest::PrepareCompany(session, kKey);
    if (o.road == "waybill") {
        TQuery q(session);
        q.SQL.Add(
            "insert into " +
            QuoteIdent(Catalogue::TableName(*Catalogue::FindTable("dbseries"), kKey, 1, 2000)) +
            " (sucname, serie, fini, fdin, folio, cant, exped, tipo) values ('MATRIZ', 'CP', 1, 1, 1, 100, "
            "0, 3)");
        q.ExecSQL();
    }
    if (o.road == "odbc") {
        // The sales database, reached through the driver manager's files of this process, which
        // the children inherit.
        static OdbcFolder odbc;
        odbc.AddSource("ventas", "SQLite3", {{"Database", o.folder + "/ventas.sqlite"}});
        TADOConnection connection;
        connection.SetConnectionString(AccessConnectionString("ventas"));
        SaleSource sales(connection);
        sales.AddCustomer({});
        sales.AddPlainSale(kOdbcSale);
        connection.Close();
        if (!SaleSource::SaveSettings(o.folder, kKey, "ventas"))
            throw std::runtime_error("the bridge's settings could not be written");
    } else if (o.road == "txt") {
        BridgeTXT::TFacturaa(session).CreaSiFalta();
        fs::create_directories(o.folder + "/entrada");
    } else if (o.road == "sae" || o.road == "invoice") {
        // The store library's table of parent documents, which every SAE document writes and the
        // invoices in installments.
        const bstr::Owned rfc(kKey);
        const bstr::Owned folder(o.folder);
        createTableComprobantePadre(rfc.Get(), folder.Get());
    }
    TQuery q(session);
    q.SQL.Add("select exped from " + Table("dbseries") + " where serie = '" + Serie(o.road) + "'");
    OpenGuard open(q);
    g_initialExped = q.Eof() ? 0 : q.Fields[0].AsInteger();
    for (const fs::path& file : FilesBelow(temporary))
        g_parentTemporaries.insert(file);
}

std::vector<std::vector<std::string>> Rows(TSession& session, const std::string& sql) {
    TQuery q(session);
    q.SQL.Add(sql);
    OpenGuard open(q);
    std::vector<std::vector<std::string>> rows;
    for (; !q.Eof(); q.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < q.FieldCount(); ++i)
            row.push_back(q.Fields[i].AsString());
        rows.push_back(row);
    }
    return rows;
}

struct Counts {
    long stamps = 0, filed = 0, rows = 0, reused = 0, lost = 0, orphans = 0, temp = 0;
    // The outputs: filed documents with their PDF, PDFs whose QR is not their document's, files
    // left where they do not belong, ODBC documents without their print copy.
    long pdfs = 0, wrongQr = 0, stray = 0, withoutPrintCopy = 0;
    // Passing files left anywhere in the program folder.
    long passing = 0;
    // The TXT road's dropped sales: invoiced (in procesados), refused with their log (in
    // excepciones), in repetidos, and neither invoiced nor refused.
    long sales = 0, invoiced = 0, refused = 0, repeated = 0, withoutInvoice = 0;
    // Invoiced sales that no stamped document carries.
    long withoutOwnDocument = 0;
    // Each filed document's UUID and its XML.
    std::map<std::string, fs::path> filedXml;
    // The store's parent records of documents in installments.
    long installmentRecords = 0;
};

// The first column of a query's rows in an SQLite file opened for reading, its parameters bound in
// order; none when the file or the query cannot be read.
std::vector<std::string> FirstColumn(const std::string& file, const char* sql,
                                     const std::vector<std::string>& params) {
    std::vector<std::string> texts;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
            for (size_t i = 0; i < params.size(); ++i)
                sqlite3_bind_text(s, int(i) + 1, params[i].c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(s) == SQLITE_ROW)
                texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return texts;
}

Counts Compare(const Options& o) {
    Counts c;
    const std::string serie = Serie(o.road);
    // The service's ledger.
    std::set<std::string> ledger;
    for (const std::string& uuid :
         FirstColumn(o.folder + "/Lib/TimbradoZLQ.sqlite",
                     "SELECT uuid FROM timbre WHERE rfc = ?1 AND serie = ?2", {kKey, serie}))
        ledger.insert(uuid);
    c.stamps = long(ledger.size());

    // The files: <serie><folio>-<UUID>.xml in xmlexped and the pending folder.
    std::map<std::string, std::set<std::string>> uuidsOfFolio; // folio -> UUIDs
    std::map<std::string, int> fileOfUuid;
    for (const fs::path& folder :
         {fs::path(o.folder) / "xmlexped" / kKey, fs::path(IssueJournal::PendingFolder(o.folder, kKey))}) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec))
            continue;
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) {
                ++c.temp;
                continue;
            }
            if (name.rfind("CFD", 0) == 0) { // a sealed file under the shared name of old
                ++c.temp;
                continue;
            }
            if (name.rfind(serie, 0) != 0 || e.path().extension() != ".xml")
                continue;
            const size_t dash = name.find('-');
            if (dash == std::string::npos)
                continue;
            const std::string folio = name.substr(serie.size(), dash - serie.size());
            const std::string uuid = name.substr(dash + 1, name.size() - dash - 5);
            uuidsOfFolio[folio].insert(uuid);
            ++fileOfUuid[uuid];
            c.filedXml.emplace(uuid, e.path());
            ++c.filed;
        }
    }
    // The work folder holds nothing once every program is gone and the recovery ran.
    {
        std::error_code ec;
        if (fs::is_directory(IssueJournal::WorkFolder(o.folder), ec))
            for (const fs::directory_entry& e : fs::directory_iterator(IssueJournal::WorkFolder(o.folder))) {
                (void)e;
                ++c.temp;
            }
    }

    TSession session;
    session.Open(o.folder + "/db/ZLQ.sqlite");
    const auto reports =
        Rows(session, "select folio, uuid from " + Table("CFD_Reports") + " where serie = '" + serie + "'");
    c.rows = long(reports.size());
    std::map<std::string, int> reportFolios;
    std::map<std::string, int> reportUuids;
    for (const auto& r : reports) {
        ++reportFolios[r[0]];
        ++reportUuids[r[1]];
    }
    for (const auto& [folio, n] : reportFolios)
        c.reused += n - 1;
    for (const auto& [folio, uuids] : uuidsOfFolio)
        c.reused += long(uuids.size()) - 1;
    // ctr_folios: each issued folio once, besides the series' seed row.
    const auto control = Rows(session, "select folio from " + Table("ctr_folios") + " where serie = '" +
                                           serie + "' and folio > 0");
    std::map<std::string, int> controlFolios;
    for (const auto& r : control)
        ++controlFolios[r[0]];
    for (const auto& [folio, n] : controlFolios)
        c.reused += n - 1;

    // Lost: a stamp of the ledger without its file or its rows; a journal entry left open.
    for (const std::string& uuid : ledger)
        if (!fileOfUuid.count(uuid) || !reportUuids.count(uuid))
            ++c.lost;
    c.lost += long(
        Rows(session, "select folio from " + IssueJournal::EntryTable(kKey) + " where estado <> 'devuelto'")
            .size());

    // Orphans: a file or a row that the others do not back.
    for (const auto& [uuid, n] : fileOfUuid)
        if (!ledger.count(uuid) || !reportUuids.count(uuid))
            ++c.orphans;
    for (const auto& [uuid, n] : reportUuids)
        if (!fileOfUuid.count(uuid))
            ++c.orphans;
    for (const auto& [folio, n] : reportFolios)
        if (!controlFolios.count(folio))
            ++c.orphans;
    for (const auto& [folio, n] : controlFolios)
        if (!reportFolios.count(folio))
            ++c.orphans;
    // The month table and the movements: one row per document.
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    const auto months =
        Rows(session, "select folio from " + Table("cfd", today.tm_mon + 1, today.tm_year + 1900) +
                          " where serie = '" + serie + "'");
    c.orphans += std::labs(long(months.size()) - c.rows);
    const auto moves = Rows(session, "select concep from " + Table("movtos") +
                                         " where concep like 'Documento " + serie + "%'");
    c.orphans += std::labs(long(moves.size()) - c.rows);
    // dbseries: documents issued in the serie's row.
    const auto series =
        Rows(session, "select exped from " + Table("dbseries") + " where serie = '" + serie + "'");
    if (!series.empty())
        c.orphans += std::labs(std::atol(series[0][0].c_str()) - g_initialExped - c.rows);
    return c;
}

// ---- the outputs ----

// Whether the road's documents have the store's parent record: every SAE document, and the invoices
// in installments.
bool KeepsInstallmentRecords(const Options& o) {
    return o.road == "sae" || (o.road == "invoice" && o.outputs);
}

// One parent record in the store for each filed document that needs one, under its UUID, and none of
// another document.
void CompareInstallments(const Options& o, Counts& c) {
    std::map<std::string, int> records;
    for (const std::string& uuid :
         FirstColumn(o.folder + "/parcialidades.db", "SELECT uuid FROM comprobantePadre", {}))
        ++records[uuid];
    for (const auto& [uuid, n] : records) {
        c.installmentRecords += n;
        c.orphans += c.filedXml.count(uuid) ? n - 1 : n;
    }
    for (const auto& [uuid, xml] : c.filedXml)
        if ((o.road == "sae" || FileBytes(xml).find("formaDePago=\"Parcialidades") != std::string::npos) &&
            !records.count(uuid)) {
            ++c.lost;
            std::cerr << "without its installment record: " << xml.string() << "\n";
        }
}

// Runs a program with its arguments, no shell between; its standard output, or nothing when it
// could not start or failed.
std::optional<std::string> RunProgram(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0)
            text.append(buffer, size_t(n));
    close(out[0]);
    if (spawned != 0)
        return std::nullopt;
    const int status = Wait(pid);
    // zbarimg ends with 4 when a picture holds no code.
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 4))
        return std::nullopt;
    return text;
}

std::string Upper(std::string text) {
    for (char& ch : text)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// Whether the PDF draws the QR code of the document with this UUID: its pictures, taken out into
// a scratch folder of its own, are read as codes, and one of them must name the UUID ("&id=").
bool QrIsOwn(const fs::path& pdf, const std::string& uuid, const fs::path& scratch) {
    fs::create_directories(scratch);
    bool own = false;
    if (RunProgram({"pdfimages", "-png", pdf.string(), (scratch / "p").string()})) {
        std::vector<std::string> argv = {"zbarimg", "--quiet", "--raw"};
        for (const fs::directory_entry& e : fs::directory_iterator(scratch))
            argv.push_back(e.path().string());
        if (argv.size() > 3)
            if (const auto codes = RunProgram(argv))
                own = Upper(*codes).find("&ID=" + Upper(uuid)) != std::string::npos;
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return own;
}

// Each filed document's PDF and its QR code, its ODBC print copy, and whatever lies where nothing
// should be once every program is gone and the recovery ran.
void CompareOutputs(const Options& o, Counts& c) {
    const fs::path folder(o.folder);
    std::set<std::string> names;                        // the filed documents' file names without extension
    std::vector<std::pair<fs::path, std::string>> pdfs; // each existing PDF and its UUID
    for (const auto& [uuid, xml] : c.filedXml) {
        names.insert(xml.stem().string());
        const fs::path pdf = folder / "pdfexped" / kKey / (xml.stem().string() + ".pdf");
        std::error_code ec;
        if (fs::is_regular_file(pdf, ec))
            pdfs.emplace_back(pdf, uuid);
        if (o.road == "odbc" && !fs::is_regular_file(folder / "xmlImpresion" / kKey / xml.filename(), ec))
            ++c.withoutPrintCopy;
    }
    c.pdfs = long(pdfs.size());
    // Read by as many workers as there are cores; each in its own scratch folder.
    std::atomic<size_t> next{0};
    std::atomic<long> wrong{0};
    const fs::path scratch = folder / "qr-check";
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < std::max(1u, std::thread::hardware_concurrency()); ++w)
        workers.emplace_back([&, w] {
            for (size_t i; (i = next++) < pdfs.size();)
                if (!QrIsOwn(pdfs[i].first, pdfs[i].second, scratch / std::to_string(w)))
                    ++wrong;
        });
    for (std::thread& t : workers)
        t.join();
    std::error_code ec;
    fs::remove_all(scratch, ec);
    c.wrongQr = wrong;

    // Each stray file is named on the error output.
    std::vector<fs::path> stray;
    // Copies left in the pending folder, once the issued documents' folder takes them again.
    for (const fs::path& file : FilesBelow(folder / "pendientes"))
        stray.push_back(file);
    // PDFs and print copies of no filed document.
    for (const char* kind : {"pdfexped", "xmlImpresion"})
        for (const fs::path& file : FilesBelow(folder / kind / kKey))
            if (!names.count(file.stem().string()))
                stray.push_back(file);
    // The temporary files of the children (their TMPDIR) and the PDF writer's pictures, written in
    // the current folder, which is the program folder.
    for (const fs::path& file : FilesBelow(folder / "tmp"))
        if (!g_parentTemporaries.count(file))
            stray.push_back(file);
    for (const fs::path& file : FilesBelow(folder))
        if (file.filename().string().rfind("~tmpim", 0) == 0)
            stray.push_back(file);
    for (const fs::path& file : stray)
        std::cerr << "stray: " << file.string() << "\n";
    c.stray = long(stray.size());
}

// The TXT bridge's sales dropped so far: each file is written under a passing name and renamed,
// as an outside system that finishes its file before it shows it.
long g_dropped = 0;

// What the killed groups of bridges left: claims open and files in work folders, right after each
// kill.
long g_killedClaims = 0, g_killedFiles = 0;

// Documents of the serie that another road issued (--refused-later): stamps of no dropped sale.
long g_otherRoad = 0;

// The sale id of the i-th dropped file (from 1).
std::string Dropped(long i) {
    return "T" + std::to_string(i);
}

// The concept of a dropped sale, which names it in its stamped document.
std::string SaleConcept(const std::string& id) {
    return std::string(txttest::kDescripcion) + " VENTA " + id;
}

// How many stamped documents (filed or pending) carry each sale's concept.
std::map<std::string, int> SalesInDocuments(const Options& o) {
    std::map<std::string, int> found;
    const std::string mark = " VENTA ";
    for (const fs::path& folder :
         {fs::path(o.folder) / "xmlexped" / kKey, fs::path(IssueJournal::PendingFolder(o.folder, kKey))})
        for (const fs::path& file : FilesBelow(folder)) {
            if (file.extension() != ".xml")
                continue;
            const std::string text = FileBytes(file);
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
                const size_t end = text.find('"', at + mark.size());
                if (end != std::string::npos)
                    ++found[text.substr(at + mark.size(), end - at - mark.size())];
            }
        }
    return found;
}

void Drop(const Options& o, int files) {
    for (int i = 0; i < files; ++i) {
        const std::string id = Dropped(++g_dropped);
        const std::string passing = o.folder + "/entrada/." + id + ".part";
        std::ofstream(passing, std::ios::binary) << txttest::Venta(id, SaleConcept(id));
        fs::rename(passing, o.folder + "/entrada/GENERAR" + id + ".txt");
    }
}

// The TXT bridge's own books: every dropped sale invoiced once (its file in procesados) or refused
// with its log (in excepciones); a sale neither invoiced nor refused, or filed in repetidos (every
// dropped sale id is new), is lost; every sale that is not refused taken once in Facturaa, no claim
// left open, and nothing left in the drop folder or a bridge's work folder.
void CompareTxt(const Options& o, Counts& c) {
    const fs::path folder(o.folder);
    std::error_code ec;
    c.sales = g_dropped;
    const std::map<std::string, int> documents = SalesInDocuments(o);
    for (long i = 1; i <= g_dropped; ++i) {
        const std::string name = "GENERAR" + Dropped(i) + ".txt";
        const bool invoiced = fs::exists(folder / "procesados" / name, ec);
        const bool refused = !invoiced && fs::exists(folder / "excepciones" / name, ec) &&
                             fs::exists(folder / "excepciones" / ("excepcion-" + name), ec);
        const bool repeated = fs::exists(folder / "repetidos" / name, ec);
        c.invoiced += invoiced ? 1 : 0;
        c.refused += refused ? 1 : 0;
        c.repeated += repeated ? 1 : 0;
        const auto carried = documents.find(Dropped(i));
        const int own = carried == documents.end() ? 0 : carried->second;
        if (invoiced && own == 0) {
            ++c.withoutOwnDocument;
            std::cerr << "invoiced without a document of its own: sale " << Dropped(i) << "\n";
        }
        if (own > 1) {
            c.orphans += own - 1;
            std::cerr << "sale " << Dropped(i) << " in " << own << " stamped documents\n";
        }
        if (!invoiced && !refused) {
            ++c.withoutInvoice;
            std::cerr << "without invoice: sale " << Dropped(i) << (repeated ? " (in repetidos)" : "")
                      << "\n";
        }
    }
    TSession session;
    session.Open(o.folder + "/db/ZLQ.sqlite");
    const long taken = long(Rows(session, "select idventa from Facturaa").size());
    const long expected = g_dropped - c.refused;
    c.lost += c.withoutInvoice + c.withoutOwnDocument + std::max(0L, expected - taken) +
              std::max(0L, expected + g_otherRoad - c.stamps) +
              long(Rows(session, "select * from FacturaaTomas").size());
    c.orphans += std::max(0L, taken - expected) + std::max(0L, c.stamps - expected - g_otherRoad);
    for (const char* kind : {"entrada", "trabajotxt"}) {
        for (auto it = fs::recursive_directory_iterator(folder / kind, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".txt")
                ++c.temp;
    }
}

// Whether a file name is a passing name: a replaced file's (`<name>.~<pid>-<n>`) or an owner lock
// not yet under its name (`p<pid>-<hex>.lock.new`).
bool IsPassingName(const std::string& name) {
    const auto digits = [](const std::string& text, size_t from, size_t to, bool hex) {
        if (from >= to)
            return false;
        for (size_t i = from; i < to; ++i)
            if (!(hex ? std::isxdigit(static_cast<unsigned char>(text[i]))
                      : std::isdigit(static_cast<unsigned char>(text[i]))))
                return false;
        return true;
    };
    const size_t mark = name.rfind(".~");
    if (mark != std::string::npos) {
        const size_t dash = name.find('-', mark + 2);
        if (dash != std::string::npos && digits(name, mark + 2, dash, false) &&
            digits(name, dash + 1, name.size(), false))
            return true;
    }
    const std::string lock = ".lock.new";
    if (name.size() > lock.size() && name.compare(name.size() - lock.size(), lock.size(), lock) == 0 &&
        name[0] == 'p') {
        const size_t dash = name.find('-');
        const size_t end = name.size() - lock.size();
        return dash != std::string::npos && dash < end && digits(name, 1, dash, false) &&
               digits(name, dash + 1, end, true);
    }
    return false;
}

// The passing files of every folder of the program folder, each named on the error output.
void CountPassing(const Options& o, Counts& c) {
    for (const fs::path& file : FilesBelow(o.folder))
        if (IsPassingName(file.filename().string())) {
            std::cerr << "passing: " << file.string() << "\n";
            ++c.passing;
        }
}

// Holds the write lock of the service's ledger from `after` ms on for `span` ms.
void HoldLedger(const Options& o, int after, int span) {
    std::this_thread::sleep_for(std::chrono::milliseconds(after));
    sqlite3* db = nullptr;
    if (sqlite3_open((o.folder + "/Lib/TimbradoZLQ.sqlite").c_str(), &db) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 60000);
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            std::this_thread::sleep_for(std::chrono::milliseconds(span));
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            std::cerr << "the ledger could not be held: " << sqlite3_errmsg(db) << "\n";
        }
    }
    sqlite3_close(db);
}

// --busy-db: see the top of this file.
std::atomic<long> g_busyHolds{0};

// Another connection that holds the company database's write lock at drawn moments, from its making
// until its end.
class BusyDatabase {
public:
    BusyDatabase(const Options& o, unsigned seed)
        : m_thread([this, file = o.folder + "/db/ZLQ.sqlite", seed] { Run(file, seed); }) {}
    ~BusyDatabase() {
        m_stop = true;
        m_thread.join();
    }
    BusyDatabase(const BusyDatabase&) = delete;
    BusyDatabase& operator=(const BusyDatabase&) = delete;

private:
    // Sleeps up to `ms`, waking early once stopped; false then.
    bool Pause(int ms) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!m_stop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !m_stop;
    }
    void Run(const std::string& file, unsigned seed) {
        std::mt19937 random(seed);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            std::cerr << "busy-db: " << file << " could not be opened\n";
            sqlite3_close(db);
            return;
        }
        // The holder waits for the children's own transactions to end: it must get the lock.
        sqlite3_busy_timeout(db, 60000);
        while (Pause(std::uniform_int_distribution<int>(0, 1500)(random))) {
            if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
                std::cerr << "busy-db: the lock could not be taken: " << sqlite3_errmsg(db) << "\n";
                continue;
            }
            ++g_busyHolds;
            Pause(kSqliteBusyTimeoutMs + std::uniform_int_distribution<int>(500, 2000)(random));
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    }

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// --refused-later: see the top of this file.
void RefusedLater(const Options& o) {
    Drop(o, 1);
    if (Wait(Spawn(o, "issue", 0)) != 0)
        std::cerr << "refused-later: the first sale's bridge stopped\n";
    Drop(o, 1);
    {
        // Another program holds the service's ledger until the bridge gives its document up as
        // unknown and stops.
        sqlite3* db = nullptr;
        sqlite3_open((o.folder + "/Lib/TimbradoZLQ.sqlite").c_str(), &db);
        sqlite3_busy_timeout(db, 60000);
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            std::cerr << "refused-later: the ledger could not be held: " << sqlite3_errmsg(db) << "\n";
        const int status = Wait(Spawn(o, "issue", 0));
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 1)
            std::cerr << "refused-later: the bridge did not stop on the document left unknown\n";
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const std::string settings = o.folder + "/Lib/TimbradoZLQ.ini";
    {
        const std::time_t later = std::time(nullptr) + 80 * 3600;
        std::tm tm{};
        localtime_r(&later, &tm);
        char clock[32];
        std::strftime(clock, sizeof clock, "%Y-%m-%dT%H:%M:%S", &tm);
        TIniFile(settings).WriteString("Prueba", "Reloj", clock);
    }
    Wait(Spawn(o, "recover", 0));
    TIniFile(settings).DeleteKey("Prueba", "Reloj");
    Options other = o;
    other.road = "invoice";
    if (Wait(Spawn(other, "issue", 1)) != 0)
        std::cerr << "refused-later: the invoice road issued nothing\n";
    ++g_otherRoad;
}

// --filed-gone: see the top of this file.
void FiledGone(const Options& o) {
    Drop(o, 1);
    const int status = Wait(Spawn(o, "issue-killed", 0));
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        std::cerr << "filed-gone: the bridge was not killed after its invoice\n";
    const fs::path filed = fs::path(o.folder) / "xmlexped" / kKey;
    const fs::path away = fs::path(o.folder) / "xmlexped-aparte";
    std::error_code ec;
    fs::rename(filed, away, ec);
    if (ec)
        std::cerr << "filed-gone: the filed documents could not be moved away: " << ec.message() << "\n";
    if (Wait(Spawn(o, "issue", 0)) != 0)
        std::cerr << "filed-gone: the next bridge stopped\n";
    // Put back beside whatever the next bridge filed; a name it filed again is the same document.
    fs::create_directories(filed, ec);
    for (const fs::path& file : FilesBelow(away))
        if (!fs::exists(filed / file.filename(), ec))
            fs::rename(file, filed / file.filename(), ec);
    fs::remove_all(away, ec);
}

// --stray-wal and --stray-journal: see the top of this file.
long g_strayRefusals = 0, g_strayFaults = 0;

// The SQLite files the road's children keep in the program folder.
std::vector<std::string> DatabaseFiles(const Options& o) {
    std::vector<std::string> files = {o.folder + "/db/ZLQ.sqlite", o.folder + "/Lib/TimbradoZLQ.sqlite"};
    if (KeepsInstallmentRecords(o))
        files.push_back(o.folder + "/parcialidades.db");
    return files;
}

// The round's children (`docs` each) with another database's -wal (`side`), or hot -journal, beside
// one of those files.
void StrayRound(const Options& o, std::mt19937& random, const std::vector<int>& docs, int round,
                const std::string& side) {
    const std::vector<std::string> files = DatabaseFiles(o);
    const std::string file =
        files[size_t(std::uniform_int_distribution<int>(0, int(files.size()) - 1)(random))];
    const bool marked = std::uniform_int_distribution<int>(0, 1)(random) == 1;
    const std::string wal = file + side, own = file + side + ".propio", scratch = o.folder + "/otra-base";
    fs::create_directories(scratch);
    const std::string stray = side == "-wal" ? ForeignLog(scratch, marked) : ForeignJournal(scratch, marked);
    fs::remove_all(scratch);
    if (stray.empty()) {
        ++g_strayFaults;
        std::cerr << "round " << round << ": no stray " << side << " could be made\n";
        return;
    }
    // A log of the file's own, left by the killed child, waits aside with no program on the file.
    std::error_code ec;
    const bool hadOwn = fs::exists(wal, ec);
    if (hadOwn)
        fs::rename(wal, own);
    std::ofstream(wal, std::ios::binary) << stray;
    const std::string before = FileBytes(file);
    std::cerr << "round " << round << ": a stray " << side << " " << (marked ? "marked" : "unmarked")
              << " beside " << file << (hadOwn ? ", its own set aside" : "") << "\n";
    std::vector<pid_t> children;
    for (int p = 0; p < o.processes; ++p)
        children.push_back(Spawn(o, "issue",
                                 o.road == "invoice" ? std::max(2, docs[size_t(p)]) : docs[size_t(p)], -1,
                                 o.folder + "/stray-" + std::to_string(p) + ".log"));
    for (int p = 0; p < o.processes; ++p) {
        const int status = Wait(children[size_t(p)]);
        const std::string log = o.folder + "/stray-" + std::to_string(p) + ".log", said = FileBytes(log);
        fs::remove(log, ec);
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0 && said.find(file) != std::string::npos) {
            ++g_strayRefusals;
            continue;
        }
        ++g_strayFaults;
        std::cerr << "round " << round << ": a child beside the stray " << side << " of " << file
                  << " ended with status " << status << " saying:\n"
                  << said;
    }
    if (FileBytes(file) != before || FileBytes(wal) != stray) {
        ++g_strayFaults;
        std::cerr << "round " << round << ": " << file << " or its stray " << side << " changed\n";
    }
    fs::remove(wal);
    if (hadOwn)
        fs::rename(own, wal);
}

// --stopping-bridges: see the top of this file.
long g_stoppedBridges = 0, g_stoppingFaults = 0;

void StoppingBridgesRound(const Options& o, std::mt19937& random, int round) {
    Drop(o, o.processes);
    // Another database's -wal beside the ledger; a -wal of its own that a killed child left waits aside.
    const std::string ledger = o.folder + "/Lib/TimbradoZLQ.sqlite", wal = ledger + "-wal",
                      own = wal + ".propio", scratch = o.folder + "/otra-base";
    std::error_code ec;
    const bool hadOwn = fs::exists(wal, ec);
    if (hadOwn)
        fs::rename(wal, own);
    fs::create_directories(scratch);
    std::ofstream(wal, std::ios::binary)
        << ForeignLog(scratch, std::uniform_int_distribution<int>(0, 1)(random) == 1);
    fs::remove_all(scratch);
    std::vector<pid_t> stopping;
    std::vector<bool> paused;
    const auto log = [&o](size_t p) { return o.folder + "/stopping-" + std::to_string(p) + ".log"; };
    for (int p = 0; p < o.processes; ++p)
        stopping.push_back(Spawn(o, "issue-stopping", 0, -1, log(size_t(p))));
    for (size_t p = 0; p < stopping.size(); ++p) {
        int status = 0;
        while (waitpid(stopping[p], &status, WUNTRACED) < 0 && errno == EINTR) {
        }
        paused.push_back(WIFSTOPPED(status));
        // One that took no sale ends with nothing to do.
        if (!WIFSTOPPED(status) && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            ++g_stoppingFaults;
            std::cerr << "round " << round << ": a bridge beside the ledger's stray -wal ended with status "
                      << status << " saying:\n"
                      << FileBytes(log(p));
        }
    }
    fs::remove(wal);
    if (hadOwn)
        fs::rename(own, wal);
    // Others start over more sales while the stopped ones end.
    Drop(o, o.processes);
    const std::string drop = o.folder + "/entrada";
    const size_t dropped = BridgeTXT::ListPendingTxtFiles(drop).size();
    std::vector<pid_t> starting;
    for (int p = 0; p < o.processes; ++p)
        starting.push_back(Spawn(o, "issue", 0));
    // The stopped ones go on a drawn moment after the new ones began to take sales.
    for (int look = 0; look < 1200 && BridgeTXT::ListPendingTxtFiles(drop).size() >= dropped; ++look)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 300)(random)));
    for (size_t p = 0; p < stopping.size(); ++p)
        if (paused[p])
            kill(stopping[p], SIGCONT);
    for (size_t p = 0; p < stopping.size(); ++p) {
        if (!paused[p])
            continue;
        const int status = Wait(stopping[p]);
        const std::string said = FileBytes(log(p));
        if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && said.find(ledger) != std::string::npos) {
            ++g_stoppedBridges;
        } else {
            ++g_stoppingFaults;
            std::cerr << "round " << round << ": a bridge stopped beside the ledger's stray -wal ended with "
                      << "status " << status << " saying:\n"
                      << said;
        }
    }
    for (size_t p = 0; p < stopping.size(); ++p)
        fs::remove(log(p), ec);
    for (pid_t child : starting) {
        const int status = Wait(child);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::cerr << "round " << round << ": a bridge started beside the stopped ones stopped\n";
    }
    // The next bridge finishes what the stopped ones kept.
    if (Wait(Spawn(o, "issue", 0)) != 0)
        std::cerr << "round " << round << ": the bridge after the stopped ones stopped\n";
}

int Parent(const Options& o) {
    Setup(o);
    if (o.rounds == 0 && !o.refusedLater && !o.filedGone)
        return 0;
    std::mt19937 random(o.seed);
    const bool txt = o.road == "txt";
    if (o.refusedLater)
        RefusedLater(o);
    if (o.filedGone)
        FiledGone(o);
    for (int round = 0; round < o.rounds; ++round) {
        // Another program holds the company database now and then while the round's children run.
        std::optional<BusyDatabase> busy;
        if (o.busyDb)
            busy.emplace(o, unsigned(random()));
        // A child killed at a random moment of its run.
        if (txt)
            Drop(o, 10);
        const pid_t victim = Spawn(o, "issue", 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(
            std::uniform_int_distribution<int>(txt ? 100 : 30, txt ? 1500 : 600)(random)));
        kill(victim, SIGKILL);
        Wait(victim);
        // The recovery of the company, as at its opening.
        Wait(Spawn(o, "recover", 0));
        // Children at once on the same company and serie.
        std::vector<pid_t> children;
        std::vector<int> docs;
        for (int p = 0; p < o.processes; ++p)
            docs.push_back(o.docs > 0 ? o.docs : std::uniform_int_distribution<int>(1, 3)(random));
        // The TXT bridges share the files dropped for them all.
        if (txt)
            Drop(o, std::accumulate(docs.begin(), docs.end(), 0));
        if (o.strayWal)
            StrayRound(o, random, docs, round, "-wal");
        if (o.strayJournal)
            StrayRound(o, random, docs, round, "-journal");
        for (int p = 0; p < o.processes; ++p)
            children.push_back(Spawn(o, "issue", docs[size_t(p)]));
        // Another program holds the service's ledger for a while: documents wait for it, and some
        // are left with a stamp nobody knows, which the next roads and recoveries settle.
        if (o.holdLedger > 0)
            HoldLedger(o, std::uniform_int_distribution<int>(0, 500)(random), o.holdLedger);
        for (pid_t child : children) {
            const int status = Wait(child);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                std::cerr << "round " << round << ": a child did not issue all its documents\n";
        }
        if (txt && o.group > 0) {
            // Bridges killed together, their whole process group at once, then as many new ones
            // started together over what they left.
            Drop(o, 3 * o.group);
            std::vector<pid_t> group;
            for (int p = 0; p < o.group; ++p)
                group.push_back(Spawn(o, "issue", 0, group.empty() ? 0 : group.front()));
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(100, 1500)(random)));
            killpg(group.front(), SIGKILL);
            for (pid_t child : group)
                Wait(child);
            // What the killed group left on the move: open claims, and files in work folders.
            {
                TSession session;
                session.Open(o.folder + "/db/ZLQ.sqlite");
                g_killedClaims += long(Rows(session, "select idventa from FacturaaTomas").size());
                std::error_code ec;
                for (auto it = fs::recursive_directory_iterator(o.folder + "/trabajotxt", ec);
                     it != fs::recursive_directory_iterator(); it.increment(ec))
                    if (it->is_regular_file() && it->path().extension() == ".txt")
                        ++g_killedFiles;
            }
            std::vector<pid_t> fresh;
            for (int p = 0; p < o.group; ++p)
                fresh.push_back(Spawn(o, "issue", 0));
            for (pid_t child : fresh) {
                const int status = Wait(child);
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    std::cerr << "round " << round << ": a bridge after the group kill stopped\n";
            }
        }
        if (o.stoppingBridges)
            StoppingBridgesRound(o, random, round);
    }
    // A last bridge finishes what the killed ones left in their work folders.
    if (txt)
        Wait(Spawn(o, "issue", 0));
    Wait(Spawn(o, "recover", 0));
    Counts c = Compare(o);
    if (txt)
        CompareTxt(o, c);
    if (o.outputs)
        CompareOutputs(o, c);
    if (KeepsInstallmentRecords(o))
        CompareInstallments(o, c);
    CountPassing(o, c);
    long filedAgain = 0, handedBack = 0;
    {
        std::ifstream log(o.folder + "/recoveries.log");
        long f = 0, h = 0;
        while (log >> f >> h) {
            filedAgain += f;
            handedBack += h;
        }
    }
    std::fprintf(stderr, "recoveries: documents filed %ld, folios handed back %ld\n", filedAgain, handedBack);
    std::printf("seed=%u stamps=%ld filed=%ld rows=%ld reused_folios=%ld lost=%ld orphans=%ld temp_files=%ld",
                o.seed, c.stamps, c.filed, c.rows, c.reused, c.lost, c.orphans, c.temp);
    if (o.outputs)
        std::printf(" pdfs=%ld wrong_qr=%ld stray=%ld", c.pdfs, c.wrongQr, c.stray);
    if (o.outputs && o.road == "odbc")
        std::printf(" without_print_copy=%ld", c.withoutPrintCopy);
    if (KeepsInstallmentRecords(o))
        std::printf(" installment_records=%ld", c.installmentRecords);
    std::printf(" passing=%ld", c.passing);
    if (txt)
        std::printf(" sales=%ld invoiced=%ld refused=%ld repeated=%ld without_invoice=%ld "
                    "without_own_document=%ld other_road=%ld killed_claims=%ld killed_files=%ld",
                    c.sales, c.invoiced, c.refused, c.repeated, c.withoutInvoice, c.withoutOwnDocument,
                    g_otherRoad, g_killedClaims, g_killedFiles);
    if (o.strayWal || o.strayJournal)
        std::printf(" stray_refusals=%ld stray_faults=%ld", g_strayRefusals, g_strayFaults);
    if (o.stoppingBridges)
        std::printf(" stopped_bridges=%ld stopping_faults=%ld", g_stoppedBridges, g_stoppingFaults);
    if (o.busyDb)
        std::printf(" busy_holds=%ld", g_busyHolds.load());
    std::printf("\n");
    const bool outputsWhole =
        !o.outputs || (c.pdfs == c.filed && c.wrongQr == 0 && c.stray == 0 && c.withoutPrintCopy == 0);
    // Every dropped sale is valid: one refused is a sale the bridge dropped.
    return c.stamps == c.filed && c.filed == c.rows && c.reused == 0 && c.lost == 0 && c.orphans == 0 &&
                   c.temp == 0 && c.passing == 0 && c.refused == 0 && outputsWhole && g_strayFaults == 0 &&
                   g_stoppingFaults == 0 && (!o.stoppingBridges || g_stoppedBridges > 0)
               ? 0
               : 1;
}

} // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    try {
        if (o.child == "issue")
            return o.road == "txt" ? TxtChild(o) : IssueChild(o);
        if ((o.child == "issue-killed" || o.child == "issue-stopping") && o.road == "txt")
            return TxtChild(o);
        if (o.child == "recover")
            return RecoverChild(o);
        return Parent(o);
    } catch (const std::exception& e) {
        std::cerr << "torture_issuing" << (o.child.empty() ? "" : " (" + o.child + ")") << ": " << e.what()
                  << "\n";
        return 3;
    }
}
