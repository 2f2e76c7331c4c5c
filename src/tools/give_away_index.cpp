#include "tools/reviewer.h"

#include <algorithm>
#include <set>

#include "tools/bank_review.h"

namespace lumavorn::banktool::review {

FormProfile Reviewer::profileOf(const std::string& form) const {
    FormProfile profile;
    profile.form = form;
    const std::vector<std::string_view> tokens = tokensOf(form);
    // Every word of a form a text holds is a word of that text: its rarest
    // word names the few texts worth looking at.
    for (std::string_view token : tokens) {
        const std::string word(token);
        if (profile.rarest.empty() ||
            postings(byWord_, word).size() < postings(byWord_, profile.rarest).size()) {
            profile.rarest = word;
        }
    }
    profile.counts = std::any_of(tokens.begin(), tokens.end(),
                                 [](std::string_view t) { return isNumberWord(t); });
    std::vector<std::string_view> content;
    for (std::string_view token : tokens) {
        if (!isFunctionWord(token) && !(token.size() <= 4 && isRomanNumeral(token))) {
            content.push_back(token);
        }
    }
    if (profile.counts || content.empty()) return profile;
    profile.derivable = derivableWords(content);
    if (content.size() == 1) {
        profile.byStem = true;
        if (std::string stem = stemOf(content.front()); stem.size() >= kShortestStem)
            profile.stem = stem;
        // The first half of a compound word is its stem too: GLIMMER gives
        // away GLIMMERCAST.
        for (std::size_t length = kShortestStemPart;
             length + kShortestCompoundRest <= content.front().size(); ++length) {
            profile.prefixes.emplace_back(content.front().substr(0, length));
        }
    } else {
        profileStems(profile, content);
    }
    return profile;
}

// Most of its words, one of them at least more than the bank's own
// vocabulary (which says nothing about one answer).
void Reviewer::profileStems(FormProfile& profile,
                            const std::vector<std::string_view>& content) const {
    std::set<std::string> stems;
    for (std::string_view token : content) {
        if (std::string stem = stemOf(token); stem.size() >= kShortestStemOfMany)
            stems.insert(std::move(stem));
    }
    for (const std::string& stem : stems) {
        const bool rare = !isCommon(postings(byStem_, stem).size());
        profile.distinctive += rare ? 1 : 0;
        profile.stems.emplace_back(stem, rare);
    }
}

// The one test of whether a text holds a form: as it is (whole words), or
// by the stem of its one word, or by most of its distinctive words, or by a
// word derived from one of its words.
Holding Reviewer::holding(const Entry& text, const FormProfile& profile) const {
    const Holding how = holdingByWords(text, profile);
    if (how != Holding::None || profile.derivable.empty()) return how;
    return derivation(text, profile).empty() ? Holding::None : Holding::Derived;
}

Holding Reviewer::holdingByWords(const Entry& text, const FormProfile& profile) const {
    if (holdsWord(text.text, profile.form)) return Holding::Exact;
    const std::size_t n = text.number;
    if (profile.byStem) {
        bool related = !profile.stem.empty() && inPostings(byStem_, profile.stem, n);
        for (const std::string& prefix : profile.prefixes) {
            related = related || inPostings(byWord_, prefix, n);
        }
        return related ? Holding::Related : Holding::None;
    }
    std::size_t all = 0;
    std::size_t rare = 0;
    for (const auto& [stem, isRare] : profile.stems) {
        if (!inPostings(byStem_, stem, n)) continue;
        ++all;
        rare += isRare ? 1 : 0;
    }
    return all * 2 > profile.stems.size() && rare * 2 > profile.distinctive ? Holding::Related
                                                                            : Holding::None;
}

// The texts that hold a form, ascending: those `holding` accepts among the
// ones the indexes name.
std::vector<std::size_t> Reviewer::holdersOf(const FormProfile& profile) const {
    std::vector<std::size_t> candidates;
    auto add = [&](const std::vector<std::size_t>& list) {
        candidates.insert(candidates.end(), list.begin(), list.end());
    };
    if (profile.rarest.empty()) {
        for (const Entry& entry : entries_) candidates.push_back(entry.number);
    }
    add(postings(byWord_, profile.rarest));
    if (!profile.stem.empty()) add(postings(byStem_, profile.stem));
    for (const std::string& prefix : profile.prefixes) add(postings(byWord_, prefix));
    for (const auto& [stem, rare] : profile.stems) {
        if (rare) add(postings(byStem_, stem));
    }
    for (const std::string& word : profile.derivable)
        add(postings(textsByBeginning_, word.substr(0, kShortestDerivedStem)));
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::erase_if(candidates, [&](std::size_t n) {
        return holding(entries_[n - 1], profile) == Holding::None;
    });
    return candidates;
}

// The other texts that give a form away for `answered`.
std::vector<std::size_t> Reviewer::othersFor(const FormProfile& profile,
                                             const std::vector<std::size_t>& holders,
                                             const Entry& answered) const {
    std::vector<std::size_t> others = holders;
    std::erase(others, answered.number);
    if (isWeakForm(profile.form, answered)) {
        std::erase_if(others, [&](std::size_t other) {
            return !sharesSubject(entries_[other - 1], answered);
        });
    }
    // A name is given away by itself, not by words that begin alike.
    if (isPerson_[answered.number - 1] && !profile.derivable.empty()) {
        std::erase_if(others, [&](std::size_t other) {
            return holdingByWords(entries_[other - 1], profile) == Holding::None;
        });
    }
    return others;
}

void Reviewer::profileForms() {
    std::unordered_map<std::string, std::size_t> known;
    profileIds_.resize(entries_.size());
    for (const Entry& entry : entries_) {
        for (std::size_t k = 0; k < entry.forms.size(); ++k) {
            const std::string& form = entry.forms[k];
            const auto [at, fresh] = known.emplace(form, profiles_.size());
            if (fresh) profiles_.push_back(profileOf(form));
            profileIds_[entry.number - 1].push_back(at->second);
        }
    }
}

// Each form's holders once (many questions may accept it): a form that
// many texts give away is the bank's vocabulary, reported once at the
// question that asks for it; the others are looked for text by text.
void Reviewer::findCommonForms() {
    commonForms_.resize(entries_.size());
    std::vector<std::pair<std::size_t, std::size_t>> askers;
    for (const Entry& entry : entries_) {
        for (std::size_t k = 0; k < entry.forms.size(); ++k) {
            if (isPlayable(entry.forms[k])) askers.emplace_back(entry.number, k);
        }
    }
    // Grouped by profile, so each form's holders are found once.
    std::stable_sort(askers.begin(), askers.end(), [&](const auto& a, const auto& b) {
        return profileIds_[a.first - 1][a.second] < profileIds_[b.first - 1][b.second];
    });
    std::size_t current = profiles_.size();
    std::vector<std::size_t> holders;
    for (const auto& [number, k] : askers) {
        const std::size_t id = profileIds_[number - 1][k];
        FormProfile& profile = profiles_[id];
        if (id != current) holders = holdersOf(profile);
        current = id;
        const std::vector<std::size_t> others = othersFor(profile, holders, entries_[number - 1]);
        if (!isCommon(others.size())) {
            if (!others.empty()) profile.askers.emplace_back(number, k);
        } else if (!isPerson_[number - 1]) {
            commonForms_[number - 1].push_back({k, others.size(), numberList(others)});
        }
    }
}

void Reviewer::indexProfiles() {
    for (std::size_t id = 0; id < profiles_.size(); ++id) {
        FormProfile& profile = profiles_[id];
        if (profile.askers.empty()) continue;
        std::sort(profile.askers.begin(), profile.askers.end());
        if (profile.rarest.empty()) wordlessProfiles_.push_back(id);
        profilesByWord_[profile.rarest].push_back(id);
        if (!profile.stem.empty()) profilesByStem_[profile.stem].push_back(id);
        for (const std::string& prefix : profile.prefixes) profilesByWord_[prefix].push_back(id);
        for (const auto& [stem, rare] : profile.stems) {
            if (rare) profilesByStem_[stem].push_back(id);
        }
        for (const std::string& word : profile.derivable) {
            std::vector<std::size_t>& ids =
                profilesByBeginning_[word.substr(0, kShortestDerivedStem)];
            if (ids.empty() || ids.back() != id) ids.push_back(id);
        }
    }
}

// The profiles a text may give away: those keyed by one of its words or
// stems (a text that holds none of them holds none of those forms).
std::vector<std::size_t> Reviewer::profilesNamedIn(const Entry& text) const {
    std::vector<std::size_t> ids = wordlessProfiles_;
    for (std::string_view token : text.tokens) {
        const std::vector<std::size_t>& byWord = postings(profilesByWord_, std::string(token));
        const std::vector<std::size_t>& byStem = postings(profilesByStem_, stemOf(token));
        ids.insert(ids.end(), byWord.begin(), byWord.end());
        ids.insert(ids.end(), byStem.begin(), byStem.end());
        if (token.size() < kShortestDerivedStem) continue;
        const std::vector<std::size_t>& derived =
            postings(profilesByBeginning_, std::string(token.substr(0, kShortestDerivedStem)));
        ids.insert(ids.end(), derived.begin(), derived.end());
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

}  // namespace lumavorn::banktool::review
