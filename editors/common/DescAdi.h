#pragma once
// "Descripción Adicional": the additional description of a document, one dialog made at start-up
// and reused. The caller sets DescriptionActive when the user asks for a description and shows
// the dialog; the PDF renderer prints the memo's lines while the flag is set and then consumes
// them. Typing and pasting keep the text in plain capitals without the characters that spoil the
// printed page.

#include "CFDViewer.h"
#include "Forms.h"
#include "StdCtrls.h"

class TDescAdiF : public TForm, public TDescripcionAdicional {
public:
    explicit TDescAdiF(TComponent* AOwner);
    ~TDescAdiF() override;

    TMemo* Memo1;
    bool Active = false; // DescriptionActive

    // The dialog made at start-up, or nullptr.
    static TDescAdiF* Instance();

    // Every tab of the memo becomes "[TAB]" (a "^" too); true when a tab was found.
    bool muestraTABs();
    void Memo1Change(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    bool DescriptionActive() const override { return Active; }
    std::vector<std::string> DescriptionLines() const override;
    void ConsumeDescription() override;

private:
    bool m_rewriting = false;
};
