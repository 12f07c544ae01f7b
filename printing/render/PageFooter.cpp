// The page footer: seals, chains, QR, legends and, after every other item, the column of totals.

#include "Rendering.h"

namespace render {

void TRendering::DrawFooter() {
    const SectionResult items = DrawSection(*this, FooterRules(), pageCount == 1, variant.footerWordsPicture);
    if (items.taxes.present)
        DrawTaxLines(*this, items.taxes, false);
}

} // namespace render
