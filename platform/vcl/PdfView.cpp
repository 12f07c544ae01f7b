/*
 * Shows a PDF in a QPdfView in multi-page, fit-to-width mode, over a QPdfDocument whose Qt parent
 * is the control's bridge object. FileName keeps a path only while a load has succeeded.
 */
#include "PdfView.h"

#include "VclPrivate.h"

#include <QPdfDocument>
#include <QPdfView>

TPdfView::TPdfView(TWinControl* parent)
    : TWinControl(parent, (vcl::EnsureQtApplication(), new QPdfView(nullptr))) {
    m_document = new QPdfDocument(Bridge());
    auto* view = static_cast<QPdfView*>(Widget());
    view->setDocument(m_document);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    SetBounds(Left(), Top(), 400, 500);
}

TPdfView::~TPdfView() {
    // The view lets go of the document before the bridge that owns the document goes.
    static_cast<QPdfView*>(Widget())->setDocument(nullptr);
}

bool TPdfView::LoadFile(const std::string& path) {
    m_file = path;
    if (m_document->load(vcl::Q(path)) != QPdfDocument::Error::None) {
        m_document->close();
        // A failed load leaves an empty view and no file name.
        m_file.clear();
        return false;
    }
    return true;
}

void TPdfView::CloseFile() {
    m_document->close();
    m_file.clear();
}

int TPdfView::PageCount() const {
    return m_document->pageCount();
}
