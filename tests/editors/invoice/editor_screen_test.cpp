// The invoice editor on a screen lower than the window: every control stays within reach. ctest runs
// these on the default headless screen and again on a 1366 x 768 one.

#include "EditorFixture.h"
#include "VclTesting.h"

#include <gtest/gtest.h>

namespace {

using EditorScreenTest = EditorFixture;

void Unreachables(const TWinControl* group, std::vector<std::string>& out) {
    for (int i = 0; i < group->ControlCount(); ++i) {
        TControl* c = group->Controls(i);
        // The window's own controls, by their names; unnamed pieces belong to a control.
        if (!c->Visible() || c->Name().empty())
            continue;
        if (const std::string why = VclTesting::Unreachable(c); !why.empty())
            out.push_back(c->Name() + ": " + why);
        if (auto* child = dynamic_cast<TWinControl*>(c))
            Unreachables(child, out);
    }
}

TEST_F(EditorScreenTest, EveryControlOfTheInvoiceEditorCanBeReached) {
    TForm8* f = Abre();
    ASSERT_TRUE(VclTesting::Activate(f));
    std::vector<std::string> out;
    Unreachables(f, out);
    EXPECT_TRUE(out.empty()) << ::testing::PrintToString(out);
    EXPECT_EQ(VclTesting::Unreachable(f->BitBtn2), "");
}

} // namespace
