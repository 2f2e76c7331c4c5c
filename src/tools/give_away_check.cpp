#include "tools/reviewer.h"

#include <algorithm>

#include "tools/bank_lint.h"
#include "tools/bank_review.h"
#include "tools/bank_source.h"

namespace lumavorn::banktool::review {

// A count alone, or a person's name that is an everyday word: another
// text that holds it gives the answer away only when it is about the same
// subject ("its bell" tells nothing of who invented the telephone).
bool Reviewer::isWeakForm(const std::string& form, const Entry& answered) const {
    if (isCountForm(form)) return true;
    return asksForAPerson(answered) && wordsOf(form).size() == 1 && isEverydayStem(stemOf(form));
}

// Do two texts share a word that says what they are about: no everyday
// word, no word of the bank's own vocabulary?
bool Reviewer::sharesSubject(const Entry& a, const Entry& b) const {
    for (std::string_view token : a.tokens) {
        if (token.size() < kShortestSubjectWord || isFunctionWord(token) || isNumberWord(token))
            continue;
        const std::string stem = stemOf(token);
        if (isEverydayStem(stem)) continue;
        const std::vector<std::size_t>& holders = postings(byStem_, stem);
        // The franchise's name says nothing; a species named in a few
        // texts still does.
        if (holders.size() >= kCommonLeast &&
            holders.size() * 100 > kSubjectPercent * entries_.size()) {
            continue;
        }
        if (std::binary_search(holders.begin(), holders.end(), b.number)) return true;
    }
    return false;
}

void Reviewer::commonFormsAt(const Entry& answered) {
    std::vector<CommonForm>& common = commonForms_[answered.number - 1];
    if (common.empty()) return;
    std::sort(common.begin(), common.end(),
              [](const CommonForm& a, const CommonForm& b) { return a.formIndex < b.formIndex; });
    Forms forms;
    const CommonForm* most = &common.front();
    for (const CommonForm& c : common) {
        forms.push_back(answered.forms[c.formIndex]);
        if (c.holders > most->holders) most = &c;
    }
    warn(answered.number, answered.number,
         "its answer " + quotedList(forms) + " is named in " + std::to_string(most->holders) +
             " other questions (" + most->holderList + "): they give it away",
         "an answer the bank's vocabulary names");
    std::vector<CommonForm>().swap(common);
}

// Every question's text against every other question's answers. Questions
// come in random order and the answers are shown after each, so any text
// holding an answer spoils that question, whichever comes first: the answer
// itself, a word of the same stem (KINDLER for KINDLERS), or most of the
// distinctive words of a longer answer. A form that many texts hold is the
// bank's vocabulary: no pair is reported for it, but a question that asks
// for it is given away by all of them, unless it asks for a person
// (knowing the cast does not say who did what). Reported at the text, in
// the order of the questions it gives away.
std::vector<GiveAwayHit> Reviewer::giveAwayHits(const Entry& asking) const {
    std::vector<GiveAwayHit> hits;
    for (std::size_t k = 0; k < asking.forms.size(); ++k) {
        const std::string& form = asking.forms[k];
        if (isPlayable(form) && holdsWord(asking.text, form)) {
            hits.push_back({asking.number, k, Holding::Exact, false});
        }
    }
    for (const std::size_t id : profilesNamedIn(asking)) {
        const FormProfile& profile = profiles_[id];
        const Holding how = holding(asking, profile);
        if (how == Holding::None) continue;
        for (const auto& [answered, k] : profile.askers) {
            if (answered == asking.number) continue;
            const Entry& other = entries_[answered - 1];
            if (isWeakForm(profile.form, other) && !sharesSubject(asking, other)) continue;
            // A name is given away by itself, not by words that begin alike.
            if (how == Holding::Derived && isPerson_[answered - 1]) continue;
            hits.push_back({answered, k, how, profile.byStem,
                            how == Holding::Derived ? derivation(asking, profile) : ""});
        }
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

void Reviewer::giveAwaysAt(const Entry& asking) {
    const std::vector<GiveAwayHit> hits = giveAwayHits(asking);
    for (auto from = hits.begin(); from != hits.end();) {
        const auto to = std::find_if(
            from, hits.end(), [&](const GiveAwayHit& h) { return h.answered != from->answered; });
        Forms exact, stems, words;
        std::string derived;  // the first derivation is enough to see it
        for (auto hit = from; hit != to; ++hit) {
            const std::string& form = entries_[hit->answered - 1].forms[hit->formIndex];
            if (hit->how == Holding::Derived) {
                if (derived.empty()) derived = hit->derivation + " of " + inQuotes(form);
                continue;
            }
            (hit->how == Holding::Exact ? exact : hit->byStem ? stems : words).push_back(form);
        }
        warnGiveAway(asking.number, from->answered, exact, stems, words, derived);
        from = to;
    }
}

void Reviewer::warnGiveAway(std::size_t asking, std::size_t answered, const Forms& exact,
                            const Forms& stems, const Forms& words, const std::string& derived) {
    if (asking == answered) {
        warn(asking, answered, "the question holds its own answer " + quotedList(exact),
             "a question that holds its own answer");
        return;
    }
    std::string held;
    if (!exact.empty()) held = quotedList(exact);
    if (!stems.empty() && held.empty()) {
        held += "a word of the same stem as " + quotedList(stems);
    }
    if (!words.empty() && exact.empty()) {
        held += (held.empty() ? "" : " and ") + std::string("most of the words of ") +
                quotedList(words);
    }
    // A derivation says more only where nothing closer was found.
    if (held.empty()) held = "a word of the same distinctive stem: " + derived;
    warn(asking, answered,
         named(asking) + " gives away " + named(answered) + ": the text holds " + held +
             ", which question " + std::to_string(answered) + " accepts",
         "a text that gives away another question");
}

}  // namespace lumavorn::banktool::review
