/*
 * Escapes a label for CSV or MATLAB text in one pass over its characters, keeping no state between
 * calls.
 */
#include "formats/label_fields.h"

#include "model/text_helpers.h"

namespace marlix {

std::string CsvField(std::string_view text, char separator)
{
    // The empty test comes first because front() and back() need a character; an empty label stays
    // an unquoted, empty field.
    bool quote = !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
    for (char c : text)
        quote = quote || c == separator || c == '"' || c == '\r' || c == '\n';
    if (!quote)
        return std::string(text);
    std::string field = "\"";
    for (char c : text) {
        if (c == '"')
            field += '"';
        field += c;
    }
    return field + '"';
}

std::string MatlabString(std::string_view text)
{
    std::string literal = "'";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // Skips the LF of a CR LF pair, so a\r\nb gives 'a b' with one blank, not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            literal += ' ';
            continue;
        }
        if (c == '\'')
            literal += '\'';
        literal += c;
    }
    return literal + '\'';
}

}  // namespace marlix
