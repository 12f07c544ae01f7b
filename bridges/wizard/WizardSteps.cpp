/*
 * Holds the wizard's current step and the bits of the queries tested so far. QueryTested ORs in a
 * query's bit and moves to its step once both bits of its group are set.
 */
#include "WizardSteps.h"

namespace {

// The first step at which each page responds.
constexpr uint8_t kFirstStep[kWizardPageCount] = {1, 2, 3, 4, 5, 8, 8, 8, 9};

} // namespace

bool WizardSteps::PageEnabled(WizardPage page) const {
    return m_step >= kFirstStep[static_cast<int>(page)];
}

bool WizardSteps::IsStepGroupComplete(uint8_t group) {
    auto both = [this](uint8_t a, uint8_t b) { return (m_tested & a) && (m_tested & b); };
    switch (group) {
    case 1:
        return both(1, 2);
    case 2:
        return both(4, 8);
    case 3:
        return both(16, 32);
    case 4:
        if (!both(64, 128))
            return false;
        // Completing group 4 clears every bit, so earlier groups must have both their bits set
        // again before they advance.
        m_tested = 0;
        return true;
    default:
        return false;
    }
}

void WizardSteps::QueryTested(uint8_t bit, uint8_t group, uint8_t step) {
    if (bit == 0) {
        SetWizardStep(step);
        return;
    }
    MarkQueryTested(bit);
    if (IsStepGroupComplete(group))
        SetWizardStep(step);
}
