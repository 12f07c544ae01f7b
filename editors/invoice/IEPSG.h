#pragma once
// "IEPS": the calculator that turns a fuel sale into a concept whose price carries the special tax
// on production and services. The user picks the fuel and types the litres; closing writes
// description, litres, public price and subtotal into the editor's concept entry. A second group,
// "Tabaco y Alcohol", lies behind it in the same place. One dialog made at start-up.

#include "Forms.h"
#include "IepsCalculation.h"
#include "StdCtrls.h"

#include <string>
#include <vector>

// Where closing writes: the editor's concept entry and its calculator fields.
struct TDestinoIEPS {
    TEdit* descripcion = nullptr;
    TEdit* cantidad = nullptr;
    TEdit* precio = nullptr;
    TEdit* importe = nullptr;
    bool* concepto = nullptr; // the entry row came from the calculator
    double* tasa = nullptr;   // tobacco and alcohol only
    double* monto = nullptr;
};

class TIEPSF : public TForm {
public:
    explicit TIEPSF(TComponent* AOwner);

    double VatRate = 0.16; // set by the caller before each showing

    TGroupBox* GroupBox1;       // "Gasolina"
    TComboBox* ComboBox1;       // fuel
    TEdit* JvEdit1;             // litres
    TEdit* JvEdit2;             // public price per litre
    TEdit* JvEdit3;             // Pemex price per litre
    TEdit* JvEdit4;             // IEPS per litre
    TLabel* Label12;            // the VAT rate
    TSpeedButton* SpeedButton1; // saves the chosen fuel's prices
    // Results: rows Subtotal, IVA, Total; columns "Sin IEPS", "IEPS", "Desglose".
    TEdit* Resultado[3][3];
    TListBox* ListBox1; // the lines of IEPSG.ini

    TGroupBox* GroupBox2;       // "Tabaco y Alcohol"
    TRadioButton* RadioButton1; // "Tabaco"
    TRadioButton* RadioButton2; // "Alcohol"
    TComboBox* ComboBox2;       // kind
    TEdit* Edit1;               // the VAT rate as a percentage
    TEdit* Edit2;               // product
    TEdit* Edit3;               // IEPS rate "160%"
    TEdit* Edit4;               // quantity
    TEdit* Edit5;               // unit price
    TEdit* Edit6;               // subtotal
    TEdit* Edit7;               // IEPS
    TEdit* Edit8;               // VAT
    TEdit* Edit9;               // total
    TSpeedButton* SpeedButton2; // calculates

    void SetDestino(const TDestinoIEPS& destino) { m_destino = destino; }
    // Brings one of the two groups to the front; the other, which lies in the same place, is hidden.
    void MuestraGrupo(TGroupBox* grupo);
    // The lines of the price file as the list holds them.
    std::vector<std::string> Lineas() const;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ComboBox1Change(TObject* Sender);
    void EntradaChange(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void CalculaIEPS();
    void TipoClick(TObject* Sender);
    void ComboBox2Change(TObject* Sender);
    void CalculaIEPSTabacoAlcohol();

private:
    // Puts the price file's lines into the list; a file that cannot be read whole throws and
    // leaves the list empty.
    void LeePrecios();

    TDestinoIEPS m_destino;
    bool m_llenando = false;
};

extern TIEPSF* IEPSF;
