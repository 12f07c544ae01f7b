#pragma once
// The small modal dialogs of the document editors: the six optional fields (TAditionalData), the
// customs data of a concept (TInfoAduanera), a long concept text (TMultiEdit), the reason for a
// discount (TMotivoDescuentoFrm), the retained-VAT percentage (TIvaComponent), and the signing
// window TForm15, which is made at start-up and never shown.
//
// TAditionalData, TInfoAduanera, TMultiEdit and TIvaComponent are created by the caller for each
// use, handed their target, shown modally, and free themselves when closed; closing is what writes
// the target.

#include "ComCtrls.h"
#include "EditorRecords.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <array>
#include <string>

class TAditionalData : public TForm {
public:
    explicit TAditionalData(TComponent* AOwner);

    std::array<TLabel*, 6> Labels{};
    std::array<TEdit*, 6> Edits{};
    TLabel* Label7; // the two lines of instructions
    TLabel* Label8;

    // Loads the six fields and remembers the object that closing writes back.
    void LoadInfo(TAditionalInfo* info);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    TAditionalInfo* m_info = nullptr;
};

class TInfoAduanera : public TForm {
public:
    explicit TInfoAduanera(TComponent* AOwner);

    TLabel* Label1;
    TEdit* Edit1; // customs office
    TLabel* Label2;
    TEdit* Edit2; // customs document number
    TLabel* Label3;
    TDateTimePicker* DateTimePicker1;

    // The record that closing fills.
    void SetTarget(TInfoAduanas* target) { m_target = target; }
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    TInfoAduanas* m_target = nullptr;
};

class TMultiEdit : public TForm {
public:
    static constexpr int kMaxLength = 2000;

    explicit TMultiEdit(TComponent* AOwner);

    TMemo* Memo1;

    // Loads the box's text; closing writes the memo's text back into it.
    void SetTarget(TEdit* target);
    void Memo1Change(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    TEdit* m_target = nullptr;
    bool m_cutting = false;
};

class TMotivoDescuentoFrm : public TForm {
public:
    explicit TMotivoDescuentoFrm(TComponent* AOwner);

    TLabel* Label1;
    TEdit* Edit1; // "Motivo del descuento"
    TButton* Button1;
};

class TIvaComponent : public TForm {
public:
    explicit TIvaComponent(TComponent* AOwner);

    TRadioButton* RadioButton1; // two thirds of the company's VAT rate
    TRadioButton* RadioButton2; // 100
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4; // "% IVA"

    // The object that closing gives the chosen percentage.
    void SetTarget(TReal* target) { m_target = target; }
    // The caption; the mode is kept and changes nothing.
    void SetTitle(const std::string& caption, uint8_t mode);
    uint8_t Mode() const { return m_mode; }
    double TwoThirds() const { return m_twoThirds; }
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    TReal* m_target = nullptr;
    double m_twoThirds = 0;
    uint8_t m_mode = 0;
};

// "Proceso de firma": made at start-up, never shown.
class TForm15 : public TForm {
public:
    explicit TForm15(TComponent* AOwner);
    TLabel* Label1;
    TProgressBar* ProgressBar1;
};

extern TMultiEdit* MultiEdit;
extern TInfoAduanera* InfoAduanera;
extern TMotivoDescuentoFrm* MotivoDescuentoFrm;
extern TForm15* Form15;

// "Información Adicional" of a document editor: the optional fields dialog over `info`, shown
// modally, when the company shows them; otherwise "Opción inactiva.".
void MuestraInformacionAdicional(TComponent* editor, bool activa, TAditionalInfo& info);

// The caption of the editors' message boxes: the product name and a context word.
std::string TituloEditor(const std::string& contexto);
