#pragma once
// "CFDViewer 1.0 ": the modal preview of one PDF file. It only hosts the layer's PDF view, which it
// replaces by a fresh one on the same file whenever the window's size changes. The main window's
// muestraVisor is its one user.

#include "Forms.h"
#include "PdfView.h"

#include <string>

class TForm22 : public TForm {
public:
    // The window for the PDF file, owned by `Owner`; OnCreate runs when the body is done.
    static TForm22* CreateForFile(TComponent* Owner, const std::string& pdfPath);
    TForm22(TComponent* Owner, const std::string& pdfPath);
    ~TForm22() override;

    void FormCreate(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);

    // The view's size (X wide, Y high) in a window of the given outer and client sizes: the outer
    // size less the margins, which the design leaves for a Windows frame, cut to the client area
    // where the window manager's frame takes more (a caption taller than the margin would hide the
    // view's bottom edge and its scroll bar's arrow below the window).
    static TPoint ViewSize(TPoint outer, TPoint client, TPoint margins);

    const std::string& PdfPath() const { return m_pdfPath; }
    // The view that shows the file now; nullptr once the window closed.
    TPdfView* PdfView() const { return m_view; }

private:
    // Frees the present view and makes a hidden new one on the kept path.
    void NewView();
    void FreeView();
    // The view sized to the window's outer size less the margins, within the client area, then shown.
    void PlaceView(int lessWidth, int lessHeight);

    const std::string m_pdfPath;
    TPdfView* m_view = nullptr;
    // The client size the view was last made for: a resize event that changes nothing keeps it.
    int m_viewForWidth = -1;
    int m_viewForHeight = -1;
};
