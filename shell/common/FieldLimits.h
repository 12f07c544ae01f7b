#pragma once
// Text boxes whose text is stored in a table field take no more characters than the field holds,
// so the user meets the limit while typing, not as the table's refusal on saving.

#include <initializer_list>
#include <string>
#include <utility>

class TEdit;

// Characters a text field of a catalogue table holds; 0 for a field that is not text or unknown.
int FieldSize(const std::string& table, const std::string& field);

// Lowers each box's limit to its field's size; a smaller limit the box already has stays.
void LimitToFields(const std::string& table, std::initializer_list<std::pair<TEdit*, const char*>> boxes);
