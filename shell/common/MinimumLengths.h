#pragma once
// The minimum-length checks of a capture: each box's text against the characters it needs.

#include "Format.h"

#include <initializer_list>
#include <string>
#include <vector>

template <class Field> struct MinimumLength {
    Field field;
    const std::string* text;
    size_t minimum; // in characters, not bytes
};

// The fields whose text is shorter than its minimum, in the order of the rules.
template <class Field> std::vector<Field> FieldsTooShort(std::initializer_list<MinimumLength<Field>> rules) {
    std::vector<Field> shortFields;
    for (const MinimumLength<Field>& rule : rules)
        if (Utf8Length(*rule.text) < rule.minimum)
            shortFields.push_back(rule.field);
    return shortFields;
}
