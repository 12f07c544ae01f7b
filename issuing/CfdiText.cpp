#include "CfdiText.h"

#include "Format.h"

namespace CfdiText {

std::string EscapeCfdiText(const std::string& text) {
    // The ampersand goes first, so the entities added after it keep their own.
    std::string out = StringReplaceAll(text, "&", "&amp;");
    out = StringReplaceAll(out, "\"", "&quot;");
    out = StringReplaceAll(out, "'", "&apos;");
    out = StringReplaceAll(out, ">", "&gt;");
    return StringReplaceAll(out, "<", "&lt;");
}

} // namespace CfdiText
