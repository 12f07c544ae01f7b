#pragma once
// "Generar Carta Porte" of the waybill window: the snapshot of TForm39 (its boxes, the waybill's
// state and the window's data) and the waybill's issuing road run on it, the window as its host.

#include "WaybillRoad.h"
#include "WaybillSnapshot.h"

class TForm39;

namespace Unit39 {

// The waybill as the window holds it now; the caller recalculates the totals first.
TWaybillSnapshot Snapshot(const TForm39& form);
// Recalculates the totals, takes the snapshot and runs the road; every message is a box.
TWaybillRoad::Outcome GenerateWaybill(TForm39& form);

} // namespace Unit39
