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

class TXMLNode;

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
    template <class Extra> void LoadShared(const TXMLNode& node, Extra extra);
    void LoadShared(const TXMLNode& node);
};

class TCampoAdicional : public TElementoTexto {
public:
    TCampoAdicional& LoadFromNode(const TXMLNode& node);
};

class TEtiqueta : public TElementoTexto {
public:
    TEtiqueta& LoadFromNode(const TXMLNode& node);
};

class TLeyenda : public TElementoTexto {
public:
    TLeyenda& LoadFromNode(const TXMLNode& node);
};

class TFirma : public TElementoTexto {
public:
    int height = 0;
    std::string campo;

    TFirma& LoadFromNode(const TXMLNode& node);
};
