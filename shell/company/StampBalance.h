#pragma once
// The stamp balance that the company opening reports: one query to the stamping client per series
// of the company, summed up in one text.

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The stamping client's balance reply for an issuer RFC and a series.
using ConsultaSaldo = std::function<std::string(const std::string& rfc, const std::string& serie)>;

struct ReporteTimbres {
    std::string texto;               // "Usted dispone de:" and one line per series that answered
    bool reportado = false;          // some series answered with a balance
    std::vector<std::string> fallos; // the error texts replied, each once, in order
    // The series the service did not answer for (an empty reply, its "Error 900"): their count is
    // not known, which is not the same as none.
    std::vector<std::string> sinRespuesta;
};

// Asks for the balance of each series in order. A reply beginning "101" gives the count, read from
// its seventh character up to the first blank; any other reply adds no count, and its text (when
// there is one) is kept among the failures. Throws (Exception,
// EConvertError or whatever the client raises) on a failing call, a count that is not a whole
// number, or a reply with no blank after the count.
ReporteTimbres ConsultaTimbres(const std::vector<std::string>& series, const std::string& rfc,
                               const ConsultaSaldo& consulta);

// What the balance query of one series gave: its reply, or what the client raised; neither when it
// did not end in time.
struct RespuestaSerie {
    bool termino = false;
    std::string texto;
    std::exception_ptr fallo;
};

// The clock a wait is measured by: the system's steady clock, or a test's own.
using Reloj = std::function<std::chrono::steady_clock::time_point()>;

// Asks for the balance of every series at once, each on a thread of its own, so that a busy service
// costs one wait and not one per series; `mientras` runs every few tens of milliseconds on the
// calling thread until every series answered or `limite` passed by `ahora`. A query still running
// then is left to end on its own, its series without an answer.
std::map<std::string, RespuestaSerie> ConsultaALaVez(const std::vector<std::string>& series,
                                                     const std::string& rfc, const ConsultaSaldo& consulta,
                                                     std::chrono::steady_clock::time_point limite,
                                                     const std::function<void()>& mientras,
                                                     const Reloj& ahora = std::chrono::steady_clock::now);
// The replies as a query: the reply of the series, what it raised (raised again), or none (an empty
// reply: the service did not answer) when it did not end in time.
ConsultaSaldo RespuestasDadas(std::map<std::string, RespuestaSerie> respuestas);
// The series among `series` whose query had not ended when the wait stopped, each once, in order.
std::vector<std::string> SinTerminar(const std::vector<std::string>& series,
                                     const std::map<std::string, RespuestaSerie>& respuestas);
// Why those series have no answer: the wait for the service stopped after `espera`. Empty when
// every series' query ended.
std::string SinTiempo(const std::vector<std::string>& sinTerminar, std::chrono::seconds espera);

// The warning of a query where no series answered with a balance: "Usted no dispone de timbrados
// para facturar." and, a line each, the error texts the service gave instead. When the service did
// not answer for some series, it says so (SinRespuesta) in place of the first line; when it could
// not use its ledger ("Error 901", a file of it that cannot be read or written), that no count is
// known.
std::string SinTimbres(const ReporteTimbres& reporte);
// The line that names the series the service did not answer for; empty when it answered for all.
std::string SinRespuesta(const ReporteTimbres& reporte);

// The stamping account of the program: id and word, read from the stamping client's settings in
// the folder Lib ("KRT741122HX5" and "patovelum" when they are not set). A settings file that cannot
// be read, or is damaged, throws EIniFileException naming it.
struct CuentaTimbrado {
    std::string id;
    std::string palabra;
};
CuentaTimbrado LeeCuentaTimbrado();

// The balance operation of the stamping client "Lib/libTimbradoZLQ.so" with the program's account.
std::string SaldoDelCliente(const std::string& rfc, const std::string& serie);
