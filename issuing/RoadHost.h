#pragma once
// What every issuing road asks of the window it runs for; without a window nothing happens. Each
// document kind's host adds its own labels and steps.

#include "DocumentOptions.h"

#include <cstdint>
#include <string>

class TRoadHost {
public:
    virtual ~TRoadHost() = default;
    // The options read for the document become the window's.
    virtual void ApplyOptions(const TDocumentOptions&) {}
    // The labels the validation may turn red, all black again.
    virtual void LabelsBlack() {}
    // The window's "Generar" and "Limpiar Campos" buttons disabled while the road runs.
    virtual void SetBusy(bool) {}
    virtual void ProcessMessages() {}
    // Free physical memory in MB; 0 when unknown.
    virtual int64_t FreeMemoryMB() { return 0; }
    // The window emptied for the next document.
    virtual void ClearDocument() {}
    virtual void Minimize() {}
    virtual void ShowPreview(const std::string& /*pdfPath*/) {}
};
