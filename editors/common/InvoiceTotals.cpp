#include "InvoiceTotals.h"

#include "Format.h"
#include "Rounding.h"
#include "WrittenAmount.h"

namespace {

bool Contiene(const std::string& texto, const char* parte) {
    return texto.find(parte) != std::string::npos;
}

double Redondea2(double x) {
    return RoundTo2or6(false, x);
}

double Redondea6(double x) {
    return RoundTo2or6(true, x);
}

// The value after the first "=" of a line of the price file.
double ValorDeLinea(const std::vector<std::string>& lineas, int linea) {
    const std::string& texto = lineas.at(size_t(linea));
    const size_t igual = texto.find('=');
    return StrToFloat(igual == std::string::npos ? std::string() : texto.substr(igual + 1));
}

// A row's IEPS amount as its text holds it, exactly: the text is the shortest decimal of the
// amount, so its digits, not the binary value they stand for, decide a half cent. A text in the
// exponent form of a tiny amount is read as its number.
TWrittenAmount IepsDeFila(const std::string& texto) {
    if (const std::optional<TWrittenAmount> exacto = TWrittenAmount::Parse(Trim(texto)))
        return *exacto;
    return TWrittenAmount::Of(NumeroDeCaja(texto), TWrittenAmount::kMaxDecimals);
}

// The IEPS of the rows, rate by rate in order of first appearance: each rate's amount is the sum of
// its rows, each row rounded as it is added (the label pattern at each step), and the IEPS total is
// the sum of the rates' amounts as they are written. The document writes one IEPS element per rate
// and its transferred total from the IEPS total, so both come from the same rounded figures: a
// total summed apart in binary rounds a half cent its own way (30 % of 21.85 alone was written
// 6.55, while 11.46 + 6.555 rounded to 18.02) and leaves the total a cent from its elements.
class TIepsPorTasa {
public:
    explicit TIepsPorTasa(bool precision) : m_decimales(precision ? 6 : 2) {}
    void Suma(const std::string& tasa, const TWrittenAmount& importe) {
        const int indice = m_lista.IndexOfName(tasa);
        if (indice < 0) {
            m_lista.Add(tasa + "=");
            m_montos.push_back(TWrittenAmount());
        }
        const size_t at = indice < 0 ? m_montos.size() - 1 : size_t(indice);
        m_montos[at] = (m_montos[at] + importe).Rounded(m_decimales);
    }
    // name = the rate text, value = its amount with thousands separators.
    TStringList Lista() const {
        TStringList lista = m_lista;
        for (int i = 0; i < lista.Count(); ++i)
            lista.SetStrings(i, lista.Names(i) + "=" +
                                    FormatFloat(TTotalesFactura::PatronEtiqueta(m_decimales == 6),
                                                static_cast<double>(m_montos[size_t(i)].Value())));
        return lista;
    }
    TWrittenAmount Total() const {
        TWrittenAmount total;
        for (const TWrittenAmount& monto : m_montos)
            total += monto;
        return total.Rounded(m_decimales);
    }

private:
    int m_decimales;
    TStringList m_lista;
    std::vector<TWrittenAmount> m_montos;
};

// The total as the sum of the parts as the document writes them: the subtotal and the IVA with
// the precision's decimals, the IEPS as the amounts of its rates, the discount, the retained IVA,
// the ISN, ISSH, RSF, the local taxes and the services with two. Summed unrounded, an IVA and a
// retention and ISN of six decimals could leave the total a cent from the sum the document shows.
double TotalEscrito(const TResultadoTotales& r, const TOpcionesTotales& op, const TWrittenAmount& ieps) {
    const int decimales = op.precision ? 6 : 2;
    const auto escrito = [](double valor, int d) { return TWrittenAmount::Of(valor, d); };
    TWrittenAmount total = escrito(r.subtotal, decimales) - escrito(r.descuento, 2) +
                           escrito(r.iva, decimales) + ieps + escrito(r.localTrasladado, 2) -
                           escrito(r.ivaRetenido, 2) - escrito(r.localRetenido, 2) - escrito(r.isn, 2) +
                           escrito(r.issh, 2) - escrito(r.rsf, 2);
    if (op.servicios)
        total += escrito(op.montoServicios, 2);
    return static_cast<double>(total.Value());
}

} // namespace

double NumeroDeCaja(const std::string& texto) {
    double valor = 0;
    return TryStrToFloat(texto, valor) ? valor : 0;
}

double MonedaDeCaja(const std::string& texto) {
    return RoundTo4(NumeroDeCaja(texto));
}

TCifraConcepto CifraDeCaja(const std::string& texto) {
    double valor = 0;
    if (!TryStrToFloat(texto, valor))
        return {0, texto};
    const size_t punto = texto.find('.');
    const size_t ultimo = texto.find_last_of("0123456789");
    if (punto == std::string::npos || ultimo == std::string::npos || ultimo <= punto || ultimo - punto <= 6)
        return {Redondea6(valor), texto};
    const double redondeado = Redondea6(valor);
    return {redondeado, FormatFloat("0.######", redondeado)};
}

const char* TTotalesFactura::PatronEtiqueta(bool precision) {
    return precision ? "###,###,##0.000000" : "###,###,##0.00";
}

const char* TTotalesFactura::PatronImporte(bool precision) {
    return precision ? "########0.000000" : "########0.00";
}

std::string TTotalesFactura::Etiqueta(double monto, bool precision) {
    return "$  " + FormatFloat(PatronEtiqueta(precision), monto);
}

int TTotalesFactura::LineaPrecioCombustible(const std::string& descripcion) {
    if (descripcion == "COMBUSTIBLE 32011 PEMEX MAGNA")
        return 1;
    if (descripcion == "COMBUSTIBLE 32012 PEMEX PREMIUM")
        return 4;
    if (descripcion == "COMBUSTIBLE 34006 PEMEX DIESEL")
        return 7;
    return -1;
}

TResultadoTotales TTotalesFactura::Calcula(TConceptTable& tabla, int n, const TOpcionesTotales& op) {
    TResultadoTotales r;
    r.tasaRetenida = op.tasaRetenida;
    r.textoIva = op.iva;

    // The IVA type follows the rows' marks: all exempt, all at rate 0, or normal.
    if (n > 0) {
        bool todasExentas = true;
        bool algunaTasa0 = false;
        bool todasTasa0 = true;
        for (int i = 1; i <= n; ++i) {
            const std::string& marcas = tabla.At(colMarcas, i);
            todasExentas = todasExentas && Contiene(marcas, "ivae");
            algunaTasa0 = algunaTasa0 || Contiene(marcas, "ivat");
            todasTasa0 = todasTasa0 && Contiene(marcas, "ivat");
        }
        if (todasExentas && !algunaTasa0) {
            r.tipoIva = TipoIva::Exento;
            r.textoIva = "0";
            r.ivaHabilitado = false;
        } else if (todasTasa0) {
            r.tipoIva = TipoIva::Tasa0;
            r.textoIva = "0";
            r.ivaHabilitado = false;
        } else {
            r.tipoIva = TipoIva::Normal;
            r.textoIva = op.ivaNormal;
            r.ivaHabilitado = true;
        }
    }

    const double factorIva = NumeroDeCaja(r.textoIva) / 100;
    const double porcentajeDescuento = NumeroDeCaja(op.descuento);
    const double factorDescuento = porcentajeDescuento / 100;
    TIepsPorTasa iepsPorTasa(op.precision);

    double subtotal = 0;
    double descuento = 0;
    double base = 0;
    double baseIssh = 0;
    double baseRsf = 0;
    for (int i = 1; i <= n; ++i) {
        const double importe = StrToFloat(tabla.At(colImporte, i));
        descuento += importe * factorDescuento;
        const double descuentoFila = Redondea2(importe * factorDescuento);

        const std::string& descripcion = tabla.At(colDescripcion, i);
        double neto = importe - descuentoFila;
        if (const int linea = LineaPrecioCombustible(descripcion); linea >= 0)
            neto = StrToFloat(tabla.At(colCantidad, i)) * ValorDeLinea(op.preciosCombustible, linea) /
                   (op.cartaPorte ? 1.16 : 1.0);

        std::string textoDescripcion = descripcion;
        if (factorDescuento > 0)
            textoDescripcion += " Dscto. " + op.descuento + "%";
        r.filas.push_back({tabla.At(colUnidad, i), textoDescripcion, tabla.At(colCantidad, i),
                           tabla.At(colPrecio, i), tabla.At(colImporte, i)});

        subtotal += importe;
        const std::string& marcas = tabla.At(colMarcas, i);
        if (Contiene(marcas, "issh")) {
            r.eleccionIsshRsf = "ISSH";
            baseIssh += op.cartaPorte ? neto : Redondea2(neto);
        }
        if (Contiene(marcas, "isf")) {
            r.eleccionIsshRsf = "RSF";
            baseRsf += neto;
        }
        if (const std::string& porcentaje = tabla.At(colPorcentajeIEPS, i); !porcentaje.empty())
            tabla.At(colImporteIEPS, i) =
                FloatToStr(NumeroDeCaja(porcentaje) * (importe - importe / 100 * porcentajeDescuento) / 100);
        if (Contiene(marcas, "ieps"))
            iepsPorTasa.Suma(tabla.At(colTasaIEPS, i), IepsDeFila(tabla.At(colImporteIEPS, i)));
        if (!Contiene(marcas, "ivae") && !Contiene(marcas, "ivat"))
            base += neto;
    }

    r.iepsPorTasa = iepsPorTasa.Lista();
    const TWrittenAmount ieps = iepsPorTasa.Total();
    r.ieps = static_cast<double>(ieps.Value());
    r.descuento = Redondea2(descuento);
    r.iva = (base + r.ieps) * factorIva;
    if (op.retieneIva) {
        if (op.tasaRetenida == 100) {
            r.ivaRetenido = r.iva;
        } else {
            r.tasaRetenida = Redondea6(2.0 / 3.0 * factorIva);
            r.ivaRetenido = RoundTo2or6(!op.cartaPorte, base * r.tasaRetenida);
        }
    }
    if (op.isn)
        r.isn = RoundTo2or6(!op.cartaPorte, (subtotal - r.descuento) * MonedaDeCaja(op.tasaIsn) / 100);
    const double tasaIsshRsf = NumeroDeCaja(op.tasaIsshRsf);
    r.issh = Redondea2(baseIssh * tasaIsshRsf / 100);
    r.rsf = Redondea2(baseRsf * tasaIsshRsf / 100);
    r.subtotal = subtotal;
    const double neto = r.subtotal - r.descuento;
    r.localTrasladado = Redondea2(neto * MonedaDeCaja(op.tasaLocalTrasladado) / 100);
    r.localRetenido = Redondea2(neto * MonedaDeCaja(op.tasaLocalRetenido) / 100);
    r.localTrasladadoTotal = r.localTrasladado + r.issh + r.ieps;
    r.localRetenidoTotal = r.localRetenido + r.rsf + r.isn;
    r.total = TotalEscrito(r, op, ieps);
    return r;
}

TEtiquetasTotales TTotalesFactura::Etiquetas(const TResultadoTotales& r, bool precision, bool cartaPorte) {
    TEtiquetasTotales e;
    e.subtotal = Etiqueta(r.subtotal, precision);
    e.descuento = Etiqueta(r.descuento, precision);
    e.ieps = Etiqueta(r.ieps, precision);
    e.iva = Etiqueta(r.iva, precision);
    e.ivaRetenido = Etiqueta(r.ivaRetenido, precision);
    e.isn = Etiqueta(r.isn, precision);
    e.isshRsf = Etiqueta(r.rsf > 0 ? r.rsf : r.issh, precision);
    const char* local = PatronImporte(cartaPorte && precision);
    e.localTrasladado = "$  " + FormatFloat(local, r.localTrasladado);
    e.localRetenido = "$  " + FormatFloat(local, r.localRetenido);
    e.total = Etiqueta(r.total, precision);
    return e;
}
