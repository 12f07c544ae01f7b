#pragma once
// The fifteen query boxes of the bridge settings wizard: the settings key each one fills, the
// placeholder its test asks a value for, the texts of that question and of its refusal, and the
// bit, group and step of the wizard that a successful test reaches.

#include "BridgeSettings.h"

#include <array>
#include <cstdint>

struct QueryMember {
    BridgeQuery Key;
    const char* Placeholder;
    const char* Caption; // of the input box
    const char* Prompt;
    const char* Refusal; // an empty value
    uint8_t Bit;         // 0: none
    uint8_t Group;       // 0: none
    uint8_t Step;
};

// In the order of the settings file's ODBC save.
const std::array<QueryMember, kWizardQueryCount>& QueryFamily();
