#pragma once
// The bridge windows' controls that carry a caption: made on their parent, the caption set before
// the place, as a label sizes itself to its caption first.

#include "Controls.h"

template <class T>
T* Placed(TWinControl* parent, const char* caption, int left, int top, int width, int height) {
    auto* control = new T(parent);
    control->SetCaption(caption);
    control->SetBounds(left, top, width, height);
    return control;
}
