/*
 * Builds and takes apart the ODBC connection strings of the bridge settings. ConnectionValue reads
 * one item by name, and SplitStoredPassword lifts a password out of a string that still holds one,
 * leaving its "Password=" item empty. BridgeSettingsFile uses both to keep the password in its own
 * sealed key.
 */
#include "BridgeConnection.h"

#include "Format.h"

#include <algorithm>
#include <cctype>

std::string AccessConnectionString(const std::string& dataSource) {
    return kOdbcProvider + dataSource;
}

std::string SqlServerConnectionString(const std::string& dataSource, const std::string& user,
                                      const std::string& database) {
    return kOdbcProvider + dataSource + ";User Id=" + user + ";Password=;Initial Catalog=" + database;
}

bool ConnectionNameAcceptable(const std::string& name) {
    return name.find(';') == std::string::npos;
}

// Items are cut at every ";", so a value holding ";" is read only up to it, and an item without
// "=" is skipped. The loop runs while start is at most the size so that the last item, with no ";"
// after it, is still read; it ends once start passes the size. Example: "Data Source= Ventas ;User
// Id=sa" with the name "data source" gives "Ventas".
std::string ConnectionValue(const std::string& connection, const std::string& name) {
    size_t start = 0;
    while (start <= connection.size()) {
        size_t end = connection.find(';', start);
        if (end == std::string::npos)
            end = connection.size();
        const std::string item = connection.substr(start, end - start);
        const size_t eq = item.find('=');
        if (eq != std::string::npos && SameText(Trim(item.substr(0, eq)), name))
            return Trim(item.substr(eq + 1));
        start = end + 1;
    }
    return {};
}

bool SplitStoredPassword(const std::string& connection, std::string& withoutPassword, std::string& password) {
    // ASCII only, so that positions in the upper-case copy are positions in the string.
    std::string upper = connection;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    const std::string key = "PASSWORD=";
    size_t at = upper.find(key);
    // Only an item's own name: at the start or after ";".
    while (at != std::string::npos && at > 0 && connection[at - 1] != ';' && connection[at - 1] != ' ')
        at = upper.find(key, at + 1);
    if (at == std::string::npos)
        return false;
    const size_t begin = at + key.size();
    // Example: "...;Password=a;b;Initial Catalog=db" gives the password "a;b" and the string
    // "...;Password=;Initial Catalog=db". The last such item is taken. When it lies before the
    // password, or is absent, the password ends at the next ";".
    size_t end = upper.rfind(";INITIAL CATALOG=");
    if (end == std::string::npos || end < begin)
        end = connection.find(';', begin);
    if (end == std::string::npos)
        end = connection.size();
    password = connection.substr(begin, end - begin);
    // An empty value, as in a string already in the new form, counts as no password, and
    // withoutPassword is left as it was.
    if (password.empty())
        return false;
    withoutPassword = connection.substr(0, begin) + connection.substr(end);
    return true;
}
