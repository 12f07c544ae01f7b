/*
 * Builds the additional-description dialog in code and registers it in the global DescAdiF. It
 * filters typed keys and cleans changed text. It also serves the PDF renderer through
 * TDescripcionAdicional. m_rewriting is set around the form's own SetText calls so that
 * Memo1Change ignores the changes they cause.
 */
#include "DescAdi.h"

#include "DialogService.h"
#include "EditorRules.h"
#include "KeyFilter.h"
#include "SmallDialogs.h"

TDescAdiF::TDescAdiF(TComponent* AOwner) : TForm(AOwner) {
    SetName("DescAdiF");
    SetCaption("Descripción Adicional");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(520);
    SetClientHeight(260);
    Memo1 = new TMemo(this);
    Memo1->SetBounds(0, 0, 520, 260);
    Memo1->SetScrollBars(TScrollStyle::ssVertical);
    // Each typed key passes through TeclaDescripcionAdicional, whose result replaces it.
    Memo1->OnKeyPress = [](TObject*, char32_t& key) { key = ReglasFactura::TeclaDescripcionAdicional(key); };
    Memo1->OnChange = Handler(this, &TDescAdiF::Memo1Change);
    OnClose = Handler(this, &TDescAdiF::FormClose);
    ::DescAdiF = this;
    DoCreate();
}

TDescAdiF::~TDescAdiF() {
    if (::DescAdiF == this)
        ::DescAdiF = nullptr;
}

TDescAdiF* TDescAdiF::Instance() {
    // The cast yields nullptr when the global is null or holds a form of another type.
    return dynamic_cast<TDescAdiF*>(::DescAdiF);
}

bool TDescAdiF::muestraTABs() {
    std::string texto = Memo1->Text();
    const bool habia = ReglasFactura::muestraTABs(texto);
    // The flag keeps Memo1Change from cleaning the "[TAB]" text that was just written.
    m_rewriting = true;
    Memo1->SetText(texto);
    m_rewriting = false;
    return habia;
}

void TDescAdiF::Memo1Change(TObject*) {
    if (m_rewriting)
        return;
    bool habiaTab = false;
    const std::string limpio = ReglasFactura::LimpiaDescripcionAdicional(Memo1->Text(), habiaTab);
    // The memo is rewritten only when the cleaning changed it, and the flag keeps this handler
    // from running on its own rewrite.
    if (limpio != Memo1->Text()) {
        m_rewriting = true;
        Memo1->SetText(limpio);
        m_rewriting = false;
    }
    // The warning comes after the text has already been replaced.
    if (habiaTab)
        Dialogs().MessageBox(TituloEditor(" Descripción adicional"),
                             "¡Se detecto alineación por TABULACION, se han eliminado estas alineaciones "
                             "para evitar posibles errores en la impresión al PDF!",
                             MsgIcon::Warning, MsgButtons::Ok);
}

void TDescAdiF::FormClose(TObject*, TCloseAction&) {
    // Closing with nothing but spaces and line breaks clears Active, so the renderer prints no
    // description.
    if (Memo1->Text().find_first_not_of(" \r\n") == std::string::npos)
        Active = false;
}

std::vector<std::string> TDescAdiF::DescriptionLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < Memo1->Lines().Count(); ++i)
        lines.push_back(Memo1->Lines()[i]);
    return lines;
}

void TDescAdiF::ConsumeDescription() {
    // Once consumed, the flag is cleared and the memo emptied, so the next document starts without
    // a description.
    Active = false;
    Memo1->Clear();
}
