#pragma once
// Which files of the drop folder are whole. A file is taken only once its size and its time of
// last change have stayed the same for two seconds: seen so over this watcher's listings, or its
// time of last change already two seconds old, so a file still being written is never taken half
// written. Entries named like a dropped file that are not regular files (symbolic links, folders,
// pipes, devices) are refused: they stay where they are, with one line in their log.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace BridgeTXT {

// Whether a name ends in ".txt", in any letter case: the names the drop folder's files have.
bool TerminaEnTxt(const std::string& name);

class TVigiaTXT {
public:
    using Reloj = std::chrono::steady_clock;

    explicit TVigiaTXT(std::chrono::milliseconds quieto = std::chrono::seconds(2)) : m_quieto(quieto) {}

    // The regular ".txt" files of the folder (any letter case) that are whole now, in listing order.
    std::vector<std::string> Listos(const std::string& carpeta);

    // Writes a refusal to the file's log; tests put their own here.
    std::function<void(const std::string& texto, const std::string& nombre)> Anota;
    // The present moment of the watcher's own clock; tests put their own here.
    std::function<Reloj::time_point()> Ahora = [] { return Reloj::now(); };
    // The hour a file's time of last change is compared with; tests put their own here.
    std::function<std::chrono::system_clock::time_point()> Hora = [] {
        return std::chrono::system_clock::now();
    };

private:
    struct Visto {
        uintmax_t tamano = 0;
        int64_t cambio = 0; // time of last change, ns since the epoch
        Reloj::time_point desde;
    };
    std::chrono::milliseconds m_quieto;
    std::map<std::string, Visto> m_vistos;
    std::set<std::string> m_rechazados;
};

} // namespace BridgeTXT
