/*
 * Edits one series: the branch comes from a combo box and the code, folios and type from a value
 * list. Guardar passes their texts to TSeriesFolios::Guarda, which does every check and write.
 * Opened empty, the editor adds a series; LoadSeriesRow fills it from a grid row and locks the
 * code, so the save changes that series. After a save that is not refused for its input, the list
 * window is refilled and the editor closes, freeing itself and clearing the global Form20.
 */
#include "Unit20.h"

#include "Exceptions.h"
#include "Format.h"
#include "KeyFilter.h"
#include "SeriesFolios.h"
#include "Unit10.h"
#include "Unit9.h"

TForm20* Form20 = nullptr;

namespace {

TSeriesFolios Reglas() {
    if (!Data)
        throw Exception("No hay una empresa abierta.");
    return TSeriesFolios(*Data->QNTDB, Data->claveEmpresa);
}

} // namespace

TForm20::TForm20(TComponent* Owner) : TForm(Owner) {
    SetName("Form20");
    SetCaption("Mis Series y Folios");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(320);
    SetClientHeight(220);

    ActionList1 = new TActionList(this);
    Action1 = new TAction(ActionList1);
    Action1->SetCaption("&Guardar");
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetAlign(TAlign::alTop);
    ToolBar1->SetShowCaptions(true);
    ToolBar1->AddAction(Action1);

    Label1 = new TLabel(this);
    Label1->SetCaption("Sucursal");
    Label1->SetBounds(10, 48, 70, 16);
    ComboBox1 = new TComboBox(this);
    ComboBox1->SetBounds(90, 44, 220, 22);
    ValueListEditor1 = new TValueListEditor(this);
    ValueListEditor1->SetBounds(10, 74, 300, 136);

    // The code becomes part of file names: only letters, Ñ and digits are typed.
    AttachKeyFilter(ValueListEditor1,
                    KeyRule::Upper(KeyChars::Letters + KeyChars::Digits + KeyChars::Backspace));

    Action1->OnExecute = Handler(this, &TForm20::Action1Execute);
    OnCreate = Handler(this, &TForm20::FormCreate);
    OnClose = Handler(this, &TForm20::FormClose);
    DoCreate();
}

TForm20::~TForm20() {
    if (Form20 == this)
        Form20 = nullptr;
}

void TForm20::FormCreate(TObject*) {
    ComboBox1->Items().Clear();
    const std::vector<std::string> sucursales = Reglas().Sucursales();
    for (const std::string& s : sucursales)
        ComboBox1->Items().Add(s);
    int elegida = -1;
    // The branch named MATRIZ is chosen first, otherwise the first branch. With no branches the
    // index stays -1 and nothing is chosen.
    for (size_t i = 0; i < sucursales.size(); ++i)
        if (sucursales[i] == "MATRIZ") {
            elegida = int(i);
            break;
        }
    if (elegida < 0 && !sucursales.empty())
        elegida = 0;
    ComboBox1->SetItemIndex(elegida);

    ValueListEditor1->SetTitleCaptions("Campos", "Valor");
    ValueListEditor1->SetValues("Serie", "");
    ValueListEditor1->SetValues("Folio Inicial", "0");
    ValueListEditor1->SetValues("Folio Final", "0");
    ValueListEditor1->SetValues("Cantidad", "0");
    ValueListEditor1->SetValues("Tipo", "Ingreso");
    // Fourteen-digit masks keep the folios to digits. Values past 2147483647 still reach LeeFolio,
    // which refuses them.
    ValueListEditor1->ItemProps("Folio Inicial").EditMask = "00000000000000";
    ValueListEditor1->ItemProps("Folio Final").EditMask = "00000000000000";
    // Cantidad is only an output, written by Action1Execute from the save's count.
    ValueListEditor1->ItemProps("Cantidad").ReadOnly = true;
    TItemProp& tipo = ValueListEditor1->ItemProps("Tipo");
    tipo.PickList = {"Ingreso", "Egreso", "Traslado"};
    tipo.ReadOnly = true;
}

void TForm20::FormClose(TObject*, TCloseAction& Action) {
    // Freed on close with the global cleared, so the next use creates and fills a new editor.
    Action = TCloseAction::caFree;
    Form20 = nullptr;
}

bool TForm20::HaySucursal() const {
    const std::string texto = ComboBox1->Text();
    // True only when the combo text equals one of the branch items exactly; a typed name not in
    // the list counts as no branch.
    for (int i = 0; i < ComboBox1->Items().Count(); ++i)
        if (ComboBox1->Items()[i] == texto)
            return true;
    return false;
}

void TForm20::LoadSeriesRow(const std::string& sucname, const std::string& serie, const std::string& fini,
                            const std::string& fdin, const std::string& cant, const std::string&,
                            const std::string&, const std::string& tipo) {
    // When no item matches, the earlier selection is kept.
    for (int i = 0; i < ComboBox1->Items().Count(); ++i)
        if (ComboBox1->Items()[i] == sucname) {
            ComboBox1->SetItemIndex(i);
            break;
        }
    ValueListEditor1->SetValues("Serie", serie);
    ValueListEditor1->SetValues("Folio Inicial", fini);
    ValueListEditor1->SetValues("Folio Final", fdin);
    ValueListEditor1->SetValues("Cantidad", cant);
    ValueListEditor1->SetValues("Tipo", tipo);
    // The code is locked so the save finds this series again and takes the modify path. The type's
    // pick list is cleared and locked, so the loaded type stays.
    ValueListEditor1->ItemProps("Serie").ReadOnly = true;
    TItemProp& props = ValueListEditor1->ItemProps("Tipo");
    props.PickList.clear();
    props.ReadOnly = true;
}

void TForm20::Action1Execute(TObject*) {
    const bool hay = HaySucursal();
    int cantidad = 0;
    const ResultadoSerie r =
        Reglas().Guarda(hay ? ComboBox1->Text() : std::string(), hay, ValueListEditor1->Values("Serie"),
                        ValueListEditor1->Values("Folio Inicial"), ValueListEditor1->Values("Folio Final"),
                        ValueListEditor1->Values("Tipo"), cantidad);
    // For these results Guarda has already set cantidad, so the count is shown even for a reversed
    // range: fini 10 and fdin 5 show -4.
    if (r != ResultadoSerie::SinSucursal && r != ResultadoSerie::FolioInvalido)
        ValueListEditor1->SetValues("Cantidad", IntToStr(cantidad));
    // Refusals of what was typed leave the editor open for a correction.
    if (r == ResultadoSerie::SinSucursal || r == ResultadoSerie::FolioInvalido ||
        r == ResultadoSerie::RangoInvertido || r == ResultadoSerie::SerieInvalida)
        return;
    // Every other result, including a refusal by branch or by range and the user's No, refreshes
    // the list and closes the editor.
    if (Form10)
        Form10->RefreshSeriesList();
    Close();
}
