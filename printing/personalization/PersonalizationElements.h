#pragma once
// The elements of a print personalisation file, one reader class per element name:
//
//   image           TImagen          id; x, y, width, height, proportional
//   campoAdicional  TCampoAdicional  id, alineacion, color, default, fuente, tipoFuente; x, y, size, width
//   etiqueta        TEtiqueta        as campoAdicional
//   leyenda         TLeyenda         as campoAdicional
//   firma           TFirma           as campoAdicional, plus campo; plus height
//
// LoadFromNode takes the attributes whose names match exactly (letter case included) and ignores
// the others; an integer attribute must hold decimal integer text, else EConvertError. What the
// values mean on the page is written in Viewer.h, beside the library that draws them.

#include <string>
#include <utility>
#include <vector>

class TXMLNode;

// An element's attributes in document order, as (qualified name, value).
using TAtributos = std::vector<std::pair<std::string, std::string>>;

class TImagen {
public:
    int width = 0;
    int height = 0;
    std::string id;
    int x = 0;
    int y = 0;
    int proportional = 0;

    const std::string& Id() const { return id; }
    TImagen& LoadFromNode(const TXMLNode& node);
    // The same from the attributes alone, as a file read without its tree gives them.
    TImagen& LoadFromAttributes(const TAtributos& attributes);
};

// What the three text elements share: a value placed in a font, a colour and an alignment.
class TElementoTexto {
public:
    std::string id;
    int x = 0;
    int y = 0;
    std::string color;
    std::string fuente;
    int size = 0;
    std::string alineacion;
    std::string default_; // the attribute "default"
    std::string tipoFuente;
    int width = 0;

    const std::string& Id() const { return id; }

protected:
    // Takes the shared attributes; `extra` gets each attribute first, true when it took it.
    template <class Extra> void LoadShared(const TAtributos& attributes, Extra extra);
    void LoadShared(const TAtributos& attributes);
};

class TCampoAdicional : public TElementoTexto {
public:
    TCampoAdicional& LoadFromNode(const TXMLNode& node);
    TCampoAdicional& LoadFromAttributes(const TAtributos& attributes);
};

class TEtiqueta : public TElementoTexto {
public:
    TEtiqueta& LoadFromNode(const TXMLNode& node);
    TEtiqueta& LoadFromAttributes(const TAtributos& attributes);
};

class TLeyenda : public TElementoTexto {
public:
    TLeyenda& LoadFromNode(const TXMLNode& node);
    TLeyenda& LoadFromAttributes(const TAtributos& attributes);
};

class TFirma : public TElementoTexto {
public:
    int height = 0;
    std::string campo;

    TFirma& LoadFromNode(const TXMLNode& node);
    TFirma& LoadFromAttributes(const TAtributos& attributes);
};
