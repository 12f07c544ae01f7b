#pragma once
// "Reporte de venta": a PDF list of the issued documents with the columns, interval, filter and
// grouping the user chooses, offered in the preview once written.

#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "SalesReport.h"
#include "StdCtrls.h"

class TForm29 : public TForm {
public:
    explicit TForm29(TComponent* Owner);
    ~TForm29() override;

    TGroupBox* GroupBox1; // "Intervalos de tiempo"
    TRadioButton* RadioButton1;
    TRadioButton* RadioButton2;
    TRadioButton* RadioButton3;
    TDateTimePicker* DateTimePicker1;
    TDateTimePicker* DateTimePicker2;
    TComboBox* ComboBox3; // years
    TGroupBox* GroupBox2; // "Filtros"
    TComboBox* ComboBox1;
    TComboBox* ComboBox2;
    TGroupBox* GroupBox3; // "Agrupar"
    TCheckBox* CheckBox1;
    TCheckBox* CheckBox2;
    TCheckBox* CheckBox3;
    TCheckBox* CheckBox4;
    TGroupBox* GroupBox4; // "Datos"
    TListBox* ListBox1;   // available columns
    TBitBtn* BitBtn1;     // "<<"
    TBitBtn* BitBtn2;     // "<"
    TBitBtn* BitBtn3;     // ">"
    TBitBtn* BitBtn4;     // ">>"
    TListBox* ListBox2;   // chosen columns
    TBitBtn* BitBtn5;     // "Imprimir"
    TBitBtn* BitBtn6;     // "Borrar Datos"
    TSaveDialog* SaveDialog1;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ComboBox1Change(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
    void BitBtn3Click(TObject* Sender);
    void BitBtn4Click(TObject* Sender);
    void BitBtn5Click(TObject* Sender);
    void BitBtn6Click(TObject* Sender);
    void CheckBox1Click(TObject* Sender);

    // The statement of the last "Imprimir" that reached the query; empty before.
    const std::string& LastSql() const { return m_lastSql; }

private:
    void ResetColumns();
    // What the pickers, lists and boxes choose; throws EConvertError when "Ejercicio" has no year.
    SalesReport::TOptions Options() const;
    void Print();
    std::string m_lastSql;
};

extern TForm29* Form29;

// "Reporte ERP" of the main window: creates the window on first use and shows it.
void ShowForm29();
