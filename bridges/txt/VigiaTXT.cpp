/*
 * Decides which ".txt" entries of a drop folder are whole enough to take. Each call to Listos
 * lists the folder and refuses entries that are not regular files, logging each refused name once
 * through Anota. For every other entry it remembers the size and modification time last seen, with
 * the steady-clock moment they were first seen so. A file is ready once that pair has held for
 * m_quieto, or once its modification time is already that old by the system clock. m_vistos and
 * m_rechazados carry over between calls and are cut back to the names still present.
 */
#include "VigiaTXT.h"

#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace BridgeTXT {

// A name needs at least four characters to hold the extension: "a.TXT" gives ".TXT", which is
// lowered to ".txt" and matches.
bool TerminaEnTxt(const std::string& name) {
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".txt";
}

namespace {

// Links are tested first because lstat reports the link itself; the answer only fills the refusal
// message.
const char* Clase(mode_t mode) {
    if (S_ISLNK(mode))
        return "un enlace simbólico";
    if (S_ISDIR(mode))
        return "una carpeta";
    if (S_ISFIFO(mode))
        return "una tubería";
    if (S_ISSOCK(mode))
        return "un socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "un dispositivo";
    return "algo que no es un archivo regular";
}

} // namespace

std::vector<std::string> TVigiaTXT::Listos(const std::string& carpeta) {
    std::vector<std::string> listos;
    std::set<std::string> presentes;
    const Reloj::time_point ahora = Ahora();
    const int64_t reloj =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Hora().time_since_epoch()).count();
    std::error_code ec;
    for (fs::directory_iterator it(carpeta, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!TerminaEnTxt(name))
            continue;
        struct stat st {};
        // lstat rather than stat, so a symbolic link is refused instead of followed. An entry that
        // vanished after listing is skipped and, being absent from presentes, forgotten below.
        if (::lstat(it->path().c_str(), &st) != 0)
            continue;
        presentes.insert(name);
        if (!S_ISREG(st.st_mode)) {
            // insert().second is true only the first time a name is refused while it stays
            // present, so its log gets one line.
            if (m_rechazados.insert(name).second && Anota)
                Anota("¡El archivo " + name + " de la carpeta de origen es " + Clase(st.st_mode) +
                          ", no un archivo regular; no se toma!",
                      name);
            continue;
        }
        const int64_t cambio = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        auto visto = m_vistos.find(name);
        // Any change in size or modification time restarts the quiet period at now.
        if (visto == m_vistos.end() || visto->second.tamano != uintmax_t(st.st_size) ||
            visto->second.cambio != cambio)
            visto = m_vistos.insert_or_assign(name, Visto{uintmax_t(st.st_size), cambio, ahora}).first;
        const auto quieto = std::chrono::duration_cast<std::chrono::nanoseconds>(m_quieto).count();
        // Either test is enough. With m_quieto at 2 s, a file first listed now whose modification
        // time is 5 s old is ready at once, while one written just now waits 2 s of steady clock
        // unchanged.
        if (ahora - visto->second.desde >= m_quieto || reloj - cambio >= quieto)
            listos.push_back(name);
    }
    // Names gone from the folder are forgotten: a new file of the same name is looked at afresh.
    std::erase_if(m_vistos, [&](const auto& e) { return !presentes.contains(e.first); });
    // A refused name that disappears is forgotten, so a later entry of that name is judged and
    // logged afresh.
    std::erase_if(m_rechazados, [&](const std::string& n) { return !presentes.contains(n); });
    return listos;
}

} // namespace BridgeTXT
