#include "SeriesFolios.h"

#include "CompanyTables.h"
#include "DialogService.h"
#include "Format.h"
#include "Program.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"

#include <climits>
#include <cstdint>

namespace {

constexpr const char* kTipos[] = {"Ingreso", "Egreso", "Traslado"};

void Aviso(const std::string& texto) {
    Dialogs().MessageBox(TSeriesFolios::Titulo(), texto, MsgIcon::Warning, MsgButtons::Ok);
}

} // namespace

TSeriesFolios::TSeriesFolios(TSession& session, std::string claveEmpresa)
    : m_session(session), m_clave(std::move(claveEmpresa)) {}

std::string TSeriesFolios::Titulo() {
    return std::string(ProductName) + " Mis Series y Folios";
}

std::string TSeriesFolios::Tabla(const char* base) const {
    return CompanyTableName(base, m_clave);
}

std::string TSeriesFolios::NombreTipo(int tipo) {
    return tipo >= 1 && tipo <= 3 ? kTipos[tipo - 1] : "";
}

int TSeriesFolios::IndiceTipo(const std::string& texto) {
    for (int i = 0; i < 3; ++i)
        if (texto == kTipos[i])
            return i;
    return -1;
}

bool TSeriesFolios::SerieValida(const std::string& codigo) {
    static const std::string kEnie = "Ñ";
    size_t caracteres = 0;
    for (size_t i = 0; i < codigo.size(); ++caracteres) {
        const char c = codigo[i];
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            ++i;
        } else if (codigo.compare(i, kEnie.size(), kEnie) == 0) {
            i += kEnie.size();
        } else {
            return false;
        }
    }
    return caracteres <= 10;
}

bool TSeriesFolios::LeeFolio(const std::string& texto, int& folio) {
    const std::string t = Trim(texto);
    if (t.empty()) {
        folio = 0;
        return true;
    }
    int64_t valor = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return false;
        valor = valor * 10 + (c - '0');
        if (valor > INT_MAX)
            return false;
    }
    folio = int(valor);
    return true;
}

std::vector<TSerieFila> TSeriesFolios::Lista() {
    TQuery q(m_session);
    q.SQL.Add("select * from " + QuoteIdent(Tabla("dbseries")));
    q.Open();
    std::vector<TSerieFila> filas;
    for (q.First(); !q.Eof(); q.Next()) {
        TSerieFila f;
        f.sucname = q.FieldByName("sucname").AsString();
        f.serie = q.FieldByName("serie").AsString();
        f.fini = q.FieldByName("fini").AsInteger();
        f.fdin = q.FieldByName("fdin").AsInteger();
        f.cant = q.FieldByName("cant").AsInteger();
        f.folio = q.FieldByName("folio").AsInteger();
        f.exped = q.FieldByName("exped").AsInteger();
        f.tipo = q.FieldByName("tipo").AsInteger();
        filas.push_back(std::move(f));
    }
    q.Close();
    return filas;
}

std::vector<std::string> TSeriesFolios::Sucursales() {
    return BranchAliases(m_session, m_clave);
}

void TSeriesFolios::AgregaControl(const std::string& serie, int folio) {
    TTable control(m_session, Tabla("ctr_folios"));
    control.Open();
    control.Append();
    control.FieldByName("serie").SetAsString(serie);
    control.FieldByName("folio").SetAsInteger(folio);
    control.Post();
    control.Close();
}

ResultadoSerie TSeriesFolios::Guarda(const std::string& sucursal, bool haySucursal, const std::string& serie,
                                     const std::string& folioInicial, const std::string& folioFinal,
                                     const std::string& tipo, int& cantidad) {
    if (!haySucursal) {
        Aviso("No ha configurado ninguna matriz/sucursal!");
        return ResultadoSerie::SinSucursal;
    }
    const int indice = IndiceTipo(Trim(tipo));

    int fini = 0;
    int fdin = 0;
    const bool folios = LeeFolio(folioInicial, fini) && LeeFolio(folioFinal, fdin);
    const int64_t cant = int64_t(fdin) - int64_t(fini) + 1;
    if (!folios || cant > INT_MAX) {
        Aviso("Los folios deben ser números enteros entre 0 y 2147483647");
        return ResultadoSerie::FolioInvalido;
    }
    cantidad = int(cant);
    if (cant < 1) {
        Aviso("No se pueden agregar los folios porque,¡El folio inicial es mayor o igual al folio final!");
        return ResultadoSerie::RangoInvertido;
    }

    const std::string codigo = AnsiUpperCase(Trim(serie));
    if (!SerieValida(codigo)) {
        Aviso("La serie solo puede contener letras y números, hasta 10 caracteres");
        return ResultadoSerie::SerieInvalida;
    }

    const std::string tabla = QuoteIdent(Tabla("dbseries"));
    TQuery existe(m_session);
    existe.SQL.Add("select * from " + tabla + " where coalesce(serie, '') = :serie");
    existe.ParamByName("serie").SetAsString(codigo);
    existe.Open();
    const bool nueva = existe.IsEmpty();
    existe.Close();

    const std::string nombre = Trim(sucursal);
    // The fields of a dbseries record that both a new series and a change write.
    auto escribeRango = [&](TTable& series) {
        series.FieldByName("sucname").SetAsString(nombre);
        series.FieldByName("serie").SetAsString(codigo);
        series.FieldByName("fini").SetAsInteger(fini);
        series.FieldByName("fdin").SetAsInteger(fdin);
        series.FieldByName("cant").SetAsInteger(cantidad);
        series.FieldByName("folio").SetAsInteger(fini);
        series.FieldByName("tipo").SetAsInteger(indice + 1);
    };
    if (nueva) {
        m_session.StartTransaction();
        try {
            TTable series(m_session, Tabla("dbseries"));
            series.Open();
            series.Append();
            escribeRango(series);
            series.FieldByName("exped").SetAsInteger(0);
            series.Post();
            series.Close();
            AgregaControl(codigo, fini - 1);
            m_session.Commit();
        } catch (...) {
            m_session.Rollback();
            throw;
        }
        return ResultadoSerie::Agregada;
    }

    TQuery propia(m_session);
    propia.SQL.Add("select * from " + tabla + " where sucname = :sucname and coalesce(serie, '') = :serie");
    propia.ParamByName("sucname").SetAsString(sucursal);
    propia.ParamByName("serie").SetAsString(codigo);
    propia.Open();
    const bool deEstaSucursal = !propia.IsEmpty();
    propia.Close();
    if (!deEstaSucursal) {
        Aviso("No se pueden agregar los folios porque,¡La serie que intenta agregar le pertenece a otra "
              "sucursal! ");
        return ResultadoSerie::OtraSucursal;
    }

    if (Dialogs().MessageBox(Titulo(), "La serie ya existe, ¿Desea modificar los datos?", MsgIcon::Question,
                             MsgButtons::YesNo) != ModalResult::Yes)
        return ResultadoSerie::SinCambios;

    TTable series(m_session, Tabla("dbseries"));
    OpenFilteredIgnoringCase(series, "(sucname = ?) AND (coalesce(serie, '') = ?)",
                             {DbValue(nombre), DbValue(codigo)});
    ResultadoSerie resultado = ResultadoSerie::RangoRechazado;
    if (!series.IsEmpty() && series.FieldByName("fdin").AsInteger() < fini) {
        m_session.StartTransaction();
        try {
            series.Edit();
            escribeRango(series);
            series.Post();
            AgregaControl(codigo, fini - 1);
            m_session.Commit();
        } catch (...) {
            m_session.Rollback();
            throw;
        }
        resultado = ResultadoSerie::Modificada;
    } else {
        Aviso("No se puede modificar los datos porque,¡El folio inicial que coloco es menor o igual al Folio "
              "final! ");
    }
    series.SetFiltered(false);
    series.Close();
    return resultado;
}

bool TSeriesFolios::Elimina(const std::string& sucname, const std::string& serie) {
    TTable series(m_session, Tabla("dbseries"));
    OpenFilteredIgnoringCase(series, "(sucname = ?) AND (coalesce(serie, '') = ?)",
                             {DbValue(sucname), DbValue(serie)});
    bool borrada = false;
    if (!series.IsEmpty()) {
        series.First();
        series.Delete();
        borrada = true;
    }
    series.SetFiltered(false);
    series.Close();
    return borrada;
}
