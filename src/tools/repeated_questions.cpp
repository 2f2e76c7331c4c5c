/*
 * Finds questions that repeat or nearly repeat an earlier one without comparing each pair of
 * texts. Texts are folded to words, a map of the joined words catches exact repeats, and each text
 * seen for the first time is filed under several hashed keys. Sorting brings equal hashes together
 * in runs, and pairs picked from a run go to nearlyTheSame. That function decides, so two keys
 * that share a hash by chance cost a comparison and not a wrong report.
 */
#include "tools/repeated_questions.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <tuple>
#include <unordered_map>

namespace lumavorn::banktool {
namespace {

// Bytes from 0x80 up count as word bytes, so an accented letter in the game's code page does not
// split its word.
bool isWordByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

bool hasDigit(std::string_view word) {
    return std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isRomanNumeral(std::string_view word) {
    return word.find_first_not_of("IVXLCDM") == std::string_view::npos;
}

// One letter added, left out or changed.
bool oneEditApart(std::string_view a, std::string_view b) {
    // From here on `a` is the shorter, which the comparisons below rely on.
    if (a.size() > b.size()) std::swap(a, b);
    if (b.size() - a.size() > 1) return false;
    std::size_t at = 0;
    while (at < a.size() && a[at] == b[at]) ++at;
    // Equal words stop here: `at` has reached the end, and substr(at + 1) would throw. For COLOR
    // and COLOUR, `at` stops at 4 and the next line compares R with R, having skipped the U.
    if (a.size() == b.size()) return at < a.size() && a.substr(at + 1) == b.substr(at + 1);
    return a.substr(at) == b.substr(at + 1);
}

bool respelled(std::string_view a, std::string_view b) {
    const auto fits = [](std::string_view w) { return !hasDigit(w) && !isRomanNumeral(w); };
    // The longer word has to reach the limit, so MOON with four letters may still pair with MOONS
    // with five.
    return std::max(a.size(), b.size()) >= kShortestRespelledWord && fits(a) && fits(b) &&
           oneEditApart(a, b);
}

// The longer has one word more than the shorter, added or split from one.
bool oneWordMore(const std::vector<std::string>& longer, const std::vector<std::string>& shorter) {
    // `longer` must have exactly one word more than `shorter`, as nearlyTheSame ensures; that
    // keeps longer[at] and longer[at + 1] below in range.
    std::size_t at = 0;
    while (at < shorter.size() && longer[at] == shorter[at]) ++at;
    const bool added = std::equal(shorter.begin() + static_cast<std::ptrdiff_t>(at), shorter.end(),
                                  longer.begin() + static_cast<std::ptrdiff_t>(at) + 1);
    if (added) return shorter.size() >= kFewestWordsBesideAnAddedWord;
    // A joined pair has no least number of words. CINDER GLASS against CINDERGLASS stops at 0,
    // where the two words of the longer text together equal the one of the shorter.
    return at < shorter.size() && longer[at] + longer[at + 1] == shorter[at] &&
           std::equal(shorter.begin() + static_cast<std::ptrdiff_t>(at) + 1, shorter.end(),
                      longer.begin() + static_cast<std::ptrdiff_t>(at) + 2);
}

// The blank after each word keeps AB C apart from A BC. The default `skip` matches no index, so
// the whole text is joined.
std::string joined(const std::vector<std::string>& words, std::size_t skip = SIZE_MAX) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i != skip) text += words[i] + " ";
    }
    return text;
}

// What two near texts have in common, hashed: a text is looked at only
// beside those that share a key with it.
enum class KeyKind : std::uint8_t { Whole, WordLeftOut, Respelled, WordsJoined };

struct Key {
    std::uint64_t hash;
    std::uint32_t question;
    KeyKind kind;
    // Hash comes first to form the runs, and kind second because pairsOfRun finds its sections by
    // the order of KeyKind. Reordering the enumerators changes which pairs are compared.
    bool operator<(const Key& o) const {
        return std::tie(hash, kind, question) < std::tie(o.hash, o.kind, o.question);
    }
};

// Two words one edit apart share one of their forms with a letter left
// out (or one is such a form of the other).
std::vector<std::string> oneLetterLess(const std::string& word) {
    std::vector<std::string> forms = {word};
    for (std::size_t i = 0; i < word.size(); ++i)
        forms.push_back(word.substr(0, i) + word.substr(i + 1));
    return forms;
}

void addKeys(std::uint32_t q, const std::vector<std::string>& words, std::vector<Key>& keys) {
    const std::hash<std::string> hash;
    keys.push_back({hash(joined(words)), q, KeyKind::Whole});
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string rest = joined(words, i);
        // This equals the Whole key of a text that lacks just this word.
        keys.push_back({hash(rest), q, KeyKind::WordLeftOut});
        if (i + 1 < words.size()) {
            std::vector<std::string> merged = words;
            // Joining neighbours gives the Whole key of a text that writes the two as one word.
            merged[i] += merged[i + 1];
            merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            keys.push_back({hash(joined(merged)), q, KeyKind::WordsJoined});
        }
        // A word one letter below the limit still gets keys, because its partner may be the longer
        // one: MOON must meet MOONS.
        if (words[i].size() + 1 < kShortestRespelledWord || hasDigit(words[i])) continue;
        for (const std::string& form : oneLetterLess(words[i])) {
            // The other words and the position are part of the key, so texts meet here when the
            // rest agrees. The byte 1 is no word byte and cannot come from a folded text.
            const std::string key = rest + "\x01" + std::to_string(i) + "\x01" + form;
            keys.push_back({hash(key), q, KeyKind::Respelled});
        }
    }
}

// The pairs of one run of equal keys worth comparing: a whole text with a
// text less one word or with two words joined, respellings among
// themselves (the first few: a run is long only in a table of look-alikes).
template <typename Compare>
void pairsOfRun(std::span<const Key> run, Compare&& compare) {
    constexpr std::size_t kRespellingsCompared = 32;
    // Gives the first key past `kind`, which works because the run is sorted by kind.
    const auto end = [&](KeyKind kind) {
        return std::find_if(run.begin(), run.end(), [&](const Key& k) { return k.kind > kind; });
    };
    const auto wholeEnd = end(KeyKind::Whole);
    for (auto whole = run.begin(); whole != wholeEnd; ++whole) {
        for (auto other = wholeEnd; other != run.end(); ++other) {
            if (other->kind != KeyKind::Respelled) compare(whole->question, other->question);
        }
    }
    const auto respelledBegin = end(KeyKind::WordLeftOut);
    const auto respelledEnd =
        respelledBegin +
        std::min<std::ptrdiff_t>(end(KeyKind::Respelled) - respelledBegin, kRespellingsCompared);
    for (auto a = respelledBegin; a != respelledEnd; ++a) {
        // A question can pair with itself, as leaving out either O of MOON gives the same key
        // twice; `compare` drops such pairs.
        for (auto b = a + 1; b != respelledEnd; ++b) compare(a->question, b->question);
    }
}

}  // namespace

std::vector<std::string> foldedWords(std::string_view text) {
    std::vector<std::string> words;
    bool inWord = false;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (!isWordByte(b)) {
            inWord = false;
            continue;
        }
        if (!inWord) words.emplace_back();
        inWord = true;
        // Letters a to z are raised, while bytes from 0x80 up stay as they are, so accented
        // letters still differ by case.
        words.back().push_back(b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : c);
    }
    return words;
}

bool nearlyTheSame(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() + 1 == b.size()) return oneWordMore(b, a);
    if (b.size() + 1 == a.size()) return oneWordMore(a, b);
    if (a.size() != b.size()) return false;
    std::size_t differing = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            ++differing;
            at = i;
        }
    }
    // With exactly one difference, `at` is its position. Equal texts have none and give false.
    return differing == 1 && respelled(a[at], b[at]);
}

std::vector<RepeatedQuestion> findRepeatedQuestions(const std::vector<std::string>& texts) {
    std::vector<RepeatedQuestion> found;
    std::vector<std::vector<std::string>> words(texts.size());
    std::unordered_map<std::string, std::size_t> first;
    std::vector<Key> keys;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        words[i] = foldedWords(texts[i]);
        // emplace leaves an existing entry alone, so at->second remains the first text with these
        // words.
        const auto [at, fresh] = first.emplace(joined(words[i]), i);
        if (!fresh) found.push_back({i, at->second, true});
        // An exact repeat gets no keys, so it is neither reported as near nor named as the earlier
        // question of a near pair.
        if (fresh) addKeys(static_cast<std::uint32_t>(i), words[i], keys);
    }
    std::sort(keys.begin(), keys.end());
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> nearest(texts.size(), kNone);
    const auto compare = [&](std::size_t a, std::size_t b) {
        if (a == b || !nearlyTheSame(words[a], words[b])) return;
        // Pairs arrive in no useful order and may come twice; taking the minimum keeps the
        // earliest near text for the later question.
        nearest[std::max(a, b)] = std::min(nearest[std::max(a, b)], std::min(a, b));
    };
    for (auto from = keys.begin(); from != keys.end();) {
        const auto to =
            std::find_if(from, keys.end(), [&](const Key& k) { return k.hash != from->hash; });
        pairsOfRun(std::span<const Key>(&*from, static_cast<std::size_t>(to - from)), compare);
        from = to;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (nearest[i] != kNone) found.push_back({i, nearest[i], false});
    }
    // No index occurs twice, since a text is either an exact repeat or a near one, so the order is
    // fully settled.
    std::sort(found.begin(), found.end(), [](const RepeatedQuestion& a, const RepeatedQuestion& b) {
        return a.index < b.index;
    });
    return found;
}

}  // namespace lumavorn::banktool
