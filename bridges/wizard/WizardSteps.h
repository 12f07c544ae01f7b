#pragma once
// The steps of the bridge settings wizard: which pages respond at each step, and the bits of the
// queries tested so far. A page unlocks once the queries of the pages before it have been tested:
// the sale and installment queries (group 1) unlock the lines page (step 3), the lines and taxes
// queries (group 2) the additional-detail page (step 4), the customs and property-account queries
// (group 3) the customer page (step 5), the customer and fiscal-address queries (group 4) the three
// additional-information pages (step 8), and any additional query the last page (step 9). Testing
// an earlier query again sets its step again and locks the later pages.

#include <cstdint>

// The wizard's pages, in order.
enum class WizardPage : uint8_t {
    Conexion,
    Venta,
    Detalle,
    DetalleInformacionAdicional,
    Cliente,
    InformacionAdicional,
    InformacionAdicional2,
    InformacionAdicional3,
    Finalizar,
};
inline constexpr int kWizardPageCount = 9;

class WizardSteps {
public:
    uint8_t WizardStep() const { return m_step; }
    uint8_t TestedQueries() const { return m_tested; }

    // Steps 1 to 5, 8 and 9; each page takes the state of the step's row, also going back.
    void SetWizardStep(uint8_t step) { m_step = step; }
    bool PageEnabled(WizardPage page) const;

    void MarkQueryTested(uint8_t bit) { m_tested |= bit; }
    // Group 1: bits 1 and 2; 2: 4 and 8; 3: 16 and 32; 4: 64 and 128, which clears every bit when
    // complete. Any other group is never complete.
    bool IsStepGroupComplete(uint8_t group);

    // A query of the family tested with success: its bit set and, when its group is complete, its
    // step (a query without a bit goes straight to its step).
    void QueryTested(uint8_t bit, uint8_t group, uint8_t step);

private:
    uint8_t m_step = 1;
    uint8_t m_tested = 0;
};
