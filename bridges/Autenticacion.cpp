/*
 * Builds the credentials dialog's controls in code and keeps its read-only memo in step with the
 * connection string made from the data source name, the user box and the database box. Every box
 * change and every showing of the form rewrite the memo through ConnectionSoFar. Closing copies
 * that string and the password box into QNT_BRIDGE's SQL Server settings. The destructor clears
 * the global AutenticacionF only when it points at the dialog being destroyed.
 */
#include "Autenticacion.h"

#include "BridgeConnection.h"
#include "QNT_BRIDGE.h"

TAutenticacionF* AutenticacionF = nullptr;

TAutenticacionF::TAutenticacionF(TComponent* Owner) : TForm(Owner) {
    SetName("AutenticacionF");
    SetCaption("Autenticación");
    SetBorderStyle(TFormBorderStyle::bsToolWindow);
    SetPosition(TPosition::poMainFormCenter);
    SetClientWidth(400);
    SetClientHeight(252);

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetCaption("Bridge SQL Server");
    GroupBox1->SetBounds(8, 8, 384, 236);
    // Lays out one label and box pair at the given top. Every box, the password box included, gets
    // JvEditChange, so typing the password also rewrites the memo even though the string does not
    // use it.
    const auto box = [this](TLabel*& label, TEdit*& edit, const char* caption, int top) {
        label = new TLabel(GroupBox1);
        label->SetCaption(caption);
        label->SetBounds(12, top + 4, 180, 15);
        edit = new TEdit(GroupBox1);
        edit->SetBounds(200, top, 172, 22);
        edit->OnChange = Handler(this, &TAutenticacionF::JvEditChange);
    };
    box(Label1, JvEdit1, "Nombre de Usuario", 24);
    box(Label2, JvEdit2, "Contraseña", 54);
    box(Label3, JvEdit3, "Nombre de la Base de Datos", 84);
    JvEdit2->SetPasswordChar('*');
    Label4 = new TLabel(GroupBox1);
    Label4->SetCaption("Provider");
    Label4->SetBounds(12, 116, 150, 15);
    Memo1 = new TMemo(GroupBox1);
    Memo1->SetBounds(12, 134, 360, 90);
    Memo1->SetReadOnly(true);
    Memo1->SetWordWrap(true);

    OnShow = Handler(this, &TAutenticacionF::FormShow);
    OnClose = Handler(this, &TAutenticacionF::FormClose);
    // Called last, so that OnCreate-time code finds every control and handler already in place.
    DoCreate();
}

TAutenticacionF::~TAutenticacionF() {
    if (AutenticacionF == this)
        AutenticacionF = nullptr;
}

std::string TAutenticacionF::ConnectionSoFar() const {
    // The password box is not part of this string; FormClose stores it separately.
    return SqlServerConnectionString(DataSourceName, JvEdit1->Text(), JvEdit3->Text());
}

void TAutenticacionF::JvEditChange(TObject*) {
    Memo1->SetText(ConnectionSoFar());
}

// The data source may have changed since the boxes were last typed in.
void TAutenticacionF::FormShow(TObject*) {
    Memo1->SetText(ConnectionSoFar());
}

void TAutenticacionF::FormClose(TObject*, TCloseAction&) {
    QNT_BRIDGE::SqlServerConnectionString = ConnectionSoFar();
    // Whatever the boxes hold when the window closes is stored, whether it is empty or unchanged.
    QNT_BRIDGE::SqlServerPassword = JvEdit2->Text();
}
