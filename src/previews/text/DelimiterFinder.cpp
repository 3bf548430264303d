#include "previews/text/DelimiterFinder.h"

#include "previews/PreviewPage.h"

#include <map>
#include <string>

namespace qm {
namespace {

constexpr char kCandidates[] = {',', ';', '\t', '|'};
// Enough records to tell, read from no more of the text than they need.
constexpr std::size_t kSampleRecords = 20;
constexpr std::size_t kSampleBytes = 64 * 1024;

bool is_decimal_comma_number(const std::string& field) {
    const std::size_t comma = field.find(',');
    auto digits = [&](std::size_t from, std::size_t to) {
        if (from >= to) return false;
        for (std::size_t i = from; i < to; ++i)
            if (field[i] < '0' || field[i] > '9') return false;
        return true;
    };
    const std::size_t start = !field.empty() && field[0] == '-' ? 1 : 0;
    return comma != std::string::npos && digits(start, comma) && digits(comma + 1, field.size());
}

struct Score {
    // How many of the records have the most common number of fields, counting only splits into
    // two fields or more.
    std::size_t agreeing = 0;
    // Per thousand fields, those holding no other candidate, unless as a decimal comma: a tie
    // between "1,5;2,5" read at commas and at semicolons goes to the semicolons.
    std::size_t clean = 0;
    bool operator>(const Score& other) const {
        return agreeing != other.agreeing ? agreeing > other.agreeing : clean > other.clean;
    }
};

Score score(std::string_view sample, char separator) {
    std::map<std::size_t, std::size_t> rowsByFields;
    std::size_t fields = 0, clean = 0;
    const std::string others = [&] {
        std::string all;
        for (char c : kCandidates)
            if (c != separator) all += c;
        return all;
    }();
    for (const auto& row : parse_delimited(std::string(sample), separator, kSampleRecords)) {
        if (row.size() < 2) continue;
        ++rowsByFields[row.size()];
        for (const std::string& field : row) {
            ++fields;
            if (field.find_first_of(others) == std::string::npos || is_decimal_comma_number(field))
                ++clean;
        }
    }
    Score result;
    for (const auto& [count, rows] : rowsByFields)
        result.agreeing = std::max(result.agreeing, rows);
    result.clean = fields ? clean * 1000 / fields : 0;
    return result;
}

}  // namespace

char find_delimiter(std::string_view text, char preferred) {
    std::string_view sample = text.substr(0, kSampleBytes);
    // A record cut off by the sample's end would read as one of fewer fields.
    if (sample.size() < text.size()) {
        const std::size_t end = sample.find_last_of('\n');
        if (end != std::string_view::npos) sample = sample.substr(0, end + 1);
    }
    char best = preferred;
    Score bestScore = score(sample, preferred);
    for (char candidate : kCandidates) {
        if (candidate == preferred) continue;
        const Score candidateScore = score(sample, candidate);
        if (candidateScore > bestScore) {
            best = candidate;
            bestScore = candidateScore;
        }
    }
    return bestScore.agreeing > 0 ? best : preferred;
}

}  // namespace qm
