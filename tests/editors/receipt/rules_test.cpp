// The receipt's entry rules typed as a user types them, and the rules of its side controls:
// retentions, currency, credit, pagaré, receipt kind, IVA kind and payment form.

#include "ReceiptFixture.h"

#include "Parcialidades.h"
#include "SmallDialogs.h"
#include "Unit21.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

namespace {

// Adds nothing to ReceiptFixture: each test opens its own receipt window with AbreActiva or
// AbreRecibo, and the fixture's dialogs object answers and records the messages and modal windows
// it raises.
class RulesTest : public ReceiptFixture {};

// Types into a box of the active window and leaves it for the RFC box.
void EscribeYSale(TForm13* f, TWinControl* caja, std::string_view texto) {
    // Focus comes first so the box's entry handler runs before the keys arrive. Moving focus to
    // Edit2 afterwards runs the exit handler, which is where the tests expect formatting and
    // recalculation to happen.
    caja->SetFocus();
    VclTesting::Type(caja, texto);
    f->Edit2->SetFocus();
}

} // namespace

TEST_F(RulesTest, LeavingABoxShowsItsNumberAndShortValuesDoNotRecalculate) {
    // Each case reaches its box through a member pointer, so one loop covers any of TForm13's
    // edits. When seis is set, a CONFIGADVANCE.ini with precision=1 is written before the window
    // opens, and the amount then keeps six decimals: 1234.5 becomes 1234.500000.
    const struct {
        const char* nombre;
        bool seis;
        TEdit* TForm13::*caja;
        const char* escrito;
        const char* queda;
    } casos[] = {
        {"amount", false, &TForm13::Edit13, "1234.5", "1234.50"},
        {"amount, six decimals", true, &TForm13::Edit13, "1234.5", "1234.500000"},
        {"amount, only a dot", false, &TForm13::Edit13, ".", "0.00"},
        {"IVA", false, &TForm13::Edit16, "16", "16.00"},
        {"local transferred rate", false, &TForm13::Edit22, "3", "3.00"},
        {"local retained rate", false, &TForm13::Edit23, "2.5", "2.50"},
        {"ISR, 100 or more is emptied", false, &TForm13::Edit14, "100", ""},
        {"ISR", false, &TForm13::Edit14, "5", "5.0000"},
        {"interest", false, &TForm13::Edit4, "2.5", "2.50"},
        {"interest, nothing", false, &TForm13::Edit4, "", "0.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.seis)
            EscribeIni(std::string("db/") + kClave + "CONFIGADVANCE.ini", "[VIEWCONFIG]\nprecision=1\n");
        // The window is opened after the ini is written so that it reads the precision. It is
        // freed and the ini removed at the end of each case, so the next case starts again at two
        // decimals.
        TForm13* f = AbreActiva();
        TEdit* caja = f->*c.caja;
        // Each box is enabled and emptied first, because a box may start disabled or already
        // holding a value; the IVA box opens with 16.
        caja->SetEnabled(true);
        caja->SetText("");
        EscribeYSale(f, caja, c.escrito);
        // The ISR takes four decimals (5 gives 5.0000) and 100 empties it. The other rates take
        // two, and an empty interest box or a lone dot becomes 0.00.
        EXPECT_EQ(caja->Text(), c.queda);
        f->Free();
        std::filesystem::remove(home.File(std::string("db/") + kClave + "CONFIGADVANCE.ini"));
    }
}

TEST_F(RulesTest, ChangesOfMoreThanThreeCharactersRecalculate) {
    TForm13* f = AbreActiva();
    EscribeYSale(f, f->Edit13, "1000");
    // The fee of 1000 with the default IVA of 16 gives 1000 + 160 = 1160.00.
    ASSERT_EQ(f->Label24->Caption(), "$  1160.00");
    // The IVA box: "16" is emptied on entering, "8" is short, leaving formats and recalculates.
    f->Edit16->SetFocus();
    EXPECT_EQ(f->Edit16->Text(), "16");
    f->Edit16->SetText("");
    VclTesting::Type(f->Edit16, "8");
    // A single typed character does not recalculate, so the total stays at 1160.00 until the box
    // is left.
    EXPECT_EQ(f->Label24->Caption(), "$  1160.00");
    f->Edit2->SetFocus();
    EXPECT_EQ(f->Edit16->Text(), "8.00");
    // Leaving the box formats 8 to 8.00 and recalculates: 1000 + 80 = 1080.00.
    EXPECT_EQ(f->Label24->Caption(), "$  1080.00");
    // More than three characters: the company's rate and the "2/3" caption follow the box.
    EXPECT_EQ(Data->tasaIVA, "8.00");
    // Two thirds of 8 is 8 × 2 / 3 = 5.3333, written with four decimals.
    EXPECT_EQ(f->RadioButton1->Caption(), "5.3333%");
    // The ISR box: 10.0000 when ticked, which recalculates; 0 and a recalculation when unticked.
    f->Edit2->SetText("AAA010101AA1");
    f->CheckBox5->SetChecked(true);
    EXPECT_EQ(f->Edit14->Text(), "10.0000");
    EXPECT_EQ(f->Label22->Caption(), "$  100.00");
    f->CheckBox5->SetChecked(false);
    EXPECT_EQ(f->Edit14->Text(), "0");
    EXPECT_EQ(f->Label22->Caption(), "$  0.00");
}

TEST_F(RulesTest, KeySetsOfTheBoxesAndTheBalloonForARefusedKey) {
    // The name and RFC boxes belong to the receptor group's base class: their member pointers are
    // made TForm13's before they are reinterpreted.
    const struct {
        // Cases whose globo is true expect a refused key to raise the "Carácter no aceptado"
        // balloon; the others expect none.
        const char* nombre;
        TWinControl* TForm13::*caja;
        const char* escrito;
        const char* queda;
        bool globo;
    } casos[] = {
        {"name: ñ upper-cased",
         reinterpret_cast<TWinControl * TForm13::*>(static_cast<TEdit * TForm13::*>(&TForm13::Edit1)),
         "o'haña & cia.", "O'HAÑA & CIA.", false},
        {"name: accented vowel made plain",
         reinterpret_cast<TWinControl * TForm13::*>(static_cast<TEdit * TForm13::*>(&TForm13::Edit1)),
         "asesoría", "ASESORIA", false},
        {"RFC", reinterpret_cast<TWinControl * TForm13::*>(static_cast<TEdit * TForm13::*>(&TForm13::Edit2)),
         "ñu&-1 2", "ÑU&12", true},
        {"concept: accented vowel made plain", reinterpret_cast<TWinControl * TForm13::*>(&TForm13::Memo1),
         "asesoría (50%) #1", "ASESORIA (50%) #1", false},
        {"local transferred name", reinterpret_cast<TWinControl * TForm13::*>(&TForm13::Edit15), "issá",
         "ISSA", false},
        {"local retained name", reinterpret_cast<TWinControl * TForm13::*>(&TForm13::Edit24), "ñ1", "1",
         true},
        {"discount reason", reinterpret_cast<TWinControl * TForm13::*>(&TForm13::Edit20), "pronto pagó 5%",
         "PRONTO PAGO 5%", false},
        {"cuenta predial", reinterpret_cast<TWinControl * TForm13::*>(&TForm13::Edit3), "ab-12", "AB12",
         true},
        {"second dot dropped", reinterpret_cast<TWinControl * TForm13::*>(&TForm13::Edit21), "1.5.7", "1.57",
         true},
        {"amount", reinterpret_cast<TWinControl * TForm13::*>(&TForm13::Edit13), "12a.5", "12.5", true},
    };
    // One window serves all the cases. Each box is enabled, focused and emptied before it is typed
    // into.
    TForm13* f = AbreActiva();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        TWinControl* caja = f->*c.caja;
        caja->SetEnabled(true);
        caja->SetFocus();
        // The box is told apart by dynamic_cast; anything that is not a TEdit is treated as the
        // memo, which holds for this table.
        if (auto* e = dynamic_cast<TEdit*>(caja))
            e->SetText("");
        else
            static_cast<TMemo*>(caja)->SetText("");
        // A balloon with description "-" is shown on the box first, so the balloon read after
        // typing belongs to this case and not to the one before.
        TBalloonHint limpio(nullptr);
        limpio.Description = "-";
        limpio.ShowHint(caja);
        VclTesting::Type(caja, c.escrito);
        if (auto* e = dynamic_cast<TEdit*>(caja))
            EXPECT_EQ(e->Text(), c.queda);
        else
            EXPECT_EQ(static_cast<TMemo*>(caja)->Text(), c.queda);
        const std::string globo = VclTesting::ShownBalloon();
        // A key is dropped in each globo case: the "-" and space in the RFC, the ñ in the local
        // retained name, the "-" in the cuenta predial, the second dot, and the letter in the
        // amount.
        EXPECT_EQ(globo.find("Carácter no aceptado") != std::string::npos, c.globo) << globo;
    }
    // The concept is one paragraph and the payment method takes every key upper-cased.
    f->Memo1->SetFocus();
    // Pressing Enter in the concept must not add a line break.
    VclTesting::Key(f->Memo1, VK_RETURN);
    EXPECT_EQ(f->Memo1->Text().find('\n'), std::string::npos);
    f->ComboBox5->SetFocus();
    f->ComboBox5->SetText("");
    VclTesting::Type(f->ComboBox5, "vale");
    EXPECT_EQ(f->ComboBox5->Text(), "VALE");
}

TEST_F(RulesTest, RetentionChoicesFollowTheRfcAndTheCompanyKey) {
    const struct {
        const char* nombre;
        const char* clave;
        const char* rfc;
        bool cajas;
        bool todo;
    } casos[] = {
        {"company receptor, person issuer", "GODE561231GR8", "AAA010101AA1", true, true},
        {"company receptor, company issuer", "AAA010101AAA", "AAA010101AA1", true, false},
        {"generic public RFC", "GODE561231GR8", "XAXX010101000", false, false},
        {"person receptor", "GODE561231GR8", "GODE561231GR9", false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        TForm13* f = AbreRecibo();
        // The key is set after the window opens but before the RFC is typed. It is put back to
        // kClave at the end of each case, because Data outlives each window.
        Data->claveEmpresa = c.clave;
        f->Edit2->SetText(c.rfc);
        EXPECT_EQ(f->CheckBox4->Enabled(), c.cajas);
        EXPECT_EQ(f->CheckBox5->Enabled(), c.cajas);
        f->CheckBox4->SetChecked(true);
        // The choice is enabled once the box is ticked, even in cases where the box itself is
        // disabled.
        EXPECT_TRUE(f->RadioButton1->Enabled());
        EXPECT_EQ(f->RadioButton2->Enabled(), c.todo);
        // Ticking selects no choice: nothing is retained until one is chosen.
        f->Edit13->SetText("1000");
        f->RecalculateTotals();
        EXPECT_EQ(f->Label16->Caption(), "$  0.00");
        f->RadioButton1->SetChecked(true);
        // Two thirds of 16 % is 10.6667 %, and 1000 × 10.6667 / 100 = 106.667, shown as 106.67.
        EXPECT_EQ(f->Label16->Caption(), "$  106.67");
        f->CheckBox4->SetChecked(false);
        // Unticking clears and disables the choice and sets the retained label back to 0.00.
        EXPECT_FALSE(f->RadioButton1->Checked());
        EXPECT_FALSE(f->RadioButton1->Enabled());
        EXPECT_EQ(f->Label16->Caption(), "$  0.00");
        f->Free();
        Data->claveEmpresa = kClave;
    }
    // An empty RFC: the message, and the box unticked again.
    TForm13* f = AbreRecibo();
    f->CheckBox4->SetChecked(true);
    EXPECT_FALSE(f->CheckBox4->Checked());
    EXPECT_FALSE(f->RadioButton1->Enabled());
    // Exactly one message is expected, and it comes from the tick alone.
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "RFC Receptor No Valido");
    EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora Recibos");
    EXPECT_EQ(dialogs.Messages()[0].icon, MsgIcon::Warning);
}

TEST_F(RulesTest, CurrencyCreditPagareKindsAndIva) {
    TForm13* f = AbreRecibo();
    // The currency box follows CheckBox6. Unticking puts it back on its first item and turns
    // ShowCurrency off.
    f->CheckBox6->SetChecked(true);
    EXPECT_TRUE(f->ComboBox1->Enabled());
    f->ComboBox1->SetItemIndex(1);
    f->ComboBox1Change(f->ComboBox1);
    EXPECT_TRUE(f->ShowCurrency);
    f->CheckBox6->SetChecked(false);
    EXPECT_FALSE(f->ComboBox1->Enabled());
    EXPECT_EQ(f->ComboBox1->ItemIndex(), 0);
    EXPECT_FALSE(f->ShowCurrency);

    // Credit enables the due date and the interest tick. Unticking credit disables the tick but
    // leaves it checked.
    f->CheckBox1->SetChecked(true);
    EXPECT_TRUE(f->DateTimePicker1->Enabled());
    EXPECT_TRUE(f->CheckBox2->Enabled());
    f->CheckBox2->SetChecked(true);
    EXPECT_TRUE(f->Edit4->Enabled());
    f->CheckBox1->SetChecked(false);
    EXPECT_FALSE(f->CheckBox2->Enabled());
    EXPECT_TRUE(f->CheckBox2->Checked());

    // Receipt kind 1 enables the cuenta predial box. Going back to kind 0 disables it and empties
    // what was typed.
    f->ComboBox7->SetItemIndex(1);
    f->ComboBox7Change(f->ComboBox7);
    EXPECT_TRUE(f->Edit3->Enabled());
    f->Edit3->SetText("123");
    f->ComboBox7->SetItemIndex(0);
    f->ComboBox7Change(f->ComboBox7);
    EXPECT_FALSE(f->Edit3->Enabled());
    EXPECT_EQ(f->Edit3->Text(), "");

    // IVA kinds 0 and 1 force the rate to 0 and lock the box, so 100 stays 100.00. Kind 2 puts 16
    // back and unlocks it, giving 100 + 16 = 116.00.
    f->Edit13->SetText("100");
    for (const auto& [tipo, iva, habilitado, total] :
         {std::tuple{0, "0", false, "$  100.00"}, std::tuple{1, "0", false, "$  100.00"},
          std::tuple{2, "16", true, "$  116.00"}}) {
        SCOPED_TRACE(tipo);
        f->ComboBox10->SetItemIndex(tipo);
        f->ComboBox10Change(f->ComboBox10);
        EXPECT_EQ(f->Edit16->Text(), iva);
        EXPECT_EQ(f->Edit16->Enabled(), habilitado);
        EXPECT_EQ(f->Label24->Caption(), total);
    }
}

TEST_F(RulesTest, PaymentFormAsksTheInstallmentsDialog) {
    TForm13* f = AbreRecibo();
    // No installments, or 0: back to one payment.
    for (const char* n : {"", "0"}) {
        // Each AnswerModal answers the installments window that the change handler opens. An empty
        // count or 0 puts the one-payment text back and leaves Label11 empty.
        dialogs.AnswerModal([n](TForm&) {
            ParcialidadesFrm->JvEdit1->SetText(n);
            return ModalResult::Ok;
        });
        f->ComboBox6->SetItemIndex(1);
        f->ComboBox6Change(f->ComboBox6);
        EXPECT_EQ(f->ComboBox6->Text(), "PAGO EN UNA SOLA EXHIBICION");
        EXPECT_EQ(f->Label11->Caption(), "");
    }
    dialogs.AnswerModal([](TForm&) {
        ParcialidadesFrm->JvEdit1->SetText("3");
        return ModalResult::Ok;
    });
    // Item 1 with a count of 3 shows "Parcialidades 3".
    f->ComboBox6->SetItemIndex(1);
    f->ComboBox6Change(f->ComboBox6);
    EXPECT_EQ(f->Label11->Caption(), "Parcialidades 3");

    // Item 2 takes the original receipt's folio, installment number, count, amount and date. The
    // date's space is shown as a T.
    dialogs.AnswerModal([](TForm&) {
        ParcialidadesFrm->Edit2->SetText("A1B2");
        ParcialidadesFrm->JvEdit2->SetText("2");
        ParcialidadesFrm->JvEdit3->SetText("5");
        ParcialidadesFrm->JvEdit4->SetText("500.00");
        ParcialidadesFrm->Edit1->SetText("2026-01-02 10:11:12");
        return ModalResult::Ok;
    });
    f->ComboBox6->SetItemIndex(2);
    f->ComboBox6Change(f->ComboBox6);
    EXPECT_EQ(f->Label11->Caption(), "Parcialidad 2 de 5     Monto Orig: 500.00");
    EXPECT_EQ(f->Label29->Caption(), "Folio Orig: A1B2");
    EXPECT_EQ(f->Label41->Caption(), "Fecha Orig: 2026-01-02T10:11:12");
    // Leaving a payment form of seven characters or fewer puts one payment back.
    f->ComboBox6->SetText("PAGO");
    f->ComboBox6Exit(f->ComboBox6);
    EXPECT_EQ(f->ComboBox6->Text(), "PAGO EN UNA SOLA EXHIBICION");
}

TEST_F(RulesTest, LocalTaxNamesAndDiscountReasonEnableTheirRates) {
    TForm13* f = AbreActiva();
    // Each pair holds a local tax name box and the rate box that it enables.
    for (const auto& [nombre, tasa] :
         {std::pair{&TForm13::Edit15, &TForm13::Edit22}, std::pair{&TForm13::Edit24, &TForm13::Edit23}}) {
        TEdit* n = f->*nombre;
        // "IS" is refused and replaced with N/A, leaving the rate disabled. "ISN" is kept and
        // enables the rate.
        EscribeYSale(f, n, "IS");
        EXPECT_EQ(n->Text(), "N/A");
        EXPECT_FALSE((f->*tasa)->Enabled());
        EscribeYSale(f, n, "ISN");
        EXPECT_EQ(n->Text(), "ISN");
        EXPECT_TRUE((f->*tasa)->Enabled());
        // Entered and left untouched, an empty name stays no tax.
        n->SetText("N/A");
        (f->*tasa)->SetEnabled(false);
        n->SetFocus();
        // Entering the box hides the N/A so the user starts typing into an empty box.
        EXPECT_EQ(n->Text(), "");
        f->Edit2->SetFocus();
        EXPECT_EQ(n->Text(), "N/A");
        EXPECT_FALSE((f->*tasa)->Enabled());
    }
    // "PRONTO" is refused and replaced with N/A, while "PRONTO PAGO" is kept and enables the
    // discount rate.
    EscribeYSale(f, f->Edit20, "PRONTO");
    EXPECT_EQ(f->Edit20->Text(), "N/A");
    EXPECT_FALSE(f->Edit21->Enabled());
    EscribeYSale(f, f->Edit20, "PRONTO PAGO");
    EXPECT_TRUE(f->Edit21->Enabled());
}

TEST_F(RulesTest, OptionalFieldsAndTheClientButton) {
    TForm13* f = AbreRecibo();
    // Before ShowAdditionalFields is set, the menu item only gives the "Opción inactiva." message.
    f->InformacinAdicional1->Click();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Opción inactiva.");
    f->ShowAdditionalFields = true;
    f->AdditionalInfo.Labels[1] = "Pedido";
    f->AdditionalInfo.Enabled[1] = true;
    // The dialog shows the label of field 1 inside "Campo Opcional". The value typed there is read
    // back from AdditionalInfo.Values[1] only after the dialog has closed itself and Procesa has
    // run.
    dialogs.AnswerModal([](TForm& dialogo) {
        auto& d = static_cast<TAditionalData&>(dialogo);
        EXPECT_EQ(d.Labels[1]->Caption(), "Campo Opcional \"Pedido\"");
        d.Edits[1]->SetText("P-15");
        d.Close();
        return ModalResult::Ok;
    });
    f->InformacinAdicional1->Click();
    Procesa();
    EXPECT_EQ(f->AdditionalInfo.Values[1], "P-15");
    // With no users the client button opens the client window in register mode for this window.
    dialogs.AnswerModal([f](TForm& ventana) {
        EXPECT_EQ(static_cast<TForm21&>(ventana).ventanaDestino, f);
        return ModalResult::Cancel;
    });
    f->SpeedButton1->Click();
    EXPECT_NE(f->ClientWindow, nullptr);
    EXPECT_TRUE(dialogs.AllAnswered());
}
