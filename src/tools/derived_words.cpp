#include <algorithm>
#include <array>
#include <set>

#include "tools/bank_lint.h"
#include "tools/reviewer.h"

namespace lumavorn::banktool::review {
namespace {

std::string beginningOf(std::string_view word) {
    return std::string(word.substr(0, kShortestDerivedStem));
}

std::size_t sharedBeginning(std::string_view a, std::string_view b) {
    const auto [at, ignored] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(at - a.begin());
}

// Beginnings that English words share without sharing a meaning.
bool isMerePrefix(std::string_view stem) {
    static const std::set<std::string_view> kPrefixes = {
        "INTER", "UNDER", "SUPER", "TRANS", "COUNT", "MULTI", "EXTRA", "ULTRA", "MICRO",
        "MACRO", "HYPER", "PHOTO", "CONTR", "CONST", "INTRO", "OVERS", "OVERT", "OUTER",
        "SEMIC", "ANTIC", "PRESE", "PRESS", "REPRE", "DISCO", "RECON", "COMPA", "COMPO"};
    return kPrefixes.contains(stem);
}

// A word that may carry a derivation: long enough, no number, no everyday
// word.
bool mayDerive(std::string_view word) {
    return word.size() >= kShortestDerivedStem && !isNumberWord(word) && !isCountForm(word) &&
           !isEverydayStem(stemOf(word));
}

}  // namespace

// A count's unit (FIVE REELS) is shared by every question that counts in it.
std::vector<std::string> Reviewer::derivableWords(
    const std::vector<std::string_view>& content) const {
    std::vector<std::string> words;
    if (std::any_of(content.begin(), content.end(), isCountForm)) return words;
    for (std::string_view word : content) {
        if (mayDerive(word)) words.emplace_back(word);
    }
    return words;
}

// The words of every text and every answer, with the questions that hold
// them.
void Reviewer::indexDerivations() {
    for (const Entry& entry : entries_) {
        for (std::string_view token : entry.tokens) {
            if (!mayDerive(token)) continue;
            std::vector<std::size_t>& texts = textsByBeginning_[beginningOf(token)];
            if (texts.empty() || texts.back() != entry.number) texts.push_back(entry.number);
            derivedWords_.emplace_back(token, entry.number);
        }
        for (const std::string& form : entry.forms) {
            for (std::string_view token : tokensOf(form)) {
                if (mayDerive(token)) derivedWords_.emplace_back(token, entry.number);
            }
        }
    }
    std::sort(derivedWords_.begin(), derivedWords_.end());
    derivedWords_.erase(std::unique(derivedWords_.begin(), derivedWords_.end()),
                        derivedWords_.end());
    derivedWords_.shrink_to_fit();
}

// At most 1 in kDerivedStemPer questions hold a word that begins with it
// (counted until the limit is passed: the pairs of one word name each
// question once).
bool Reviewer::isDistinctiveStem(const std::string& stem) const {
    if (const auto known = distinctiveStems_.find(stem); known != distinctiveStems_.end())
        return known->second;
    const std::size_t limit = std::max(kDerivedStemLeast, entries_.size() / kDerivedStemPer);
    std::set<std::size_t> holders;
    for (auto at = std::lower_bound(derivedWords_.begin(), derivedWords_.end(),
                                    std::pair(stem, std::size_t{0}));
         at != derivedWords_.end() && at->first.starts_with(stem) && holders.size() <= limit;
         ++at) {
        holders.insert(at->second);
    }
    const bool distinctive = holders.size() <= limit && !isMerePrefix(stem);
    distinctiveStems_.emplace(stem, distinctive);
    return distinctive;
}

namespace {

// The two words share a stem, not just letters: the shared beginning is
// all of one word's stem (KINDLing, MENDER, CINDER), or both are long
// compounds that begin alike (WICKWright, WICKWorks); CADDOc and CADDOw are
// two names.
bool sharesStem(std::string_view a, std::string_view b, std::size_t shared) {
    if (shared < kShortestDerivedStem || !mayDerive(a) || !mayDerive(b)) return false;
    if (stemOf(a).size() <= shared || stemOf(b).size() <= shared) return true;
    return std::min(a.size(), b.size()) >= kShortestDerivedCompound;
}

}  // namespace

std::string Reviewer::derivation(const Entry& text, const FormProfile& profile) const {
    for (const std::string& word : profile.derivable) {
        for (std::string_view token : text.tokens) {
            const std::size_t shared = sharedBeginning(token, word);
            if (!sharesStem(token, word, shared)) continue;
            const std::string stem = word.substr(0, shared);
            if (!isDistinctiveStem(stem)) continue;
            return inQuotes(token) + " shares " + stem + " with " + inQuotes(word);
        }
    }
    return {};
}

}  // namespace lumavorn::banktool::review
