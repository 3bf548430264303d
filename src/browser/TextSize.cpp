#include "browser/TextSize.h"

#include "platform/IniFile.h"

namespace qm {

std::optional<int> VariantToInteger(const std::variant<std::monostate, int, std::string>& value) {
    if (std::holds_alternative<std::monostate>(value)) return 0;
    if (const int* number = std::get_if<int>(&value)) return *number;
    // Text converts as the settings file's integers do: the same grammar as the toolkit's.
    int number = 0;
    if (ParseIniInteger(std::get<std::string>(value), number)) return number;
    return std::nullopt;
}

}  // namespace qm
