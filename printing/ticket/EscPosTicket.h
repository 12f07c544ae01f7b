#pragma once
// The text ticket: the content as ESC/POS commands and 40-column lines in Windows-1252 bytes, for a
// mini-printer that prints what it receives.

#include <string>

struct TicketContent;

std::string EscPosTicket(const TicketContent& ticket);

// One concept line and one totals line, in Windows-1252 bytes, ended with a line feed: the quantity
// from column 1, the description from column 7, the price ending at column 30 and the amount at
// column 40; the label ending at column 20 and the value at column 40. A long description is split
// by the price and the amount, and nothing passes column 50.
std::string EscPosConceptLine(const std::string& quantity, const std::string& description,
                              const std::string& price, const std::string& amount);
std::string EscPosTotalLine(const std::string& label, const std::string& value);
