/*
 * Asks the stamping service how many stamps remain for each serie. SaldoDelCliente makes one call
 * with the account read from the settings file. ConsultaALaVez runs one call per distinct serie on
 * detached threads and waits until all end or a deadline passes. RespuestasDadas turns the
 * collected answers back into a ConsultaSaldo, so ConsultaTimbres can build the report from them
 * without calling again. SinTerminar, SinTiempo, SinRespuesta and SinTimbres turn unfinished,
 * missing and failed answers into messages for the user.
 */
#include "StampBalance.h"

#include "Exceptions.h"
#include "FileContents.h"
#include "Format.h"
#include "IniFiles.h"
#include "Program.h"
#include "SecretStore.h"
#include "StampSettings.h"
#include "TimbradoZLQ.h"
#include "bstr.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// Series are reported in the order given. An empty reply, or one containing "Error 900", goes to
// sinRespuesta. Any non-empty reply that does not start with "101" is kept once in fallos, so one
// reply can land in both lists.
ReporteTimbres ConsultaTimbres(const std::vector<std::string>& series, const std::string& rfc,
                               const ConsultaSaldo& consulta) {
    ReporteTimbres reporte;
    reporte.texto = "Usted dispone de:";
    for (const std::string& serie : series) {
        const std::string respuesta = consulta(rfc, serie);
        if (respuesta.empty() || respuesta.find("Error 900") != std::string::npos)
            reporte.sinRespuesta.push_back(serie);
        // A reply shorter than three characters does not match, so an empty reply is skipped here.
        if (respuesta.compare(0, 3, "101") != 0) {
            if (!respuesta.empty() &&
                std::find(reporte.fallos.begin(), reporte.fallos.end(), respuesta) == reporte.fallos.end())
                reporte.fallos.push_back(respuesta);
            continue;
        }
        // The count is the text after the first six characters, up to the next blank. If that text
        // reads "57 restantes" for serie A, the line added is "57 timbrados para la serie A".
        const std::string resto = respuesta.size() > 6 ? respuesta.substr(6) : std::string();
        const size_t blanco = resto.find(' ');
        if (blanco == std::string::npos)
            throw Exception("Respuesta sin blanco tras el numero de timbres: " + respuesta);
        const int cuenta = StrToInt(resto.substr(0, blanco));
        reporte.texto += '\n';
        reporte.texto += std::to_string(cuenta);
        // An empty serie name stands for stamping without a serie.
        if (serie.empty()) {
            reporte.texto += " timbrados sin serie";
        } else {
            reporte.texto += " timbrados para la serie ";
            reporte.texto += serie;
        }
        // Set once at least one count line has been added.
        reporte.reportado = true;
    }
    return reporte;
}

std::map<std::string, RespuestaSerie> ConsultaALaVez(const std::vector<std::string>& series,
                                                     const std::string& rfc, const ConsultaSaldo& consulta,
                                                     std::chrono::steady_clock::time_point limite,
                                                     const std::function<void()>& mientras,
                                                     const Reloj& ahora) {
    // Shared with the threads, which may outlive this call.
    struct Estado {
        std::mutex guarda;
        std::condition_variable listo;
        std::map<std::string, RespuestaSerie> respuestas;
        size_t faltan = 0;
    };
    // The state is held by a shared pointer, so detached threads that finish after the deadline
    // still write into live memory.
    auto estado = std::make_shared<Estado>();
    std::vector<std::string> distintas;
    // Duplicates are dropped: {"A","B","A"} starts two threads and sets faltan to 2.
    for (const std::string& serie : series)
        if (std::find(distintas.begin(), distintas.end(), serie) == distintas.end())
            distintas.push_back(serie);
    estado->faltan = distintas.size();
    for (const std::string& serie : distintas) {
        // Each serie's entry is created now with termino false, so a serie still running at the
        // deadline appears in the result and SinTerminar finds it.
        estado->respuestas[serie];
        // The query, RFC and serie are copied into each thread, since the thread may outlive the
        // caller's objects.
        std::thread([estado, consulta, rfc, serie] {
            RespuestaSerie r;
            try {
                r.texto = consulta(rfc, serie);
            } catch (...) {
                // The exception is kept and rethrown later by RespuestasDadas.
                r.fallo = std::current_exception();
            }
            r.termino = true;
            // The lock is taken only to store the result, so the service calls themselves run side
            // by side.
            std::lock_guard<std::mutex> lock(estado->guarda);
            estado->respuestas[serie] = std::move(r);
            --estado->faltan;
            estado->listo.notify_all();
        }).detach();
    }
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(estado->guarda);
            // Each wait lasts at most 40 ms, so mientras runs regularly. The predicate covers
            // wakeups that come before any thread has finished.
            estado->listo.wait_for(lock, std::chrono::milliseconds(40), [&] { return estado->faltan == 0; });
            // Returning the member copies the map under the lock, so threads that finish later
            // change only the shared state, not the returned copy.
            if (estado->faltan == 0 || ahora() >= limite)
                return estado->respuestas;
        }
        // The lock is released before mientras runs, so threads can record answers meanwhile.
        if (mientras)
            mientras();
    }
}

ConsultaSaldo RespuestasDadas(std::map<std::string, RespuestaSerie> respuestas) {
    // An unknown or unfinished serie gives an empty reply, which ConsultaTimbres counts as no
    // answer; a stored failure is rethrown.
    return [respuestas = std::move(respuestas)](const std::string&, const std::string& serie) {
        const auto it = respuestas.find(serie);
        if (it == respuestas.end() || !it->second.termino)
            return std::string();
        if (it->second.fallo)
            std::rethrow_exception(it->second.fallo);
        return it->second.texto;
    };
}

// Lists, once each and in input order, the series whose entry exists but has not finished; series
// absent from the map are ignored.
std::vector<std::string> SinTerminar(const std::vector<std::string>& series,
                                     const std::map<std::string, RespuestaSerie>& respuestas) {
    std::vector<std::string> sinTerminar;
    for (const std::string& serie : series) {
        const auto it = respuestas.find(serie);
        if (it != respuestas.end() && !it->second.termino &&
            std::find(sinTerminar.begin(), sinTerminar.end(), serie) == sinTerminar.end())
            sinTerminar.push_back(serie);
    }
    return sinTerminar;
}

// For example, {"A",""} with 30 seconds ends in "... 30 segundos ... para las series A, sin
// serie."
std::string SinTiempo(const std::vector<std::string>& sinTerminar, std::chrono::seconds espera) {
    if (sinTerminar.empty())
        return std::string();
    std::string series;
    for (const std::string& serie : sinTerminar)
        series += (series.empty() ? "" : ", ") + (serie.empty() ? std::string("sin serie") : serie);
    return "La apertura esperó " + std::to_string(espera.count()) +
           " segundos al servicio de timbrado y no tuvo su respuesta para " +
           (sinTerminar.size() == 1 ? "la serie " : "las series ") + series + ".";
}

std::string SinRespuesta(const ReporteTimbres& reporte) {
    if (reporte.sinRespuesta.empty())
        return std::string();
    std::string series;
    for (const std::string& serie : reporte.sinRespuesta)
        series += (series.empty() ? "" : ", ") + (serie.empty() ? std::string("sin serie") : serie);
    return "El servicio de timbrado no respondió al consultar los timbrados de " +
           std::string(reporte.sinRespuesta.size() == 1 ? "la serie " : "las series ") + series +
           ": no se sabe cuántos le quedan.";
}

std::string SinTimbres(const ReporteTimbres& reporte) {
    // A service that cannot use its ledger (a file of it another user's, say) knows nothing of the
    // stamps left; its reply names the file and why.
    const bool sinLibro = std::any_of(reporte.fallos.begin(), reporte.fallos.end(),
                                      [](const std::string& f) { return f.rfind("Error 901", 0) == 0; });
    // The first message that applies is chosen: series with no answer, then a reply starting
    // "Error 901", then no stamps at all. Each failed reply is appended after it on its own line.
    std::string texto = !reporte.sinRespuesta.empty() ? SinRespuesta(reporte)
                        : sinLibro ? "El servicio de timbrado no puede usar su libro de timbres: no se sabe "
                                     "cuántos timbrados le quedan."
                                   : "Usted no dispone de timbrados para facturar.";
    for (const std::string& fallo : reporte.fallos)
        texto += "\n" + fallo;
    return texto;
}

CuentaTimbrado LeeCuentaTimbrado() {
    const std::string carpeta = ProgramFolder() + "/Lib";
    const std::string archivo = carpeta + "/" + stamping::kSettingsFileName;
    // A damaged file would read as one without an account: the built-in one would be used, and the
    // service would write it in over the real one.
    if (const std::optional<std::string> texto = ReadFileContents(archivo))
        if (const std::string dano = SettingsTextDamage(*texto); !dano.empty())
            throw DamagedSettingsFile(archivo, dano);
    // Missing keys fall back to the built-in account ID and word.
    const TIniFile ini(archivo);
    CuentaTimbrado cuenta;
    cuenta.id = ini.ReadString("Cuenta", "Usuario", stamping::kDefaultAccountId);
    cuenta.palabra = ini.ReadString("Cuenta", "Palabra", stamping::kDefaultAccountWord);
    // A sealed word is opened with the key file in the same folder and the account-word context.
    if (SecretStore::IsSealed(cuenta.palabra)) {
        const SecretStore llaves(carpeta + "/" + stamping::kKeyFileName);
        cuenta.palabra = llaves.Open(cuenta.palabra, stamping::kAccountWordContext);
    }
    return cuenta;
}

std::string SaldoDelCliente(const std::string& rfc, const std::string& serie) {
    // The settings are read again on every call, so a damaged file throws here before the service
    // is called.
    const CuentaTimbrado cuenta = LeeCuentaTimbrado();
    const bstr::Owned id(cuenta.id);
    const bstr::Owned palabra(cuenta.palabra);
    const bstr::Owned emisor(rfc);
    const bstr::Owned nombreSerie(serie);
    bstr::Owned resultado;
    // Each string is wrapped in bstr::Owned for the call, and the service writes its reply into
    // resultado.
    obtieneTimbre(resultado.Out(), id.Get(), palabra.Get(), emisor.Get(), nombreSerie.Get());
    return resultado.Text();
}
