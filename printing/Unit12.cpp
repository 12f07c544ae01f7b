/*
 * A dialog that manages a company's invoice template. It saves or deletes the company's logo
 * bitmap under db, writes the invoice colour to the company's Colors.ini, copies in
 * personalization folders and lists the element ids of the chosen one. The constructor builds
 * every control in code and wires each event to a handler method. The toolbar actions and the
 * hidden bit buttons run the same handlers. Picking a name in the combo reads that personalization
 * file and sorts its elements into five tabbed lists by type.
 */
#include "Unit12.h"

#include "ChildWindows.h"
#include "DialogService.h"
#include "Exceptions.h"
#include "FileAccess.h"
#include "Format.h"
#include "IniFiles.h"
#include "PersonalizationFile.h"
#include "Program.h"
#include "ProgramFolder.h"
#include "StoredDocumentPath.h"
#include "Unit9.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TForm12* Form12 = nullptr;

namespace {

std::string ProductCaption(const char* suffix) {
    // Every message box title is the product name followed by this suffix.
    return std::string(ProductName) + suffix;
}

TColor Rgb(int r, int g, int b) {
    // Red goes in the low byte, green in the next and blue in the third, the layout that
    // ColorBox1Change unpacks; (255, 128, 0) gives 0x0080FF.
    return TColor(r | (g << 8) | (b << 16));
}

// A Windows bitmap file, told by its first two bytes.
bool IsBitmapFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {};
    // A file shorter than two bytes fails the read and gives false; only the "BM" signature is
    // checked, not the rest of the file.
    return in.read(magic, 2) && magic[0] == 'B' && magic[1] == 'M';
}

// The width a push button needs to show its caption whole: the text in the button's font and the
// room the style keeps around it.
int AnchoDeBoton(const TButton& boton) {
    TCanvas medida;
    medida.Font().Assign(boton.Font());
    return medida.TextWidth(boton.Caption()) + 16;
}

TListBox* IdList(TPageControl* pages, const char* caption) {
    // Each call adds one tab, with a heading and a list, owned by the page control; the tabs
    // appear in the order of the calls.
    auto* sheet = new TTabSheet(pages);
    sheet->SetCaption(caption);
    auto* heading = new TLabel(sheet);
    heading->SetCaption("Id's");
    heading->SetBounds(4, 2, 100, 16);
    auto* list = new TListBox(sheet);
    list->SetBounds(4, 20, 372, 70);
    return list;
}

} // namespace

TForm12::TForm12(TComponent* Owner) : TForm(Owner) {
    SetName("Form12");
    SetCaption("Personalizar Plantilla");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(419);
    // The logo group whole above the scroll box's horizontal bar.
    SetClientHeight(114);
    ScrollBox1 = new TScrollBox(this);
    ScrollBox1->SetAlign(TAlign::alClient);

    GroupBox1 = new TGroupBox(ScrollBox1);
    GroupBox1->SetCaption("Agregar Logo");
    GroupBox1->SetBounds(4, 2, 300, 92);
    Label1 = new TLabel(GroupBox1);
    Label1->SetCaption("Seleccionar Archivo");
    // Below the group's caption, which Qt draws inside the box.
    Label1->SetBounds(8, 18, 150, 16);
    Edit1 = new TEdit(GroupBox1);
    Edit1->SetReadOnly(true);
    Edit1->SetEnabled(false);
    Edit1->SetBounds(8, 34, 250, 22);
    Button1 = new TButton(GroupBox1);
    Button1->SetCaption("?");
    Button1->SetBounds(262, 34, 28, 22);
    Label2 = new TLabel(GroupBox1);
    Label2->SetCaption("Imagen en formato bmp de maximo\n200 x 90 pixels");
    Label2->SetBounds(8, 58, 280, 30);

    GroupBox2 = new TGroupBox(ScrollBox1);
    GroupBox2->SetBounds(308, 2, 106, 92);
    ActionManager1 = new TActionList(this);
    // Without the data module the actions have no image list; the rest of the dialog is still
    // built.
    if (Data)
        ActionManager1->SetImages(Data->ImageList1);
    Action1 = ActionManager1->Add("Action1", "Guardar Logo");
    Action2 = ActionManager1->Add("Action2", "Guardar Color");
    Action3 = ActionManager1->Add("Action3", "Limpiar");
    ActionToolBar1 = new TToolBar(GroupBox2);
    ActionToolBar1->SetAlign(TAlign::alLeft);
    ActionToolBar1->SetShowCaptions(true);
    ActionToolBar1->AddAction(Action1);
    ActionToolBar1->AddAction(Action3);
    // These buttons are never shown; their clicks run the same handlers as the actions.
    const auto hiddenButton = [this](const char* caption) {
        auto* b = new TBitBtn(GroupBox2);
        b->SetCaption(caption);
        b->SetVisible(false);
        return b;
    };
    BitBtn1 = hiddenButton("Cargar Logotipo");
    BitBtn2 = hiddenButton("Limpiar");
    BitBtn3 = hiddenButton("Cambiar Color");

    GroupBox3 = new TGroupBox(ScrollBox1);
    GroupBox3->SetCaption("Cambiar Color");
    GroupBox3->SetBounds(420, 2, 260, 160);
    GroupBox3->SetEnabled(false);
    CheckBox1 = new TCheckBox(GroupBox3);
    CheckBox1->SetCaption("Aplicar alisado (Antialiazing)");
    CheckBox1->SetChecked(true);
    CheckBox1->SetEnabled(false);
    CheckBox1->SetBounds(8, 18, 240, 18);
    Label3 = new TLabel(GroupBox3);
    Label3->SetCaption("Seleccionar Color");
    Label3->SetBounds(8, 40, 120, 16);
    ColorBox1 = new TColorBox(GroupBox3);
    ColorBox1->SetBounds(8, 56, 120, 22);
    CheckBox2 = new TCheckBox(GroupBox3);
    CheckBox2->SetCaption("Seleccionar Color RGB");
    CheckBox2->SetBounds(8, 84, 160, 18);
    // Each spin holds one colour byte, 0 to 255. They start disabled until the RGB check box turns
    // them on.
    const auto spin = [this](int left) {
        auto* s = new TSpinEdit(GroupBox3);
        s->SetMinValue(0);
        s->SetMaxValue(255);
        s->SetValue(0);
        s->SetEnabled(false);
        s->SetBounds(left, 106, 50, 22);
        return s;
    };
    SpinEdit1 = spin(8);
    SpinEdit2 = spin(62);
    SpinEdit3 = spin(116);
    Image1 = new TImage(GroupBox3);
    Image1->SetBounds(176, 40, 76, 76);
    Label4 = new TLabel(GroupBox3);
    Label4->SetCaption("Muestra");
    Label4->SetBounds(176, 120, 76, 16);

    GroupBox4 = new TGroupBox(ScrollBox1);
    GroupBox4->SetCaption("Personalización Bridge ODBC Access/SQL");
    GroupBox4->SetBounds(4, 100, 410, 170);
    Label5 = new TLabel(GroupBox4);
    Label5->SetCaption("Personalizaciones");
    Label5->SetBounds(8, 18, 120, 16);
    ComboBox1 = new TComboBox(GroupBox4);
    ComboBox1->SetStyle(TComboBoxStyle::csDropDownList);
    Button2 = new TButton(GroupBox4);
    Button2->SetCaption("Agregar Personalización");
    // The button is as wide as its caption in the system's font (at least the design's 126): it
    // grows to the left and the list of names gives up that room.
    const int boton = std::max(126, AnchoDeBoton(*Button2));
    Button2->SetBounds(402 - boton, 18, boton, 22);
    // For a caption that needs 150, the button sits at 252 with width 150, and the combo's width
    // shrinks to 116, so it ends at 246, clear of the button.
    ComboBox1->SetBounds(130, 18, 140 - (boton - 126), 22);
    PageControl1 = new TPageControl(GroupBox4);
    PageControl1->SetBounds(8, 42, 394, 122);
    ListBox1 = IdList(PageControl1, "Campos Adicionales");
    ListBox2 = IdList(PageControl1, "Etiquetas");
    ListBox4 = IdList(PageControl1, "Leyendas");
    ListBox3 = IdList(PageControl1, "Firmas");
    ListBox5 = IdList(PageControl1, "Imagenes");

    OpenDialog1 = new TOpenDialog(this);
    // Only .bmp files are offered, matching the check that BitBtn1Click makes.
    OpenDialog1->Filter = "Mapa de bits|*.bmp";
    OpenDialog1->DefaultExt = "*.bmp";

    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Action1->OnExecute = [this](TObject* s) { BitBtn1Click(s); };
    Action2->OnExecute = [this](TObject* s) { BitBtn3Click(s); };
    Action3->OnExecute = [this](TObject* s) { BitBtn2Click(s); };
    BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };
    BitBtn2->OnClick = [this](TObject* s) { BitBtn2Click(s); };
    BitBtn3->OnClick = [this](TObject* s) { BitBtn3Click(s); };
    ColorBox1->OnChange = [this](TObject* s) { ColorBox1Change(s); };
    CheckBox2->OnClick = [this](TObject* s) { CheckBox2Click(s); };
    CheckBox2->OnExit = [this](TObject* s) { CheckBox2Exit(s); };
    SpinEdit1->OnChange = [this](TObject* s) { SpinEdit1Change(s); };
    SpinEdit2->OnChange = [this](TObject* s) { SpinEdit2Change(s); };
    SpinEdit3->OnChange = [this](TObject* s) { SpinEdit3Change(s); };
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    // Called last, once every control and handler exists, because FormCreate (set as OnCreate)
    // paints Image1 and gives OpenDialog1 its title.
    DoCreate();
}

TForm12::~TForm12() {
    // Clears the global only when it points at this instance, so destroying another instance
    // leaves the registered one in place.
    if (Form12 == this)
        Form12 = nullptr;
}

std::string TForm12::LogoFile() const {
    // One logo per company: <program>/db/<claveEmpresa>dimage.bmp. It needs the data module.
    return (fs::path(ProgramFolder()) / "db" / (Data->claveEmpresa + "dimage.bmp")).string();
}

void TForm12::PaintSample(TColor colour) {
    TCanvas& canvas = Image1->Canvas();
    canvas.Brush().Color = colour;
    // The fill covers 100 by 100, more than the 76-pixel image, so the whole visible sample takes
    // the colour.
    canvas.FillRect(TRect{0, 0, 100, 100});
    Image1->Repaint();
}

void TForm12::FormCreate(TObject*) {
    PaintSample(clBlack);
    OpenDialog1->Title = std::string("Seleccione su Logo ") + ProductName;
}

void TForm12::FormShow(TObject*) {
    ActualizaPersonalizaciones();
}

void TForm12::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form12, Action);
}

void TForm12::Button1Click(TObject*) {
    // Edit1 is read-only and disabled, so only this choice and BitBtn2Click's clearing change it;
    // cancelling leaves it as it was.
    if (OpenDialog1->Execute())
        Edit1->SetText(OpenDialog1->FileName);
}

void TForm12::BitBtn1Click(TObject*) {
    const std::string chosen = Edit1->Text();
    // A name without a folder, including an empty Edit1, returns without any message.
    if (fs::path(chosen).parent_path().empty())
        return;
    if (!IsBitmapFile(chosen))
        throw Exception("El archivo " + chosen + " no es un mapa de bits (.bmp)");
    TBitmap picture;
    picture.LoadFromFile(chosen);
    // An image over either limit only gets a warning; nothing is written.
    if (picture.Width() > kLogoMaxWidth || picture.Height() > kLogoMaxHeight) {
        Dialogs().MessageBox(ProductCaption(" Logo"),
                             "La imagen de logo debe tener una medida máxima de 200 x 90 pixeles",
                             MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    // Every pixel's colour set again in a new bitmap of the same size: the saved logo is a plain
    // 24-bit picture, whatever the chosen file's own format details.
    TBitmap logo;
    logo.SetRgbRows(picture.Width(), picture.Height(), picture.RgbRows());
    // Creates the db folder when it is missing, before the save.
    fs::create_directories(fs::path(LogoFile()).parent_path());
    logo.SaveToFile(LogoFile());
    Dialogs().MessageBox(ProductCaption(" Logo"), "Se ha guardado el logo a utilizar", MsgIcon::Information,
                         MsgButtons::Ok);
}

void TForm12::BitBtn2Click(TObject*) {
    Edit1->SetText("");
    std::error_code ec;
    if (!fs::is_regular_file(LogoFile(), ec))
        return;
    fs::remove(LogoFile(), ec);
    if (ec)
        Dialogs().MessageBox(ProductCaption(" Logo"), "No se pudo eliminar el logo: " + SystemErrorCause(ec),
                             MsgIcon::Error, MsgButtons::Ok);
    else
        Dialogs().MessageBox(ProductCaption(" Logo"), "Se ha eliminado el logo correctamente",
                             MsgIcon::Information, MsgButtons::Ok);
}

void TForm12::BitBtn3Click(TObject*) {
    // Stores the spins' values in either mode, since ColorBox1Change also copies the list's colour
    // into them. The dialog is then hidden, not closed.
    TIniFile colors((fs::path(ProgramFolder()) / "db" / (Data->claveEmpresa + "Colors.ini")).string());
    colors.WriteInteger("Colors", "red", SpinEdit1->Value());
    colors.WriteInteger("Colors", "green", SpinEdit2->Value());
    colors.WriteInteger("Colors", "blue", SpinEdit3->Value());
    Dialogs().MessageBox(ProductCaption(" Configuración de color"), "El color de su factura ha cambiado",
                         MsgIcon::Information, MsgButtons::Ok);
    Hide();
}

void TForm12::ColorBox1Change(TObject*) {
    const TColor colour = ColorBox1->Selected();
    PaintSample(colour);
    // Unpacks in the same layout Rgb packs: 0x0080FF gives red 255, green 128, blue 0. Spin
    // changes repaint only in RGB mode, so here the sample keeps the list's colour.
    SpinEdit1->SetValue(colour & 0xFF);
    SpinEdit2->SetValue((colour >> 8) & 0xFF);
    SpinEdit3->SetValue((colour >> 16) & 0xFF);
}

void TForm12::CheckBox2Click(TObject*) {
    const bool rgb = CheckBox2->Checked();
    // Exactly one colour source is active at a time: the spins in RGB mode, otherwise the colour
    // list.
    for (TSpinEdit* spin : {SpinEdit1, SpinEdit2, SpinEdit3})
        spin->SetEnabled(rgb);
    ColorBox1->SetEnabled(!rgb);
}

void TForm12::CheckBox2Exit(TObject* Sender) {
    // Applies the check box's state again when focus leaves it, so the controls stay in step with
    // it.
    CheckBox2Click(Sender);
}

void TForm12::SpinEditChange() {
    if (CheckBox2->Checked())
        PaintSample(Rgb(SpinEdit1->Value(), SpinEdit2->Value(), SpinEdit3->Value()));
}

void TForm12::SpinEdit1Change(TObject*) {
    SpinEditChange();
}

void TForm12::SpinEdit2Change(TObject*) {
    SpinEditChange();
}

void TForm12::SpinEdit3Change(TObject*) {
    SpinEditChange();
}

void TForm12::ComboBox1Change(TObject*) {
    getFormatoImpresion();
}

void TForm12::ClearIdLists() {
    // The same order as the tabs: Campos Adicionales, Etiquetas, Leyendas, Firmas, Imagenes.
    for (TListBox* list : {ListBox1, ListBox2, ListBox4, ListBox3, ListBox5})
        list->Items().Clear();
}

void TForm12::Button2Click(TObject*) {
    std::string chosen;
    // A cancelled or empty choice skips the copy, but the list of names is still refreshed.
    if (Dialogs().SelectFolder("Seleccione la carpeta de la personalización", chosen) && !chosen.empty()) {
        const fs::path source = fs::path(chosen).lexically_normal();
        // The folder's own name, without any trailing separator, becomes the personalization's
        // name.
        const std::string name = (source.has_filename() ? source : source.parent_path()).filename().string();
        const fs::path target = fs::path(Personalizacion::Carpeta(ProgramFolder())) / name;
        std::error_code ec;
        std::string problems;
        if (!fs::is_directory(source, ec)) {
            problems = "La carpeta " + source.string() + " no existe.";
        } else if (fs::exists(target, ec)) {
            // An existing personalization is never merged into; nothing is copied.
            problems = "La personalización " + name + " ya existe; no se copió nada.";
        } else if (!fs::create_directories(target, ec) || ec) {
            problems = "No se pudo crear " + target.string() + ": " + SystemErrorCause(ec);
        } else {
            for (const auto& entry : fs::directory_iterator(source, ec)) {
                const std::string file = entry.path().filename().string();
                // Hidden entries and subfolders are skipped, and only top-level files are copied.
                // Each failure is added to the message while the other files are still copied.
                if (file.empty() || file[0] == '.' || !entry.is_regular_file(ec))
                    continue;
                if (const auto failure = StoredDocumentPath::CopyInto(entry.path().string(), target))
                    problems += *failure + "\n";
            }
            ClearIdLists();
        }
        if (!problems.empty())
            Dialogs().MessageBox(ProductCaption(" Personalización"), problems, MsgIcon::Warning,
                                 MsgButtons::Ok);
    }
    ActualizaPersonalizaciones();
}

void TForm12::ActualizaPersonalizaciones() {
    ListBox1->Items().Clear();
    ComboBox1->Items().Clear();
    std::vector<std::string> names;
    std::error_code ec;
    // A missing personalization folder gives an empty combo instead of an exception.
    for (const auto& entry : fs::directory_iterator(Personalizacion::Carpeta(ProgramFolder()), ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name[0] != '.' && entry.is_directory(ec))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
    for (const std::string& name : names)
        ComboBox1->Items().Add(name);
    // No name is selected after a refresh, so the id lists stay as they are until the user picks
    // one.
    ComboBox1->SetItemIndex(-1);
}

void TForm12::getFormatoImpresion() {
    ClearIdLists();
    const auto file = Personalizacion::Archivo(ProgramFolder(), ComboBox1->Text());
    // No file for the combo's text, or no such file on disk, leaves all five lists empty.
    if (!file || !fs::is_regular_file(*file))
        return;
    const Personalizacion::TPersonalizacion personalization = Personalizacion::Lee(*file);
    // The ids of allPages come first, then those of lastPage, each list in file order.
    for (const auto* section : {&personalization.allPages, &personalization.lastPage})
        for (const Personalizacion::TElemento& element : *section) {
            TListBox* list = std::holds_alternative<TCampoAdicional>(element) ? ListBox1
                             : std::holds_alternative<TEtiqueta>(element)     ? ListBox2
                             : std::holds_alternative<TLeyenda>(element)      ? ListBox4
                             : std::holds_alternative<TFirma>(element)        ? ListBox3
                                                                              : ListBox5;
            list->Items().Add(Personalizacion::IdDe(element));
        }
}
