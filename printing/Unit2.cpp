/*
 * Shows one month's issued documents as a three-level tree: the issuer's RFC at the root, each
 * branch below it, and each document text below its branch. BuildTree records the month and the
 * branch lists it drew in m_shown. The Watch timer re-queries that month and rebuilds only when
 * the result differs from m_shown, keeping the selected node by its path of texts. The date picker
 * switches to a month only when IssuedMonth reports a table for it. The popup items act on
 * document nodes: the node text is split into serie and folio and, with the company key and RFC
 * from Data, used to find the stored PDF or the XML to copy.
 */
#include "Unit2.h"

#include "ChildWindows.h"
#include "DateTime.h"
#include "DialogService.h"
#include "IssuedMonth.h"
#include "Program.h"
#include "StoredDocumentPath.h"
#include "Unit1.h"
#include "Unit9.h"

#include <filesystem>

namespace fs = std::filesystem;

TForm2* Form2 = nullptr;

namespace {

const char* const kCaption = "Explorador CFD";
constexpr int kBelowWorkAreaTop = 113;
constexpr int kWatchInterval = 2000;

// Depth is counted by walking parents: the root is 0, a branch 1, a document 2. For example, a
// document under a branch under the RFC has two parents and gives 2.
int Level(const TTreeNode* node) {
    int level = 0;
    for (const TTreeNode* p = node->Parent(); p; p = p->Parent())
        ++level;
    return level;
}

// Builds the key for StoredDocumentPath lookups. Company key and RFC always come from Data, so
// only the current company's documents are found.
StoredDocumentPath::TDocumentKey KeyOf(const std::string& serie, const std::string& folio) {
    return {Data->claveEmpresa, Data->emisorRFC, serie, folio};
}

} // namespace

TForm2::TForm2(TComponent* Owner) : TForm(Owner) {
    SetName("Form2");
    SetCaption(kCaption);
    SetBorderStyle(TFormBorderStyle::bsToolWindow);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetClientWidth(225);
    SetClientHeight(270);
    Font().SetStyle({TFontStyle::fsBold});

    DateTimePicker1 = new TDateTimePicker(this);
    DateTimePicker1->SetFormat("MM/yyyy");
    DateTimePicker1->SetAlign(TAlign::alTop);
    ScrollBox1 = new TScrollBox(this);
    ScrollBox1->SetAlign(TAlign::alClient);
    TreeView1 = new TTreeView(ScrollBox1);
    TreeView1->SetAlign(TAlign::alClient);
    TreeView1->Font().SetName("Arial Black");
    TreeView1->Font().SetSize(7);
    TreeView1->Font().SetStyle({TFontStyle::fsBold});
    if (Data)
        TreeView1->SetImages(Data->ImageList1);

    PopupMenu1 = new TPopupMenu(this);
    // Adds each item to the popup in call order. The menu therefore reads Refrescar, Cancelar, ver
    // PDF, the "-" item, Copiar a...
    const auto item = [this](const char* name, const char* caption) {
        auto* i = new TMenuItem(PopupMenu1);
        i->SetName(name);
        i->SetCaption(caption);
        PopupMenu1->Items()->Add(i);
        return i;
    };
    Actualizar1 = item("Actualizar1", "Refrescar");
    Cancelar1 = item("Cancelar1", "Cancelar");
    verPDF1 = item("verPDF1", "ver PDF");
    N1 = item("N1", "-");
    verXML1 = item("verXML1", "Copiar a...");
    TreeView1->SetPopupMenu(PopupMenu1);

    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Filter = "Saved File|*.sav";
    SaveDialog1->FileName = "saved.sav";
    SaveDialog1->DefaultExt = "*.sav";
    Watch = new TTimer(this);
    Watch->SetInterval(kWatchInterval);
    Watch->OnTimer = [this](TObject* s) { WatchTimer(s); };
    // It only shows what was issued: a document shows while its road still runs.
    Watch->SetRunsWhileHeld(true);

    Actualizar1->OnClick = [this](TObject* s) { Actualizar1Click(s); };
    Cancelar1->OnClick = [this](TObject* s) { Cancelar1Click(s); };
    verPDF1->OnClick = [this](TObject* s) { verPDF1Click(s); };
    verXML1->OnClick = [this](TObject* s) { verXML1Click(s); };
    PopupMenu1->OnPopup = [this](TObject* s) { PopupMenu1Popup(s); };
    // The layer's picker has one event for a change, whether typed or picked from the drop-down.
    DateTimePicker1->OnChange = [this](TObject* s) { DateTimePicker1Change(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    DoCreate();
}

TForm2::~TForm2() {
    if (Form2 == this)
        Form2 = nullptr;
}

// The month is recorded and m_shown emptied before the query runs. If the query throws, the tree
// keeps only the root and the exception reaches the caller. A later timer tick that finds
// documents then differs from the empty m_shown and rebuilds the tree.
void TForm2::BuildTree(int month, int year) {
    m_month = month;
    m_year = year;
    m_shown.clear();
    TreeView1->Items().Clear();
    TTreeNode* root = TreeView1->Items().Add(nullptr, Data->emisorRFC);
    m_shown = IssuedMonth::ByBranch(*Data->QNTDB, Data->claveEmpresa, month, year);
    for (const IssuedMonth::TBranchDocuments& branch : m_shown) {
        TTreeNode* node = TreeView1->Items().AddChild(root, branch.branch);
        for (const std::string& document : branch.documents)
            TreeView1->Items().AddChild(node, document);
    }
    root->Expand(true); // every document in view at once
}

void TForm2::WatchTimer(TObject*) {
    // m_month stays 0 until the first BuildTree, so the timer does nothing before the tree has a
    // month. A disabled tree is also left alone.
    if (!Data || !Data->QNTDB || !TreeView1->Enabled() || m_month == 0)
        return;
    std::vector<IssuedMonth::TBranchDocuments> now;
    try {
        now = IssuedMonth::ByBranch(*Data->QNTDB, Data->claveEmpresa, m_month, m_year);
    } catch (const std::exception&) {
        return; // a table busy or gone: the tree stays as it is, "Refrescar" shows the error
    }
    // Vector equality compares element by element in order, so the same documents in a different
    // order also count as a change.
    if (now == m_shown)
        return;
    // The selected node by its texts from the root down, found again in the new tree.
    std::vector<std::string> path;
    for (const TTreeNode* n = TreeView1->Selected(); n; n = n->Parent())
        path.insert(path.begin(), n->Text());
    BuildTree(m_month, m_year);
    TTreeNode* found = nullptr;
    // Searches all items for a full text path equal to the old one; the first match wins. If the
    // selected node's path no longer exists, this code selects nothing.
    for (int i = 0; i < TreeView1->Items().Count() && !path.empty(); ++i) {
        TTreeNode* candidate = TreeView1->Items().Item(i);
        std::vector<std::string> candidatePath;
        for (const TTreeNode* n = candidate; n; n = n->Parent())
            candidatePath.insert(candidatePath.begin(), n->Text());
        if (candidatePath == path) {
            found = candidate;
            break;
        }
    }
    if (found)
        TreeView1->SetSelected(found);
}

void TForm2::FormCreate(TObject*) {
    // Places the window at the work area's left edge, a fixed kBelowWorkAreaTop pixels below its
    // top. The picker shows today while the tree shows Data's current month, and the two can
    // differ.
    SetBounds(Screen->WorkAreaLeft(), Screen->WorkAreaTop() + kBelowWorkAreaTop, Width(), Height());
    DateTimePicker1->SetDate(Date());
    BuildTree(Data->mesActual.Month, Data->mesActual.Year);
    Show();
    SaveDialog1->Title = ProductName;
}

void TForm2::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form2, Action);
}

void TForm2::Actualizar1Click(TObject*) {
    // Unlike FormCreate, this moves the window to x 0 just below the main window (top 0 when there
    // is none). It then resets the picker to today, rebuilds for Data's current month and selects
    // the first top node, which is the RFC root.
    const int top = Form1 ? Form1->Height() : 0;
    SetBounds(0, top, Width(), Height());
    DateTimePicker1->SetDate(Date());
    BuildTree(Data->mesActual.Month, Data->mesActual.Year);
    if (TreeView1->Items().TopCount() > 0)
        TreeView1->SetSelected(TreeView1->Items().Top(0));
}

void TForm2::DateTimePicker1Change(TObject*) {
    // A month without its table puts the picker back to today and changes nothing else.
    if (const auto picked =
            IssuedMonth::MonthWithTable(*Data->QNTDB, Data->claveEmpresa, DateTimePicker1->Date()))
        BuildTree(picked->month, picked->year);
    else
        DateTimePicker1->SetDate(Date());
}

void TForm2::DateTimePicker1CloseUp(TObject* Sender) {
    DateTimePicker1Change(Sender);
}

// The two document items are enabled only when a document node (level 2) is selected.
void TForm2::PopupMenu1Popup(TObject*) {
    const TTreeNode* selected = TreeView1->Selected();
    if (!selected)
        return; // the two document items keep their state
    const bool document = Level(selected) == 2;
    verPDF1->SetEnabled(document);
    verXML1->SetEnabled(document);
}

// The root and branch nodes are rejected by their level before any split is tried.
bool TForm2::SelectedDocument(std::string& serie, std::string& folio) const {
    const TTreeNode* selected = TreeView1->Selected();
    if (!selected || Level(selected) != 2)
        return false;
    SplitSerieFolio(selected->Text(), serie, folio);
    return true;
}

void TForm2::verPDF1Click(TObject*) {
    std::string serie, folio;
    if (!SelectedDocument(serie, folio))
        return;
    // The PDF is opened only when the lookup returns a path. An empty result shows the error box
    // instead.
    if (const auto pdf = StoredDocumentPath::Pdf(*Data->QNTDB, KeyOf(serie, folio)))
        ShellOpenOrTell(kCaption, *pdf);
    else
        Dialogs().MessageBox(kCaption, "El CFD que intena ver no tiene un archivo en formato PDF",
                             MsgIcon::Error, MsgButtons::Ok);
}

// The save dialog runs before the selection is checked. Only the folder of the chosen file name is
// used as the target; the name itself is ignored.
void TForm2::verXML1Click(TObject*) {
    if (!SaveDialog1->Execute())
        return;
    std::string serie, folio;
    if (!SelectedDocument(serie, folio))
        return;
    const fs::path folder = fs::path(SaveDialog1->FileName).parent_path();
    const std::string xml = StoredDocumentPath::Xml(*Data->QNTDB, KeyOf(serie, folio));
    std::string failures;
    // The XML and the PDF named beside it are copied separately. Each failure message is
    // collected, so one failed copy does not stop the other, and a single warning lists them all.
    for (const std::string& source : {xml, StoredDocumentPath::PdfBesideXml(xml)})
        if (const auto failure = StoredDocumentPath::CopyInto(source, folder))
            failures += *failure + "\n";
    if (!failures.empty())
        Dialogs().MessageBox(kCaption, "No se copiaron todos los archivos:\n" + failures, MsgIcon::Warning,
                             MsgButtons::Ok);
}

// The "Cancelar" item only opens the address that Unit1::PortalCFDI gives.
void TForm2::Cancelar1Click(TObject*) {
    ShellOpenOrTell(kCaption, Unit1::PortalCFDI());
}

void TForm2::TreeView1CustomDrawItem(TObject*, TTreeNode*, bool& DefaultDraw) {
    DefaultDraw = true;
}
