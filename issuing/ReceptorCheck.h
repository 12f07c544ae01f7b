#pragma once
// The receptor's address as every issuing road validates it.

#include "ClienteDestino.h"

#include <string>

// The RFC of the general public: its documents carry no address but the country.
inline constexpr const char* kGenericRfc = "XAXX010101000";

// A country of 3 characters or more, and unless the RFC is the generic one, street, locality,
// municipality and state of 3 or more and both house numbers.
bool ReceptorAddressComplete(const std::string& rfc, const TReceptorCliente& receptor);
