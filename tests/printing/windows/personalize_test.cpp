// Template personalisation: the logo's size limit, "Limpiar", the invoice colour, adding and
// listing personalisations, and the element readers as a table.

#include "CompanyFixture.h"

#include "BmpFile.h"
#include "Format.h"
#include "PersonalizationFile.h"
#include "Unit12.h"
#include "VclTesting.h"
#include "WindowsToCome.h"
#include "XMLDocument.h"

#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A fixture that gives each test a fresh Form12, opened through VentanaPorVenir on top of
// CompanyFixture. Every test therefore shares the fixture's home folder, its scripted dialogs and
// the kClave prefix used for the company's files.
class PersonalizeTest : public CompanyFixture {
protected:
    void SetUp() override {
        // The base SetUp runs first so that the home folder and dialogs exist before the form
        // opens. The ASSERT ends the test at once if no form was created.
        CompanyFixture::SetUp();
        VentanaPorVenir::AbreForm12();
        ASSERT_NE(Form12, nullptr);
    }
    void TearDown() override {
        // The form is freed before the base teardown, the reverse of SetUp. FreeAndNil also sets
        // Form12 back to null, so the next test's assertion checks a form it opened itself.
        FreeAndNil(Form12);
        CompanyFixture::TearDown();
    }
    // The path where the form keeps the chosen logo: under db/, with kClave in front of
    // "dimage.bmp". Tests check this file for existence and pixels.
    std::string Logo() const { return home.File(std::string("db/") + kClave + "dimage.bmp"); }
    // Writes a 24-bit bitmap of the given size and returns its path. The file is named by width
    // only, so two pictures of the same width would share a file. Each pixel's three bytes are
    // i%251, i%13 and 200, which keeps neighbouring pixels different. For example, pixel 260 gives
    // 9, 0, 200, so a saved copy with rows reordered would not compare equal.
    std::string Picture(int width, int height) {
        const std::string path = home.File("logo" + std::to_string(width) + ".bmp");
        std::string rows;
        for (int i = 0; i < width * height; ++i)
            rows += std::string{char(i % 251), char(i % 13), char(200)};
        WriteTextFile(path, Bmp24(width, height, rows));
        return path;
    }
    // Copies a list box's entries in display order so a whole list can be compared with one
    // vector.
    static std::vector<std::string> Items(const TListBox* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->Items().Count(); ++i)
            out.push_back(list->Items()[i]);
        return out;
    }
    // Does the same for a combo box's names, used to check which personalisations are listed and
    // in what order.
    static std::vector<std::string> Names(const TComboBox* box) {
        std::vector<std::string> out;
        for (int i = 0; i < box->Items().Count(); ++i)
            out.push_back(box->Items()[i]);
        return out;
    }
};

// Checks the captions of the window and dialog, then saves the logo twice. A 201 x 90 picture, one
// pixel over on width alone, is refused with a warning and no file. A 200 x 90 picture, exactly at
// the limit, is saved.
TEST_F(PersonalizeTest, LogoUpTo200By90IsSavedPixelForPixelAndALargerOneRefused) {
    TForm12& w = *Form12;
    EXPECT_EQ(w.Caption(), "Personalizar Plantilla");
    EXPECT_EQ(w.OpenDialog1->Title, "Seleccione su Logo Quenthora");
    EXPECT_EQ(w.Label2->Caption(), "Imagen en formato bmp de maximo\n200 x 90 pixels");
    EXPECT_FALSE(w.GroupBox3->Enabled());
    EXPECT_FALSE(w.BitBtn3->Visible());

    // The answered file is picked with Button1Click, and BitBtn1Click then acts on what was
    // picked.
    dialogs.AnswerFile(Picture(201, 90));
    w.Button1Click(nullptr);
    w.BitBtn1Click(nullptr);
    // Messages accumulate over the whole test, so the later counts are cumulative: 1 here, then 2
    // after the successful save.
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora Logo");
    EXPECT_EQ(dialogs.Messages()[0].text,
              "La imagen de logo debe tener una medida máxima de 200 x 90 pixeles");
    EXPECT_EQ(dialogs.Messages()[0].icon, MsgIcon::Warning);
    EXPECT_FALSE(fs::exists(Logo()));

    const std::string chosen = Picture(200, 90);
    dialogs.AnswerFile(chosen);
    w.Button1Click(nullptr);
    w.BitBtn1Click(nullptr);
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[1].text, "Se ha guardado el logo a utilizar");
    TBitmap saved, original;
    saved.LoadFromFile(Logo());
    original.LoadFromFile(chosen);
    EXPECT_EQ(saved.Width(), 200);
    EXPECT_EQ(saved.Height(), 90);
    // Compares decoded pixel rows rather than file bytes, so the test asks for the same picture,
    // not the same file layout.
    EXPECT_EQ(saved.RgbRows(), original.RgbRows());

    // Nothing chosen: nothing happens. A file that is no bitmap is refused with an error.
    w.Edit1->SetText("");
    // With an empty path the count stays at 2, which shows that no message is raised.
    w.BitBtn1Click(nullptr);
    EXPECT_EQ(dialogs.Messages().size(), 2u);
    WriteTextFile(home.File("foto.bmp"), "no soy un bmp");
    w.Edit1->SetText(home.File("foto.bmp"));
    // A file whose contents are not a bitmap ends in an Exception rather than a dialog message.
    EXPECT_THROW(w.BitBtn1Click(nullptr), Exception);
}

TEST_F(PersonalizeTest, NoControlIsDrawnOverItsGroupsCaption) {
    // Qt draws a group box's caption inside the box: a control placed at its top covers the caption
    // ("Seleccionar Archivo" over "Agregar Logo").
    TForm12& w = *Form12;
    w.Show();
    // Only these three group boxes are checked.
    for (TGroupBox* group : {w.GroupBox1, w.GroupBox3, w.GroupBox4}) {
        auto* box = static_cast<QGroupBox*>(group->Widget());
        SCOPED_TRACE(group->Caption());
        // The style option is filled the way QGroupBox paints itself, so subControlRect returns
        // the same caption rectangle the style actually draws.
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.textAlignment = box->alignment();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect caption =
            box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        // An empty caption rectangle would intersect nothing, and the check below would then pass
        // without testing anything.
        ASSERT_FALSE(caption.isEmpty());
        for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Hidden children are not drawn, so they cannot cover the caption.
            if (child->isHidden())
                continue;
            SCOPED_TRACE(child->metaObject()->className());
            EXPECT_FALSE(child->geometry().intersects(caption));
        }
    }
    // Label1, Edit1 and Label2 must also not overlap each other.
    const QRect label = w.Label1->Widget()->geometry();
    EXPECT_FALSE(label.intersects(w.Edit1->Widget()->geometry()));
    EXPECT_FALSE(w.Edit1->Widget()->geometry().intersects(w.Label2->Widget()->geometry()));
}

// "Agregar Personalización" shows its whole caption in the system's font, and the row keeps its
// order within the group.
TEST_F(PersonalizeTest, TheAddButtonShowsItsCaptionWhole) {
    TForm12& w = *Form12;
    w.Show();
    EXPECT_EQ(VclTesting::ShownText(w.Button2), "Agregar Personalización");
    // The width must be at least the preferred size so the caption is not cut short. The next
    // lines keep Label5, ComboBox1 and Button2 left to right, with the button ending inside
    // PageControl1. The first gap may be zero, while the combo box must end strictly before the
    // button.
    EXPECT_GE(w.Button2->Width(), VclTesting::PreferredSize(w.Button2).Width());
    EXPECT_LE(w.Label5->Left() + w.Label5->Width(), w.ComboBox1->Left());
    EXPECT_LT(w.ComboBox1->Left() + w.ComboBox1->Width(), w.Button2->Left());
    EXPECT_LE(w.Button2->Left() + w.Button2->Width(), w.PageControl1->Left() + w.PageControl1->Width());
}

// Limpiar always empties Edit1, but it reports a deletion only when a logo file was there to
// delete.
TEST_F(PersonalizeTest, LimpiarDeletesTheLogoAndSaysSoOnlyWhenThereIsOne) {
    TForm12& w = *Form12;
    // No logo exists yet, so BitBtn2Click clears the field and shows no message.
    w.Edit1->SetText("/x/y.bmp");
    w.BitBtn2Click(nullptr);
    EXPECT_EQ(w.Edit1->Text(), "");
    EXPECT_TRUE(dialogs.Messages().empty());
    WriteTextFile(Logo(), "x");
    // With a logo file present, Action3 removes it and confirms with a message.
    w.Action3->Execute();
    EXPECT_FALSE(fs::exists(Logo()));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Se ha eliminado el logo correctamente");
}

// Ticking CheckBox2 enables the spin edits and disables ColorBox1. The three spin values are then
// written as red, green and blue in the Colors.ini file under db/ with kClave.
TEST_F(PersonalizeTest, ColourGoesToColorsIniAndHidesTheWindow) {
    TForm12& w = *Form12;
    w.Show();
    w.CheckBox2->SetChecked(true);
    EXPECT_TRUE(w.SpinEdit1->Enabled());
    EXPECT_FALSE(w.ColorBox1->Enabled());
    w.SpinEdit1->SetValue(10);
    w.SpinEdit2->SetValue(20);
    w.SpinEdit3->SetValue(255);
    w.BitBtn3Click(nullptr);
    EXPECT_EQ(ReadTextFile(home.File(std::string("db/") + kClave + "Colors.ini")),
              "[Colors]\nred=10\ngreen=20\nblue=255\n");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora Configuración de color");
    EXPECT_EQ(dialogs.Messages()[0].text, "El color de su factura ha cambiado");
    // The window is only hidden, not freed: Form12 still points to it, so TearDown frees it.
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(Form12, &w);
}

TEST_F(PersonalizeTest, AddingAPersonalisationCopiesItsFilesAndListsItsIds) {
    TForm12& w = *Form12;
    const std::string source = home.MakeFolder("fuera/Norte");
    // The template mixes known element kinds with an "otro" element. Only the known kinds appear
    // in the list boxes below.
    WriteTextFile(
        source + "/Norte.xml",
        "<p><allPages><campoAdicional id=\"pedido\" x=\"1\" y=\"2\"/><otro id=\"no\"/>"
        "<image id=\"sello\" width=\"10\"/><etiqueta id=\"e1\"/></allPages>"
        "<lastPage><campoAdicional id=\"total\"/><leyenda id=\"l1\"/><firma id=\"f1\" campo=\"cargo\"/>"
        "</lastPage></p>");
    WriteTextFile(source + "/firma.bmp", "bmp");
    // A hidden file and a subfolder beside the template; the copy below holds only the two visible
    // top-level files.
    WriteTextFile(source + "/.oculto", "no");
    fs::create_directories(source + "/sub");
    WriteTextFile(source + "/sub/dentro.txt", "no");
    // An existing personalisation "alfa", a hidden ".cache" folder and a loose file. Only "alfa"
    // is listed beside the new one, so hidden folders and plain files are not offered as names.
    home.MakeFolder("Personalizaciones/alfa");
    home.MakeFolder("Personalizaciones/.cache");
    WriteTextFile(home.File("Personalizaciones/suelto.xml"), "x");

    dialogs.AnswerFile(source);
    w.Button2Click(nullptr);
    EXPECT_TRUE(dialogs.Messages().empty());
    const std::string target = home.File("Personalizaciones/Norte");
    std::vector<std::string> copied;
    for (const auto& e : fs::directory_iterator(target))
        copied.push_back(e.path().filename().string());
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"Norte.xml", "firma.bmp"}));
    EXPECT_EQ(Names(w.ComboBox1), (std::vector<std::string>{"alfa", "Norte"}));
    // After adding, no personalisation is selected.
    EXPECT_EQ(w.ComboBox1->ItemIndex(), -1);

    // Selecting "Norte" fills one list box per element kind. ListBox1 holds the campoAdicional ids
    // from allPages followed by lastPage. ListBox2 holds etiqueta, ListBox4 leyenda, ListBox3
    // firma and ListBox5 image.
    w.ComboBox1->SetItemIndex(1);
    w.ComboBox1Change(nullptr);
    EXPECT_EQ(Items(w.ListBox1), (std::vector<std::string>{"pedido", "total"}));
    EXPECT_EQ(Items(w.ListBox2), std::vector<std::string>{"e1"});
    EXPECT_EQ(Items(w.ListBox4), std::vector<std::string>{"l1"});
    EXPECT_EQ(Items(w.ListBox3), std::vector<std::string>{"f1"});
    EXPECT_EQ(Items(w.ListBox5), std::vector<std::string>{"sello"});

    // The same folder again: the existing personalisation stays and the user is told.
    WriteTextFile(source + "/Norte.xml", "<p/>");
    dialogs.AnswerFile(source);
    w.Button2Click(nullptr);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_NE(dialogs.Messages()[0].text.find("ya existe"), std::string::npos);
    // The copy made earlier is kept as it was; the new "<p/>" contents do not replace it.
    EXPECT_NE(ReadTextFile(target + "/Norte.xml"), "<p/>");
    // A folder that is not there.
    dialogs.AnswerFile(home.File("fuera/NoHay"));
    w.Button2Click(nullptr);
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_NE(dialogs.Messages()[1].text.find("no existe"), std::string::npos);
    // A missing source folder creates nothing in Personalizaciones.
    EXPECT_FALSE(fs::exists(home.File("Personalizaciones/NoHay")));
    // Cancelled: only the names are read again.
    dialogs.AnswerFile(std::nullopt);
    w.Button2Click(nullptr);
    EXPECT_EQ(Names(w.ComboBox1), (std::vector<std::string>{"alfa", "Norte"}));
}

TEST(PersonalizationReaders, AttributesByExactNameAndStrictIntegers) {
    struct Case {
        const char* element;
        std::string id;
        std::vector<int> integers; // x, y, then size/width/height or width/height/proportional
        std::vector<std::string> texts;
    };
    TXMLDocument document;
    // A single document with one element per reader. The campoAdicional element carries an
    // upper-case ID before its id, padded spaces around x, and the text attributes.
    document.LoadFromXML(
        "<r>"
        "<image id=\"i\" x=\"1\" y=\"2\" width=\"3\" height=\"4\" proportional=\"1\" extra=\"q\"/>"
        "<campoAdicional ID=\"mayus\" id=\"c\" x=\" 5 \" y=\"6\" size=\"7\" width=\"8\" "
        "color=\"1,2,3\" fuente=\"Times\" alineacion=\"R\" default=\"d\" tipoFuente=\"B\"/>"
        "<etiqueta ID=\"solo-mayus\"/>"
        "<firma id=\"f\" campo=\"cargo\" height=\"30\" width=\"150\"/>"
        "</r>");
    const TXMLNode root = document.DocumentElement();
    const TImagen image = TImagen().LoadFromNode(root.ChildNodes()[0]);
    EXPECT_EQ(image.Id(), "i");
    // Extra attributes such as "extra" are ignored.
    EXPECT_EQ((std::vector<int>{image.x, image.y, image.width, image.height, image.proportional}),
              (std::vector<int>{1, 2, 3, 4, 1}));
    const TCampoAdicional campo = TCampoAdicional().LoadFromNode(root.ChildNodes()[1]);
    EXPECT_EQ(campo.Id(), "c");
    // An x of " 5 " reads as 5, so spaces around the digits are accepted. The bad cases below show
    // that anything besides digits is not.
    EXPECT_EQ((std::vector<int>{campo.x, campo.y, campo.size, campo.width}), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ((std::vector<std::string>{campo.color, campo.fuente, campo.alineacion, campo.default_,
                                        campo.tipoFuente}),
              (std::vector<std::string>{"1,2,3", "Times", "R", "d", "B"}));
    // Attribute names match case-sensitively, so an element with only "ID" has an empty id.
    EXPECT_EQ(TEtiqueta().LoadFromNode(root.ChildNodes()[2]).Id(), ""); // "ID" is not "id"
    const TFirma firma = TFirma().LoadFromNode(root.ChildNodes()[3]);
    EXPECT_EQ((std::vector<std::string>{firma.Id(), firma.campo}), (std::vector<std::string>{"f", "cargo"}));
    EXPECT_EQ(firma.height, 30);
    EXPECT_EQ(firma.width, 150);

    // A fraction, an empty value, a unit suffix and a non-numeric proportional each throw
    // EConvertError.
    for (const char* bad : {"<leyenda x=\"1.5\"/>", "<leyenda y=\"\"/>", "<leyenda size=\"12px\"/>",
                            "<image proportional=\"si\"/>"}) {
        TXMLDocument d;
        d.LoadFromXML(bad);
        // The root element's name decides which reader parses each bad document.
        if (d.DocumentElement().NodeName() == "image")
            EXPECT_THROW(TImagen().LoadFromNode(d.DocumentElement()), EConvertError) << bad;
        else
            EXPECT_THROW(TLeyenda().LoadFromNode(d.DocumentElement()), EConvertError) << bad;
    }
}

// The file is read as it is parsed: only the first section of each name (found by its local
// name), only the sections' own children, values with their entities, and nothing read when the
// file turns out not to be well-formed or holds a bad integer.
TEST(PersonalizationReaders, FileSectionsAsTheTreeWouldGiveThem) {
    TempFolder tmp;
    const std::string file = tmp.File("p.xml");
    // lastPage comes first and carries a namespace prefix. A comment, a nested etiqueta inside
    // campoAdicional, a loose "texto" and a second allPages section are all present to show what
    // is skipped. "l&amp;1" is expected back as "l&1".
    WriteTextFile(file,
                  "<p xmlns:x=\"urn:x\"><!-- notas --><x:lastPage><leyenda id=\"l&amp;1\"/></x:lastPage>"
                  "<allPages><campoAdicional xmlns:y=\"urn:y\" id=\"a\"><etiqueta id=\"dentro\"/>"
                  "</campoAdicional>texto<firma id=\"f\"/></allPages>"
                  "<allPages><etiqueta id=\"segunda\"/></allPages></p>");
    const Personalizacion::TPersonalizacion read = Personalizacion::Lee(file);
    std::vector<std::string> all, last;
    for (const auto& e : read.allPages)
        all.push_back(Personalizacion::IdDe(e));
    for (const auto& e : read.lastPage)
        last.push_back(Personalizacion::IdDe(e));
    EXPECT_EQ(all, (std::vector<std::string>{"a", "f"}));
    EXPECT_EQ(last, std::vector<std::string>{"l&1"});

    // The allPages section is complete but the file is not closed, so the whole read fails with
    // EXMLDocError.
    WriteTextFile(file, "<p><allPages><etiqueta id=\"e\"/></allPages><lastPage>");
    EXPECT_THROW(Personalizacion::Lee(file), EXMLDocError);
    WriteTextFile(file, "<p><allPages><etiqueta id=\"e\"/><etiqueta x=\"uno\"/></allPages></p>");
    EXPECT_THROW(Personalizacion::Lee(file), EConvertError);
    // A DOCTYPE that declares an entity is rejected with EXMLDoctypeError before any id is read.
    WriteTextFile(file, "<!DOCTYPE p [<!ENTITY e \"x\">]><p><allPages><etiqueta id=\"&e;\"/></allPages></p>");
    EXPECT_THROW(Personalizacion::Lee(file), EXMLDoctypeError);
}

} // namespace
