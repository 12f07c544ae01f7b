// The calendar with its clock and the about box.

#include "DateTime.h"
#include "MainFixture.h"
#include "Unit3.h"
#include "VKTN_ZLQ.h"
#include "VclTesting.h"

namespace {

// Pixels a window frame may add around the client area.
constexpr int kMarco = 8;

class CalendarAboutTest : public MainFixture {
protected:
    void SetUp() override {
        MainFixture::SetUp();
        SetClockForTesting([this] { return reloj; });
    }
    void TearDown() override {
        SetClockForTesting(nullptr);
        MainFixture::TearDown();
    }
    TDateTime reloj = EncodeDate(2026, 3, 9) + EncodeTime(10, 15, 0, 0);
};

TEST_F(CalendarAboutTest, CalendarOpensUnderTheBarAtTheRightEdgeWithTheTime) {
    const TRect area = Screen->WorkAreaRect();
    for (bool tradicional : {false, true}) {
        SCOPED_TRACE(tradicional);
        if (tradicional)
            Form1->Action19->Execute();
        Form1->Action6->Execute();
        ASSERT_NE(Form3, nullptr);
        EXPECT_EQ(Form3->Caption(), "Calendario SAT");
        EXPECT_EQ(Form3->FormStyle(), TFormStyle::fsStayOnTop);
        // Placed by its client area; once shown the layer reads the position back with the frame.
        EXPECT_NEAR(Form3->Top(), area.Top + 113, kMarco);
        EXPECT_NEAR(Form3->Left(), area.Width() - 233, kMarco);
        EXPECT_EQ(Form3->Width(), Form3->MonthCalendar1->Width() + 5);
        // The calendar takes the size of its month; the clock line lies under it, in the window.
        const TRect contenido = VclTesting::PreferredSize(Form3->MonthCalendar1);
        EXPECT_EQ(Form3->MonthCalendar1->Width(), contenido.Width());
        EXPECT_EQ(Form3->MonthCalendar1->Height(), contenido.Height());
        EXPECT_GE(Form3->StaticText2->Top(), Form3->MonthCalendar1->Height());
        EXPECT_LE(Form3->StaticText2->Top() + Form3->StaticText2->Height(), Form3->ClientHeight());
        EXPECT_TRUE(Form3->Visible());
        EXPECT_EQ(Form3->MonthCalendar1->Date(), EncodeDate(2026, 3, 9));
        EXPECT_EQ(Form3->StaticText2->Caption(), "Hora: 10:15:00");
        Form3->Close();
        Application->ProcessMessages();
        EXPECT_EQ(Form3, nullptr);
    }
}

TEST_F(CalendarAboutTest, ClockLineChangesOnlyWhenTheMinuteTimerFires) {
    Form1->Action6->Execute();
    ASSERT_NE(Form3, nullptr);
    EXPECT_EQ(Form3->Timer1->Interval(), 60000);
    EXPECT_TRUE(Form3->Timer1->Enabled());
    reloj += EncodeTime(0, 0, 42, 0);
    EXPECT_EQ(Form3->StaticText2->Caption(), "Hora: 10:15:00");
    Form3->Timer1->OnTimer(Form3->Timer1);
    EXPECT_EQ(Form3->StaticText2->Caption(), "Hora: 10:15:42");
    // A second command shows the same calendar.
    TForm3* primero = Form3;
    Form1->Action6->Execute();
    EXPECT_EQ(Form3, primero);
    Form3->Free();
}

TEST_F(CalendarAboutTest, AboutBoxShowsProductVersionCfdAndMemory) {
    Form1->Action9->Execute();
    ASSERT_NE(AboutMe_ZLQ, nullptr);
    EXPECT_EQ(AboutMe_ZLQ->Caption(), "Acerca de...");
    // At least the designed width, wider when the font makes a caption longer.
    EXPECT_GE(AboutMe_ZLQ->ClientWidth(), 463);
    EXPECT_EQ(AboutMe_ZLQ->ClientHeight(), 159);
    for (const TLabel* l : {AboutMe_ZLQ->Label1, AboutMe_ZLQ->Label2, AboutMe_ZLQ->Label3,
                            AboutMe_ZLQ->Label4, AboutMe_ZLQ->Label5})
        EXPECT_LE(l->Left() + l->Width(), AboutMe_ZLQ->ClientWidth() - 8) << l->Caption();
    EXPECT_EQ(AboutMe_ZLQ->Label1->Caption(), "Software: Quenthora");
    EXPECT_EQ(AboutMe_ZLQ->Label2->Caption(), "Version: 3.1.4.9");
    EXPECT_EQ(AboutMe_ZLQ->Label3->Caption(), "CFD: V3.2");
    EXPECT_EQ(AboutMe_ZLQ->Label5->Caption(), "Memoria RAM 2048 MB");
    EXPECT_FALSE(AboutMe_ZLQ->Label4->Caption().empty());
    EXPECT_EQ(AboutMe_ZLQ->Image1->Picture().Width(), 129);
    AboutMe_ZLQ->Close();
    Application->ProcessMessages();
    EXPECT_EQ(AboutMe_ZLQ, nullptr);
}

} // namespace
