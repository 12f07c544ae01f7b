#pragma once
// The company chooser "Empresas": prepares the program folder (formats, folders, the session
// "ZLQ"), lists the companies of the installation and enters one. A company is entered once per
// run; choosing another means starting the program again.

#include "ExtCtrls.h"
#include "Forms.h"
#include "StampBalance.h"
#include "StdCtrls.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"

#include <chrono>
#include <string>

class TForm18 : public TForm {
public:
    explicit TForm18(TComponent* Owner);
    ~TForm18() override;

    TImage* Image1;
    TGroupBox* GroupBox1;
    TLabel* Label1;
    TComboBox* ComboBox1;
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn5;
    // The series of the company being entered; it lies outside the visible client area.
    TListBox* ListBox1;

    // The session "ZLQ" of the company list and of every table of the data module; it lives as
    // long as the chooser, which stays hidden for the rest of the run.
    TSession QNTSession;
    TTable empresas;
    TQuery qempresas;

    // The stamping client's balance operation; tests put their own replies here.
    ConsultaSaldo ConsultaTimbre = SaldoDelCliente;
    // The clock the opening's deadlines are measured by; tests put their own here.
    Reloj Ahora = std::chrono::steady_clock::now;

    void FormCreate(TObject* Sender);
    void cargaEmpresas();
    void BitBtn1Click(TObject* Sender);
    void BitBtn5Click(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    // Asks the stamping service for each series' stamps and says what it answered; false when it
    // could not be asked (only "Salir" is left then).
    bool checaTR();
    void AbrirMain();

private:
    // When the opening stops waiting for the series' balance.
    std::chrono::steady_clock::time_point m_limite;
    // The status line's room: its width, and its one-line height in the window's font.
    int m_anchoEstado = 0;
    int m_altoEstado = 16;
    void LlenaSeries();
    void DrawHeader();
    // The status line shows `texto` whole, on as many lines as it takes.
    void MuestraEstado(const std::string& texto);
};

extern TForm18* Form18;
