#include "browser/TextSize.h"

#include "ini/IniFile.h"

namespace qm {

std::optional<int> variant_to_integer(const std::variant<std::monostate, int, std::string>& value) {
    if (std::holds_alternative<std::monostate>(value)) return 0;
    if (const int* number = std::get_if<int>(&value)) return *number;
    // text converts as the settings file's integers do: the same grammar as the toolkit's.
    int number = 0;
    if (parse_ini_integer(std::get<std::string>(value), number)) return number;
    return std::nullopt;
}

}  // namespace qm
