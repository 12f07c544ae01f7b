#pragma once
// "Explorador CFD": a narrow tool window below the main window with the documents issued in one
// month as a tree (the issuer's RFC, each branch, each document as serie->folio). From a
// document's node the user opens its PDF or copies its XML and PDF to a folder; "Cancelar" opens
// the tax authority's CFDI portal (nothing is cancelled here).

#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "IssuedMonth.h"
#include "Menus.h"

#include <vector>

class TForm2 : public TForm {
public:
    explicit TForm2(TComponent* Owner);
    ~TForm2() override;

    TDateTimePicker* DateTimePicker1;
    TScrollBox* ScrollBox1;
    TTreeView* TreeView1;
    TPopupMenu* PopupMenu1;
    TMenuItem* Actualizar1; // "Refrescar"
    TMenuItem* Cancelar1;   // "Cancelar": the portal
    TMenuItem* verPDF1;     // "ver PDF"
    TMenuItem* N1;
    TMenuItem* verXML1; // "Copiar a..."
    TSaveDialog* SaveDialog1;
    // Looks every few seconds for documents filed in the month shown, by any window or bridge.
    TTimer* Watch;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Actualizar1Click(TObject* Sender);
    void DateTimePicker1Change(TObject* Sender);
    void DateTimePicker1CloseUp(TObject* Sender);
    void PopupMenu1Popup(TObject* Sender);
    void verPDF1Click(TObject* Sender);
    void verXML1Click(TObject* Sender);
    void Cancelar1Click(TObject* Sender);
    // Items draw in the default way.
    void TreeView1CustomDrawItem(TObject* Sender, TTreeNode* Node, bool& DefaultDraw);

    // Clears the tree and builds it for the month: root, branches, documents.
    void BuildTree(int month, int year);
    // The month shown gained or lost documents since the tree was built: the tree is built again,
    // the selected node kept.
    void WatchTimer(TObject* Sender);

private:
    int m_month = 0;
    int m_year = 0;
    std::vector<IssuedMonth::TBranchDocuments> m_shown;
    // The selected document node's serie and folio; false when no document node is selected.
    bool SelectedDocument(std::string& serie, std::string& folio) const;
};

extern TForm2* Form2;
