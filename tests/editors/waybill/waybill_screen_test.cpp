// The waybill window on a screen lower than the window: every control stays within reach. ctest runs
// these on the default headless screen and again on a 1366 x 768 one.

#include "WaybillFixture.h"

#include <gtest/gtest.h>

namespace {

using Pantalla = WaybillFixture;

// What of the window's visible controls the user cannot reach, one line each.
void Inalcanzables(const TWinControl* grupo, std::vector<std::string>& fuera) {
    for (int i = 0; i < grupo->ControlCount(); ++i) {
        TControl* c = grupo->Controls(i);
        // The window's own controls, by their names; unnamed pieces belong to a control.
        if (!c->Visible() || c->Name().empty())
            continue;
        if (const std::string por = VclTesting::Unreachable(c); !por.empty())
            fuera.push_back(c->Name() + ": " + por);
        if (auto* hijo = dynamic_cast<TWinControl*>(c))
            Inalcanzables(hijo, fuera);
    }
}

TEST_F(Pantalla, EveryControlOfTheWaybillCanBeReached) {
    TForm39* f = AbreCarta();
    ASSERT_TRUE(VclTesting::Activate(f));
    // The window keeps the client area the program gave it, whatever part of it the screen shows.
    EXPECT_EQ(f->ClientWidth(), 763);
    EXPECT_EQ(f->ClientHeight(), 794);
    for (TControl* c : std::initializer_list<TControl*>{f->BitBtn2, f->Label21, f->Label24})
        EXPECT_EQ(VclTesting::Unreachable(c), "") << c->Name();
    std::vector<std::string> fuera;
    Inalcanzables(f, fuera);
    EXPECT_TRUE(fuera.empty()) << ::testing::PrintToString(fuera);
    // "Generar Carta Porte", scrolled into view, answers its click.
    int generadas = 0;
    const auto genera = TForm39::OnGenerarCartaPorte;
    TForm39::OnGenerarCartaPorte = [&](TForm39&) { ++generadas; };
    VclTesting::Click(f->BitBtn2);
    TForm39::OnGenerarCartaPorte = genera;
    EXPECT_EQ(generadas, 1);
}

} // namespace
