// Whether any document editor exists: the advanced settings wait while one does. The editors'
// window pointers are their units' globals; this asks only whether they are set.

#include "WindowsToCome.h"

class TForm8;
class TForm13;
class TForm39;
extern TForm8* Form8;
extern TForm13* Form13;
extern TForm39* Form39;

namespace VentanaPorVenir {

bool ExisteEditor() {
    return Form8 != nullptr || Form13 != nullptr || Form39 != nullptr;
}

} // namespace VentanaPorVenir
