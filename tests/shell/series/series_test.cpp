// Series and folio ranges: the save rules of the editor, the ctr_folios seed, the list window and
// its access-key gate.

#include "CompanyFixture.h"

#include "EDatabaseError.h"
#include "ScreenShot.h"
#include "SeriesFolios.h"
#include "TTable.h"
#include "Unit10.h"
#include "Unit20.h"
#include "VclTesting.h"

#include <gtest/gtest.h>

namespace {

// The last message the tests expect when a series code already held by one branch is saved under
// another branch.
const char* const kOtraSucursal =
    "No se pueden agregar los folios porque,¡La serie que intenta agregar le pertenece a otra sucursal! ";
// The last message expected when the new starting folio does not exceed the stored final folio:
// 50-150 and 100-150 are both refused against a stored range of 1-100.
const char* const kRangoRechazado =
    "No se puede modificar los datos porque,¡El folio inicial que coloco es menor o igual al Folio final! ";
// The message the editor window shows when the initial folio is above the final one, as with 10
// and 1 in the new-series test.
const char* const kInvertido =
    "No se pueden agregar los folios porque,¡El folio inicial es mayor o igual al folio final!";

// Each test starts with two branches, MATRIZ with tipo "1" and NORTE with tipo "2", so series have
// an owner and a second branch to collide with.
class SeriesTest : public CompanyFixture {
protected:
    void SetUp() override {
        CompanyFixture::SetUp();
        // Table names carry the company key as a prefix, as dbseries and ctr_folios do below.
        TTable t(session, std::string(kClave) + "dbsucursales");
        t.Open();
        for (const char* nombre : {"MATRIZ", "NORTE"}) {
            t.Append();
            t.FieldByName("sucname").SetAsString(nombre);
            t.FieldByName("sucalias").SetAsString(nombre);
            t.FieldByName("tipo").SetAsString(std::string(nombre) == "MATRIZ" ? "1" : "2");
            // Every other named field of the branch row gets "X"; no test here reads them.
            for (const char* f : {"muni", "edo", "pais", "cadu", "seriecer", "sello", "certi", "pass"})
                t.FieldByName(f).SetAsString("X");
            t.Post();
        }
    }

    // A new rules object is built for each call, bound to the fixture's session and company key.
    TSeriesFolios Reglas() { return TSeriesFolios(session, kClave); }

    // Whether a branch was chosen is passed as !suc.empty(), so an empty name reaches the
    // SinSucursal refusal. The kind defaults to "Ingreso", and the computed quantity is thrown
    // away.
    ResultadoSerie Guarda(const std::string& suc, const std::string& serie, const std::string& fini,
                          const std::string& fdin, const std::string& tipo = "Ingreso") {
        int cantidad = 0;
        return Reglas().Guarda(suc, !suc.empty(), serie, fini, fdin, tipo, cantidad);
    }

    std::vector<TSerieFila> Series() { return Reglas().Lista(); }

    // The folio the next document of the series takes: the highest one recorded, plus one.
    int SiguienteFolio(const std::string& serie) {
        // Takes the highest folio among the series' control rows, plus one. A save from folio 1
        // leaves a control row that makes this 1, and a save from 101 makes it 101.
        TQuery q(session);
        q.SQL.Add(std::string("select max(folio) from \"") + kClave + "ctr_folios\" where serie = :s");
        q.ParamByName("s").SetAsString(serie);
        q.Open();
        return q.Fields[0].AsInteger() + 1;
    }

    // Counts control rows of every series, so a save that writes one must raise it by exactly one.
    int Controles() { return Cuenta(std::string("select count(*) from \"") + kClave + "ctr_folios\""); }
};

// The code " a " is trimmed and upper-cased to "A". The quantity is 100 - 1 + 1 = 100, "Egreso" is
// stored as kind 2, and one control row puts the next folio at 1.
TEST_F(SeriesTest, NewSeriesIsStoredUpperCasedAndSeedsTheFolioSequence) {
    int cantidad = 0;
    EXPECT_EQ(Reglas().Guarda("MATRIZ", true, " a ", "1", "100", "Egreso", cantidad),
              ResultadoSerie::Agregada);
    EXPECT_EQ(cantidad, 100);
    // A plain add shows no message at all.
    EXPECT_TRUE(Textos().empty());
    const auto filas = Series();
    ASSERT_EQ(filas.size(), 1u);
    const TSerieFila& f = filas[0];
    EXPECT_EQ(f.sucname, "MATRIZ");
    EXPECT_EQ(f.serie, "A");
    EXPECT_EQ(f.fini, 1);
    EXPECT_EQ(f.fdin, 100);
    EXPECT_EQ(f.cant, 100);
    EXPECT_EQ(f.folio, 1);
    EXPECT_EQ(f.exped, 0);
    EXPECT_EQ(f.tipo, 2);
    EXPECT_EQ(Controles(), 1);
    EXPECT_EQ(SiguienteFolio("A"), 1);
}

TEST_F(SeriesTest, ExistingSeriesRules) {
    ASSERT_EQ(Guarda("MATRIZ", "A", "1", "100", "Egreso"), ResultadoSerie::Agregada);
    {
        // Documents issued meanwhile.
        TTable s(session, std::string(kClave) + "dbseries");
        s.Open();
        s.Edit();
        s.FieldByName("exped").SetAsInteger(7);
        s.Post();
    }

    struct Caso {
        const char* nombre;
        const char* sucursal;
        const char* fini;
        const char* fdin;
        std::vector<ModalResult> respuestas;
        ResultadoSerie esperado;
        const char* mensaje; // the last message, "" for none besides the question
    };
    // The first case passes no answers: the branch owner is checked before the question "modify?"
    // is asked. The last case shows that the new start must be above the stored end, not merely
    // equal to it.
    const Caso casos[] = {
        {"another branch", "NORTE", "101", "200", {}, ResultadoSerie::OtraSucursal, kOtraSucursal},
        {"answered No", "MATRIZ", "101", "200", {ModalResult::No}, ResultadoSerie::SinCambios, ""},
        {"overlapping range",
         "MATRIZ",
         "50",
         "150",
         {ModalResult::Yes},
         ResultadoSerie::RangoRechazado,
         kRangoRechazado},
        {"range starting at the stored end",
         "MATRIZ",
         "100",
         "150",
         {ModalResult::Yes},
         ResultadoSerie::RangoRechazado,
         kRangoRechazado},
    };
    // Calls are cleared for each case so Textos().back() refers to this save only. AllAnswered
    // shows that each queued answer was taken.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        dialogs.ClearCalls();
        for (ModalResult r : c.respuestas)
            dialogs.AnswerMessage(r);
        EXPECT_EQ(Guarda(c.sucursal, "A", c.fini, c.fdin, "Ingreso"), c.esperado);
        // An empty expected message skips the check, as in the No case where the only text is the
        // question itself.
        if (*c.mensaje) {
            EXPECT_EQ(Textos().back(), c.mensaje);
        }
        EXPECT_TRUE(dialogs.AllAnswered());
        // Every refusal must leave the stored range 1-100 and the single control row.
        const auto f = Series().at(0);
        EXPECT_EQ(f.fini, 1);
        EXPECT_EQ(f.fdin, 100);
        EXPECT_EQ(Controles(), 1);
    }

    // "a" matches the stored "A" once upper-cased. Yes lets 101-200 replace the range, and the
    // quantity is 200 - 101 + 1 = 100.
    dialogs.AnswerMessage(ModalResult::Yes);
    EXPECT_EQ(Guarda("MATRIZ", "a", "101", "200", "Egreso"), ResultadoSerie::Modificada);
    const auto f = Series().at(0);
    EXPECT_EQ(f.fini, 101);
    EXPECT_EQ(f.fdin, 200);
    EXPECT_EQ(f.cant, 100);
    // folio follows the new start, exped keeps the 7 set above, and a second control row moves the
    // next folio to 101.
    EXPECT_EQ(f.folio, 101);
    EXPECT_EQ(f.exped, 7);
    EXPECT_EQ(f.tipo, 2);
    EXPECT_EQ(Controles(), 2);
    EXPECT_EQ(SiguienteFolio("A"), 101);
}

// Each refusal shows exactly one message and writes no row. 2147483648 is one past the 32-bit
// limit. A range of 0 to 2147483647 gives a quantity of 2147483647 - 0 + 1 = 2147483648, which
// also overflows. Codes may hold only letters and digits, up to 10 of them.
TEST_F(SeriesTest, RefusedInputWritesNothing) {
    struct Caso {
        const char* nombre;
        const char* sucursal;
        const char* serie;
        const char* fini;
        const char* fdin;
        ResultadoSerie esperado;
    };
    const Caso casos[] = {
        {"no branch", "", "A", "1", "10", ResultadoSerie::SinSucursal},
        {"inverted range", "MATRIZ", "A", "10", "9", ResultadoSerie::RangoInvertido},
        {"folio beyond 32 bits", "MATRIZ", "A", "1", "2147483648", ResultadoSerie::FolioInvalido},
        {"fourteen-digit folio", "MATRIZ", "A", "1", "99999999999999", ResultadoSerie::FolioInvalido},
        {"quantity beyond 32 bits", "MATRIZ", "A", "0", "2147483647", ResultadoSerie::FolioInvalido},
        {"path characters in the code", "MATRIZ", "../X", "1", "10", ResultadoSerie::SerieInvalida},
        {"quote in the code", "MATRIZ", "A\"B", "1", "10", ResultadoSerie::SerieInvalida},
        {"blank inside the code", "MATRIZ", "A B", "1", "10", ResultadoSerie::SerieInvalida},
        {"code of 11 characters", "MATRIZ", "ABCDEFGHIJK", "1", "10", ResultadoSerie::SerieInvalida},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        dialogs.ClearCalls();
        EXPECT_EQ(Guarda(c.sucursal, c.serie, c.fini, c.fdin), c.esperado);
        // After ClearCalls, one text means the refusal showed a single message and nothing else.
        EXPECT_EQ(Textos().size(), 1u);
    }
    // Only the last case's message is compared; it is the text of the code rule.
    EXPECT_EQ(Textos().back(), "La serie solo puede contener letras y números, hasta 10 caracteres");
    EXPECT_TRUE(Series().empty());
    EXPECT_EQ(Controles(), 0);
}

// Once ctr_folios is dropped, writing the control row throws, both for the new code B and for a
// change to A. No transaction may stay open, and dbseries must keep only A with 1-100, so the
// series row never outlives a failed control row.
TEST_F(SeriesTest, FailedFolioSeedLeavesTheSeriesAsItWas) {
    ASSERT_EQ(Guarda("MATRIZ", "A", "1", "100"), ResultadoSerie::Agregada);
    // Without ctr_folios the seed row of a save cannot be written.
    TTable(session, std::string(kClave) + "ctr_folios").DeleteTable();

    EXPECT_THROW(Guarda("MATRIZ", "B", "1", "10"), EDatabaseError);
    // Yes answers the "modify?" question for A, so the save goes on to the control-row write that
    // fails.
    dialogs.AnswerMessage(ModalResult::Yes);
    EXPECT_THROW(Guarda("MATRIZ", "A", "101", "200"), EDatabaseError);

    EXPECT_FALSE(session.InTransaction());
    const auto filas = Series();
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0].serie, "A");
    EXPECT_EQ(filas[0].fini, 1);
    EXPECT_EQ(filas[0].fdin, 100);
}

// 5-5 holds one folio. An empty code is accepted, and "Ñ1" counts as a letter and a digit. "
// 00000000000001 " is trimmed to 1, so 2147483647 - 1 + 1 still fits, and the limit is on the
// value, not the digit count. An empty start counts as 0, so 3 - 0 + 1 = 4.
TEST_F(SeriesTest, AcceptedEdgesOfTheRange) {
    struct Caso {
        const char* serie;
        const char* fini;
        const char* fdin;
        int cantidad;
    };
    const Caso casos[] = {
        {"UNO", "5", "5", 1},
        {"", "1", "10", 10},
        {"Ñ1", " 00000000000001 ", "2147483647", 2147483647},
        {"CERO", "", "3", 4},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.serie);
        int cantidad = 0;
        EXPECT_EQ(Reglas().Guarda("MATRIZ", true, c.serie, c.fini, c.fdin, "Traslado", cantidad),
                  ResultadoSerie::Agregada);
        EXPECT_EQ(cantidad, c.cantidad);
    }
    EXPECT_EQ(Series().size(), 4u);
    // The empty code is a code of its own: saving it again finds it.
    dialogs.AnswerMessage(ModalResult::No);
    EXPECT_EQ(Guarda("MATRIZ", "", "11", "20"), ResultadoSerie::SinCambios);
}

// The control row with folio 30 stands for folios 1 to 30 being used. NORTE cannot delete MATRIZ's
// series, while "matriz" can, so the branch comparison ignores case.
TEST_F(SeriesTest, DeletedSeriesKeepsItsUsedFolios) {
    ASSERT_EQ(Guarda("MATRIZ", "A", "1", "100"), ResultadoSerie::Agregada);
    {
        // Folios 1 to 30 were issued.
        TTable c(session, std::string(kClave) + "ctr_folios");
        c.Open();
        c.Append();
        c.FieldByName("serie").SetAsString("A");
        c.FieldByName("folio").SetAsInteger(30);
        c.Post();
    }
    EXPECT_FALSE(Reglas().Elimina("NORTE", "A"));
    EXPECT_TRUE(Reglas().Elimina("matriz", "A"));
    EXPECT_TRUE(Series().empty());
    // Deleting the series keeps both control rows.
    EXPECT_EQ(Controles(), 2);

    // A new range from 10 cannot reuse folios: the next one is 31, one past the recorded 30. After
    // another delete, a start of 60 gives 60, which is above 30.
    ASSERT_EQ(Guarda("MATRIZ", "A", "10", "50"), ResultadoSerie::Agregada);
    EXPECT_EQ(SiguienteFolio("A"), 31);
    ASSERT_TRUE(Reglas().Elimina("MATRIZ", "A"));
    ASSERT_EQ(Guarda("MATRIZ", "A", "60", "90"), ResultadoSerie::Agregada);
    EXPECT_EQ(SiguienteFolio("A"), 60);
}

// The editor, if still open, is freed before the list window, and both before the fixture's own
// teardown.
class SeriesWindowTest : public SeriesTest {
protected:
    void TearDown() override {
        if (Form20)
            Form20->Free();
        if (Form10)
            Form10->Free();
        SeriesTest::TearDown();
    }
};

// An empty list shows only the heading row of 13 columns. Data sits in columns 4 to 11, from
// branch name to kind. Action2 reloads it after a save made behind the window's back.
TEST_F(SeriesWindowTest, GridShowsOneRowPerSeries) {
    ShowForm10();
    ASSERT_NE(Form10, nullptr);
    TStringGrid* g = Form10->StringGrid1;
    EXPECT_EQ(g->RowCount(), 1);
    EXPECT_EQ(g->ColCount(), 13);
    EXPECT_EQ(g->Cells(4, 0), "Nombre");
    EXPECT_EQ(g->Cells(11, 0), "Tipo");

    ASSERT_EQ(Guarda("NORTE", "B", "1", "50", "Traslado"), ResultadoSerie::Agregada);
    Form10->Action2->Execute();
    ASSERT_EQ(g->RowCount(), 2);
    // Branch, code, first and last folio, quantity, next folio, issued count and kind shown as
    // text.
    const std::vector<std::string> fila = {"NORTE", "B", "1", "50", "50", "1", "0", "Traslado"};
    for (int c = 4; c < 12; ++c)
        EXPECT_EQ(g->Cells(c, 1), fila[size_t(c - 4)]) << "column " << c;
}

TEST_F(SeriesWindowTest, EditingARowKeepsItsKindAndRefreshesTheList) {
    ASSERT_EQ(Guarda("NORTE", "B", "1", "50", "Traslado"), ResultadoSerie::Agregada);
    ShowForm10();
    // Answers are taken in order: confirm the edit, drive the modal editor, then confirm changing
    // the existing series.
    dialogs.AnswerMessage(ModalResult::Yes); // "¿Desea editar la serie?"
    dialogs.AnswerModal([](TForm& f) {
        auto& editor = dynamic_cast<TForm20&>(f);
        EXPECT_EQ(editor.ComboBox1->Text(), "NORTE");
        EXPECT_EQ(editor.ValueListEditor1->Values("Tipo"), "Traslado");
        EXPECT_TRUE(editor.ValueListEditor1->ItemProps("Serie").ReadOnly);
        editor.ValueListEditor1->SetValues("Folio Inicial", "51");
        editor.ValueListEditor1->SetValues("Folio Final", "80");
        editor.Action1->Execute();
        return ModalResult::Ok;
    });
    dialogs.AnswerMessage(ModalResult::Yes); // "La serie ya existe, ¿Desea modificar los datos?"
    // Row command on column 1, the edit column, of the first data row.
    Form10->ComandoFila(1, 1);
    EXPECT_TRUE(dialogs.AllAnswered());
    const auto f = Series().at(0);
    EXPECT_EQ(f.fini, 51);
    // Kind 3 is "Traslado" kept from the row, and grid column 6 shows the new start after the list
    // refreshes.
    EXPECT_EQ(f.tipo, 3);
    EXPECT_EQ(Form10->StringGrid1->Cells(6, 1), "51");
}

// The editor starts on MATRIZ, "Ingreso" and quantity 0. The refused 10-to-1 save keeps it open
// and shows 1 - 10 + 1 = -8 as the quantity. The accepted 10-19 save shows no message and stores
// "C" with 19 - 10 + 1 = 10 folios.
TEST_F(SeriesWindowTest, NewSeriesEditorStartsOnTheMainOffice) {
    ShowForm10();
    dialogs.AnswerModal([](TForm& f) {
        auto& editor = dynamic_cast<TForm20&>(f);
        EXPECT_EQ(editor.ComboBox1->Text(), "MATRIZ");
        EXPECT_EQ(editor.ValueListEditor1->Values("Tipo"), "Ingreso");
        EXPECT_EQ(editor.ValueListEditor1->Values("Cantidad"), "0");
        editor.ValueListEditor1->SetValues("Serie", "c");
        editor.ValueListEditor1->SetValues("Folio Inicial", "10");
        editor.ValueListEditor1->SetValues("Folio Final", "1");
        editor.Action1->Execute(); // refused: stays open
        EXPECT_EQ(editor.ValueListEditor1->Values("Cantidad"), "-8");
        editor.ValueListEditor1->SetValues("Folio Final", "19");
        editor.Action1->Execute();
        return ModalResult::Ok;
    });
    Form10->Action1->Execute();
    EXPECT_EQ(Textos(), std::vector<std::string>{kInvertido});
    ASSERT_EQ(Series().size(), 1u);
    EXPECT_EQ(Series()[0].serie, "C");
    EXPECT_EQ(Series()[0].cant, 10);
    EXPECT_EQ(Form10->StringGrid1->RowCount(), 2);
}

TEST_F(SeriesWindowTest, HoverHintOverTheIconColumns) {
    ASSERT_EQ(Guarda("NORTE", "B", "1", "50"), ResultadoSerie::Agregada);
    ShowForm10();
    TStringGrid* g = Form10->StringGrid1;
    // Column 1 is widened to 25 so a point three pixels into the cell lands inside it.
    g->SetColWidths(1, 25);
    struct Caso {
        int col;
        int row;
        bool visible;
        const char* texto;
    };
    // Only the edit and delete columns of a data row show a hint. Data column 5 and the heading
    // row hide it. The hint sits 10 pixels right of and below the pointer, measured from the
    // grid's origin.
    for (const Caso& c : {Caso{1, 1, true, "Editar Serie"}, Caso{2, 1, true, "Eliminar Serie"},
                          Caso{5, 1, false, ""}, Caso{1, 0, false, ""}}) {
        // Column and row folded into one number to label the failing case.
        SCOPED_TRACE(c.col * 10 + c.row);
        const TRect r = g->CellRect(c.col, c.row);
        const int x = r.Left + 3;
        const int y = r.Top + 3;
        Form10->StringGrid1MouseMove(g, {}, x, y);
        EXPECT_EQ(Form10->StaticText1->Visible(), c.visible);
        if (c.visible) {
            EXPECT_EQ(Form10->StaticText1->Caption(), c.texto);
            EXPECT_EQ(Form10->StaticText1->Left(), g->Left() + x + 10);
            EXPECT_EQ(Form10->StaticText1->Top(), g->Top() + y + 10);
        }
    }
}

// The edit column is two pixels wide until the user widens it: its border in the heading row takes
// the mouse as a desktop grid's does, and the widened column then shows its hint and takes the
// click that edits the series.
TEST_F(SeriesWindowTest, TheEditColumnWidenedByItsBorderTakesTheClick) {
    ASSERT_EQ(Guarda("NORTE", "B", "1", "50"), ResultadoSerie::Agregada);
    ShowForm10();
    ASSERT_TRUE(VclTesting::Activate(Form10));
    TStringGrid* g = Form10->StringGrid1;
    // The edit column starts 2 pixels wide. borde is its right edge, halfway down the heading
    // cell.
    ASSERT_EQ(g->ColWidths(1), 2);
    const TRect titulo = g->CellRect(1, 0);
    const TPoint borde{titulo.Right, titulo.Top + titulo.Height() / 2};
    ASSERT_TRUE(VclTesting::HoverInWindow(g, borde));
    EXPECT_EQ(VclTesting::ShownCursor(g, borde), TCursor::crHSplit);

    // A 40-pixel drag widens it to 2 + 40 = 42. Columns 0 and 2 keep 27 and 25, and the drag opens
    // no dialog.
    ASSERT_TRUE(VclTesting::DragInWindow(g, borde, {borde.X + 40, borde.Y}));
    EXPECT_EQ(g->ColWidths(1), 42);
    EXPECT_EQ(g->ColWidths(0), 27);
    EXPECT_EQ(g->ColWidths(2), 25);
    EXPECT_TRUE(dialogs.Calls().empty());

    // 20 pixels right of where the column ended: inside it now, on the delete column before.
    const TRect fila = g->CellRect(4, 1);
    // Halfway down the first data row, so the hover and click fall on a series row.
    const TPoint dentro{borde.X + 20, fila.Top + fila.Height() / 2};
    ASSERT_TRUE(VclTesting::HoverInWindow(g, dentro));
    EXPECT_EQ(VclTesting::ShownCursor(g, dentro), TCursor::crDefault);
    EXPECT_TRUE(Form10->StaticText1->Visible());
    EXPECT_EQ(Form10->StaticText1->Caption(), "Editar Serie");
    EXPECT_EQ(Form10->StaticText1->Left(), g->Left() + dentro.X + 10);
    EXPECT_EQ(Form10->StaticText1->Top(), g->Top() + dentro.Y + 10);
    Foto("series-columna-editar-ensanchada");

    // No to "edit the series?" ends the command after the question, leaving the one series
    // untouched.
    dialogs.AnswerMessage(ModalResult::No);
    ASSERT_TRUE(VclTesting::ClickInWindow(g, dentro));
    EXPECT_EQ(Textos(), std::vector<std::string>{"¿Desea editar la serie?"});
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_EQ(Series().size(), 1u);
}

// User "ana" has every permission false. Without a started session, the delete command on column 2
// asks for the access key in an input dialog, and cancelling leaves the series.
TEST_F(SeriesWindowTest, GridCommandsPassTheAccessKeyGate) {
    ASSERT_EQ(Guarda("NORTE", "B", "1", "50"), ResultadoSerie::Agregada);
    {
        TTable u(session, "dbpass");
        u.Open();
        u.Append();
        u.FieldByName("usuario").SetAsString("ana");
        u.FieldByName("pass").SetAsString(TUserSession::HashClave("x"));
        u.FieldByName("tipo").SetAsInteger(1);
        for (int i = 0; i < NumPermisos; ++i)
            u.FieldByName(NombrePermiso(PermisoEn(i))).SetAsBoolean(false);
        u.Post();
    }
    ShowForm10();
    dialogs.AnswerInput(std::nullopt);
    Form10->ComandoFila(2, 1);
    ASSERT_EQ(dialogs.Calls().front().kind, DialogCall::Kind::Input);
    EXPECT_EQ(dialogs.Calls().front().caption, "Seguridad Quenthora");
    EXPECT_EQ(Series().size(), 1u);

    // With a started session and the permission to add folios, the delete goes straight to its
    // confirmation. Yes removes the series and the list goes back to the heading row.
    Data->sesionIniciada = true;
    Data->permisos.foliosagregar = true;
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::Yes);
    Form10->ComandoFila(2, 1);
    EXPECT_TRUE(Series().empty());
    EXPECT_EQ(Form10->StringGrid1->RowCount(), 1);
}

} // namespace
