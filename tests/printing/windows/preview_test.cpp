// The PDF preview: the file in a view of the window's outer size less 10 by less 10 when it opens,
// a fresh view at less 10 by less 35 after a resize, never past the client area, nothing left of
// the view after the close, and the main window's preview freeing the previous one.

#include "Forms.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "Unit22.h"
#include "tnpdf.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<TApplication>();
        TPrintPDF pdf(nullptr);
        pdf.FileName = tmp.File("tres.pdf");
        pdf.BeginDoc();
        for (int page = 1; page <= 3; ++page) {
            if (page > 1)
                pdf.NewPage();
            pdf.TextOutRGB(72, 72, "Página " + std::to_string(page), 0, 0, 0);
        }
        pdf.EndDoc();
    }

    TempFolder tmp;
    ScriptedDialogs dialogs;
    std::unique_ptr<TApplication> app;
};

TEST_F(PreviewTest, OpensAt790By590AndRebuildsTheViewOnEachResize) {
    TForm22* w = TForm22::CreateForFile(app.get(), tmp.File("tres.pdf"));
    EXPECT_EQ(w->Caption(), "CFDViewer 1.0 ");
    EXPECT_EQ(w->Owner(), app.get());
    EXPECT_EQ(w->Width(), 800);
    EXPECT_EQ(w->Height(), 600);
    ASSERT_NE(w->PdfView(), nullptr);
    EXPECT_EQ(w->PdfView()->PageCount(), 3);
    EXPECT_EQ(w->PdfView()->FileName(), tmp.File("tres.pdf"));
    EXPECT_EQ(w->PdfView()->Width(), 790);
    EXPECT_EQ(w->PdfView()->Height(), 590);
    EXPECT_TRUE(w->PdfView()->Visible());
    EXPECT_LE(w->PdfView()->Width(), w->ClientWidth());
    EXPECT_LE(w->PdfView()->Height(), w->ClientHeight());

    // Showing the window keeps the view it opened with.
    w->Show();
    Application->ProcessMessages();
    EXPECT_EQ(w->PdfView()->Height(), 590);

    w->PdfView()->SetHint("first"); // this view goes, a new one takes its place
    w->SetBounds(w->Left(), w->Top(), 1000, 700);
    Application->ProcessMessages();
    ASSERT_NE(w->PdfView(), nullptr);
    EXPECT_EQ(w->PdfView()->Hint(), "");
    EXPECT_EQ(w->PdfView()->Width(), 990);
    EXPECT_EQ(w->PdfView()->Height(), 665);
    EXPECT_EQ(w->PdfView()->PageCount(), 3);
    int views = 0;
    for (int i = 0; i < w->ControlCount(); ++i)
        views += dynamic_cast<TPdfView*>(w->Controls(i)) != nullptr;
    EXPECT_EQ(views, 1);

    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(w->PdfView(), nullptr);
    w->Free();
}

// The view stays within the client area: a window manager whose caption is taller than the margin
// (openbox's, 20 pixels) had the view's bottom edge, with its scroll bar's down arrow, below the
// window; where the frame leaves room the view keeps the designed size.
TEST(PreviewViewSize, StaysWithinTheClientAreaWhateverTheFrame) {
    struct Case {
        const char* frame;
        TPoint outer, client, margins, view;
    };
    const Case cases[] = {
        {"no frame", {800, 600}, {800, 600}, {10, 10}, {790, 590}},
        {"2 pixels around", {800, 600}, {796, 596}, {10, 10}, {790, 590}},
        {"openbox: 1 around, a caption of 20", {800, 600}, {798, 579}, {10, 10}, {790, 579}},
        {"4 around, a caption of 30", {800, 600}, {792, 566}, {10, 10}, {790, 566}},
        {"openbox, resized", {1000, 700}, {998, 679}, {10, 35}, {990, 665}},
        {"a frame wider than the margin", {800, 600}, {780, 560}, {10, 10}, {780, 560}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const TPoint view = TForm22::ViewSize(c.outer, c.client, c.margins);
        EXPECT_EQ(view.X, c.view.X);
        EXPECT_EQ(view.Y, c.view.Y);
    }
}

TEST_F(PreviewTest, AMissingFileLeavesAnEmptyView) {
    TForm22* w = TForm22::CreateForFile(app.get(), tmp.File("no-existe.pdf"));
    ASSERT_NE(w->PdfView(), nullptr);
    EXPECT_EQ(w->PdfView()->PageCount(), 0);
    w->Free();
}

} // namespace
