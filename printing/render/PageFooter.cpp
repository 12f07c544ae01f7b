// The page footer: seals, chains, QR, legends and, after every other item, the column of totals.

#include "Rendering.h"

namespace render {

void TRendering::DrawFooter() {
    const TLayoutFile format(variant.formatFile);
    const LayoutConfig config = format.Config();
    const SectionResult items =
        DrawSection(*this, format, FooterRules(), CountPages(config) == 1, variant.footerWordsPicture);
    if (items.taxes.present)
        DrawTaxLines(*this, items.taxes, false);
}

} // namespace render
