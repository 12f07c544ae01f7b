#pragma once
// The credentials dialog "Autenticación" of the bridge settings wizard: the user, password and
// database of a "SQL SERVER 7 - 2008" data source. It has no buttons: its close button ends it, and
// whatever its boxes hold then is used (they keep their text for the next time). The "Provider" box
// shows the connection string so far, never with the password.

#include "Forms.h"
#include "StdCtrls.h"

#include <string>

class TAutenticacionF : public TForm {
public:
    explicit TAutenticacionF(TComponent* Owner);
    ~TAutenticacionF() override;

    TGroupBox* GroupBox1; // "Bridge SQL Server"
    TLabel* Label1;       // "Nombre de Usuario"
    TEdit* JvEdit1;
    TLabel* Label2; // "Contraseña"
    TEdit* JvEdit2;
    TLabel* Label3; // "Nombre de la Base de Datos"
    TEdit* JvEdit3;
    TLabel* Label4; // "Provider"
    TMemo* Memo1;

    // Handed over by the wizard before the dialog shows.
    std::string DataSourceName;

    // Any change of the user, password or database box rewrites the "Provider" box.
    void JvEditChange(TObject* Sender);
    void FormShow(TObject* Sender);
    // Sets QNT_BRIDGE's SQL Server connection and password from the boxes.
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    std::string ConnectionSoFar() const;
};

extern TAutenticacionF* AutenticacionF;
