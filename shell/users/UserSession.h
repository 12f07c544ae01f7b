#pragma once
// The login state of the run and the access-key gate that guards the program's commands.
//
// Users are shared by all companies and kept in the table dbpass of the session "ZLQ". While
// dbpass holds no user every command is open to everybody. Once users exist a command goes ahead
// only for a logged-in user holding its right; otherwise the gate asks for the access key (the
// user name, "#" and the password), logs that user in, and the user chooses the command again.
//
// dbpass keeps only a salted password hash in its column pass, never the typed password.
//
// The data module derives from this class, so the login state lives in `Data`.

#include <cstdint>
#include <string>

class TSession;

// The 24 rights, in the column order of dbpass.
enum class TPermiso : uint8_t {
    cancel,
    printers,
    divisas,
    folios,
    Matriz,
    facturar,
    recibo,
    exportar,
    importar,
    foliosagregar,
    visor,
    buzon,
    contabilidad,
    coi,
    cxc,
    clientes,
    reportesat,
    reporteerp,
    graficos,
    micolor,
    usuarios,
    avanzadas,
    bridge,
    factbridge,
};

// The users table of the program folder.
inline constexpr char kTablaUsuarios[] = "dbpass";

inline constexpr int NumPermisos = 24;

// The dbpass column of a right, which is also the right's name.
const char* NombrePermiso(TPermiso permiso);
// The right of position `index` (0..23) in column order.
TPermiso PermisoEn(int index);

struct TPermisos {
    bool cancel = false;
    bool printers = false;
    bool divisas = false;
    bool folios = false;
    bool Matriz = false;
    bool facturar = false;
    bool recibo = false;
    bool exportar = false;
    bool importar = false;
    bool foliosagregar = false;
    bool visor = false;
    bool buzon = false;
    bool contabilidad = false;
    bool coi = false;
    bool cxc = false;
    bool clientes = false;
    bool reportesat = false;
    bool reporteerp = false;
    bool graficos = false;
    bool micolor = false;
    bool usuarios = false;
    bool avanzadas = false;
    bool bridge = false;
    bool factbridge = false;

    bool& operator[](TPermiso permiso);
    bool operator[](TPermiso permiso) const;
    // Every right on or every right off.
    void Todos(bool on);
};

class TForm;

class TUserSession {
public:
    // `session` is the open database session whose table dbpass holds the users; it must outlive
    // this object. dbpass is read afresh at every call, so the users window's changes count at
    // once. The newest TUserSession is the one `Actual()` returns until it is destroyed.
    explicit TUserSession(TSession& session);
    virtual ~TUserSession();
    TUserSession(const TUserSession&) = delete;
    TUserSession& operator=(const TUserSession&) = delete;

    // The logged-in user's name in upper case, or "Default" while nobody is logged in.
    std::string usuarioActual = "Default";
    bool sesionIniciada = false;
    // 0 administrator, 1 normal user, -1 nobody logged in.
    int tipoUsuario = -1;
    TPermisos permisos;

    // True when dbpass holds at least one user.
    bool hayUsuarios();
    // Logs in the user of the access key "name#password"; a key that matches no user logs the
    // current user out and says so. With no users defined everybody is an administrator.
    void validaClave(const std::string& clave);
    // "Logout": nobody is logged in and every right is off. No message.
    void cierraSesion();

    // The access-key gate of a command guarded by `derecho`: true when the command goes ahead.
    // Otherwise the password-mode key prompt opens, its answer (empty when cancelled) goes to
    // validaClave, and the command is not carried out: the user chooses it again.
    bool verificaAcceso(TPermiso derecho);
    // The gate's key prompt alone: asks for the access key and passes it to validaClave.
    void pideClave();

    // The session holding dbpass.
    TSession& SesionUsuarios() const { return m_session; }

    // The login state of the run (the data module's), or nullptr before it exists.
    static TUserSession* Actual();

    // The stored form of a password in dbpass: a salted PBKDF2 hash.
    static std::string HashClave(const std::string& clave);
    // Rounds of the hashes made from now on (DefaultPasswordIterations unless changed; tests use
    // a few to stay fast). A stored hash carries its own count, so old hashes stay valid.
    static void SetIteracionesHash(int iteraciones);

    // The window whose title names the user (the main window, while it exists); none: no title.
    static void SetTitleWindow(TForm* window);
    static TForm* TitleWindow();

private:
    void sinSesion();
    void ponTitulo();

    TSession& m_session;
    TUserSession* m_previous = nullptr;
};
