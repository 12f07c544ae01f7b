#pragma once
// Where the sealer writes in a CFDI text: inside the empty values of the root element's own
// `sello` and `certificado` attributes, and nowhere else (not in a comment, a processing
// instruction, another attribute's value or another element that happens to hold `sello=""`).

#include <cstddef>
#include <optional>
#include <string_view>

struct SealSlots {
    // Offsets just after the opening quote of each empty value; nothing when the root element has
    // no such attribute or its value is not empty.
    std::optional<size_t> sello;
    std::optional<size_t> certificado;
};

// `text` is a well-formed document without a document type declaration (the sealer parsed it
// first), so its root start tag follows only the declaration, comments, processing instructions
// and blanks.
SealSlots FindSealSlots(std::string_view text);
