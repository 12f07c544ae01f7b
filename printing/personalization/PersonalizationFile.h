#pragma once
// A print personalisation: the file Personalizaciones/<name>/<name>.xml of the program folder.
// Its document element holds `allPages` (elements printed on every page) and `lastPage` (elements
// printed on the last page); either may be missing. Their children named image, campoAdicional,
// etiqueta, leyenda or firma are the elements, in document order; other children are ignored.

#include "PersonalizationElements.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Personalizacion {

using TElemento = std::variant<TImagen, TCampoAdicional, TEtiqueta, TLeyenda, TFirma>;
using TElementos = std::vector<TElemento>;

struct TPersonalizacion {
    TElementos allPages;
    TElementos lastPage;
};

// The folder that holds every personalisation, below the program folder.
std::string Carpeta(const std::string& programFolder);
// The personalisation file of `name`; nothing when the name is no plain folder name (empty, ".",
// "..", or with a path separator), so that a name never reaches outside the folder.
std::optional<std::string> Archivo(const std::string& programFolder, const std::string& name);

// Reads the file (no network, DTD or entities). A file that is not well-formed XML throws
// EXMLDocError, an integer attribute that is no decimal number EConvertError.
TPersonalizacion Lee(const std::string& file);

// The id of any element.
const std::string& IdDe(const TElemento& element);

} // namespace Personalizacion
