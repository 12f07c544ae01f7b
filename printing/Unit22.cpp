#include "Unit22.h"

#include <algorithm>

namespace {

constexpr int kOuterWidth = 800;
constexpr int kOuterHeight = 600;
constexpr int kMargin = 10;
// After a later resize the view leaves room for the caption as well.
constexpr int kResizedMarginHeight = 35;

} // namespace

TForm22* TForm22::CreateForFile(TComponent* Owner, const std::string& pdfPath) {
    return new TForm22(Owner, pdfPath);
}

TForm22::TForm22(TComponent* Owner, const std::string& pdfPath) : TForm(Owner), m_pdfPath(pdfPath) {
    SetName("Form22");
    SetCaption("CFDViewer 1.0 ");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu, TBorderIcon::biMaximize});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(688);
    SetClientHeight(446);
    NewView();
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    DoCreate();
}

TForm22::~TForm22() {
    // The view is a child of the window and goes with it; only the pointer is dropped.
    m_view = nullptr;
}

TPoint TForm22::ViewSize(TPoint outer, TPoint client, TPoint margins) {
    return {std::min(outer.X - margins.X, client.X), std::min(outer.Y - margins.Y, client.Y)};
}

void TForm22::NewView() {
    FreeView();
    m_view = new TPdfView(this);
    m_view->Hide();
    // A missing or damaged file leaves the view empty; the window does not judge the file.
    m_view->LoadFile(m_pdfPath);
}

void TForm22::FreeView() {
    TPdfView* view = m_view;
    m_view = nullptr;
    try {
        if (view)
            view->Free();
    } catch (...) {
        // The view is gone either way; the window closes regardless.
    }
}

void TForm22::PlaceView(int lessWidth, int lessHeight) {
    m_viewForWidth = ClientWidth();
    m_viewForHeight = ClientHeight();
    const TPoint size =
        ViewSize({Width(), Height()}, {ClientWidth(), ClientHeight()}, {lessWidth, lessHeight});
    m_view->SetBounds(0, 0, size.X, size.Y);
    m_view->Repaint();
    m_view->Show();
    Repaint();
}

void TForm22::FormCreate(TObject*) {
    NewView();
    SetBounds(Left(), Top(), kOuterWidth, kOuterHeight);
    PlaceView(kMargin, kMargin);
}

void TForm22::FormResize(TObject*) {
    // Before the window's own sizing, or a resize event that left the client area as it was (the
    // one sent when the window first shows and the window manager adds its frame): the view stays.
    if (m_viewForWidth < 0 || (ClientWidth() == m_viewForWidth && ClientHeight() == m_viewForHeight))
        return;
    NewView();
    PlaceView(kMargin, kResizedMarginHeight);
}

void TForm22::FormClose(TObject*, TCloseAction&) {
    FreeView();
}

void TForm22::FormDestroy(TObject*) {
    FreeView();
}
