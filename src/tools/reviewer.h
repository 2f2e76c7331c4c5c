#pragma once
// The editor's review of one bank: its indexes, built once, and the checks
// run question by question (give-aways, shared answers, screen rows and the
// bank's consistency), each in a file of its own.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bank/question_bank.h"
#include "tools/review_entry.h"

namespace lumavorn::banktool::review {

// What makes a text hold a form by its words rather than as it is (the
// give-away check's holders). Shorter pieces are words of their own too
// often for a text that holds them to tell anything:
// - the stem of a one-word form counts from 4 letters (CAT, ROW and their
//   like stand in too many unrelated words);
// - the first half of a compound word from kShortestStemPart letters
//   (GLIMMER gives away GLIMMERCAST; STAR gives away no STARFISH), and only
//   with kShortestCompoundRest letters after it, so that an ending (GLIMMERS,
//   GLIMMERED) is no compound: the stem finds those;
// - the words of a longer form from 3 letters (initials and particles name
//   no subject).
constexpr std::size_t kShortestStem = 4;
constexpr std::size_t kShortestStemPart = 7;
constexpr std::size_t kShortestCompoundRest = 3;
constexpr std::size_t kShortestStemOfMany = 3;
// A word that more than this per cent of the texts hold names no subject,
// nor does one shorter than kShortestSubjectWord letters (ART, WAR: two texts
// that share one may be about anything).
constexpr std::size_t kSubjectPercent = 10;
constexpr std::size_t kShortestSubjectWord = 4;
// Derivation: a word of a text and a word of an answer that begin with the
// same kShortestDerivedStem letters or more (KINDLing and KINDLers, MENDER
// and MENDERy, WICKWright and WICKWorks) relate the two when that shared
// beginning is distinctive: the texts and answers of at most 1 in
// kDerivedStemPer questions hold a word that begins with it (at most
// kDerivedStemLeast in a small bank), it is no everyday word's stem and no
// mere prefix of English (INTER, UNDER ...); and the shared beginning is all
// of one word's stem, or both words have kShortestDerivedCompound letters or
// more (compounds that begin alike: WICKWRIGHT, WICKWORKS).
constexpr std::size_t kShortestDerivedStem = 5;
constexpr std::size_t kShortestDerivedCompound = 9;
constexpr std::size_t kDerivedStemPer = 25;
constexpr std::size_t kDerivedStemLeast = 3;

// How a text holds an accepted form: as it is, by its stem or most of its
// words, or by a word derived from the same distinctive stem as one of its
// words.
enum class Holding { None, Exact, Related, Derived };

// What the give-away check knows of one accepted form, whoever accepts it:
// what a text must hold to give it away.
struct FormProfile {
    std::string form;
    std::string rarest;                 // its rarest word among the texts; "" without words
    bool counts = false;                // holds a number: only the form itself gives it away
    bool byStem = false;                // one content word: related by its stem
    std::string stem;                   // of that word, when it has 4 letters or more
    std::vector<std::string> prefixes;  // the first halves of that word as a compound
    std::vector<std::pair<std::string, bool>> stems;  // of a longer form: each stem, rare
    std::size_t distinctive = 0;                      // how many of `stems` are rare
    std::vector<std::string> derivable;               // its words a derived word may give away
    // The questions that accept it and are not given away by so many texts
    // that it is the bank's vocabulary: (question number, index in its forms).
    std::vector<std::pair<std::size_t, std::size_t>> askers;
};

// A form of one question named too often to report each text: kept until
// all its forms are known, to be reported once.
struct CommonForm {
    std::size_t formIndex = 0;
    std::size_t holders = 0;
    std::string holderList;
};

// A form of question `answered` that a text holds.
struct GiveAwayHit {
    std::size_t answered;
    std::size_t formIndex;
    Holding how;
    bool byStem;
    std::string derivation = {};  // for Derived: "'KINDLING' shares KINDL with 'KINDLERS'"
    bool operator<(const GiveAwayHit& other) const {
        return std::pair(answered, formIndex) < std::pair(other.answered, other.formIndex);
    }
};

// Looks at the bank once to build its indexes, then reports question by
// question, each warning handed on as it is found: nothing grows with the
// number of warnings.
class Reviewer {
  public:
    // `sheetRows`: each question's spreadsheet row where import recorded it
    // (0 or missing: not known), for the warnings to name.
    explicit Reviewer(const std::vector<QuestionRecord>& records, std::vector<int> sheetRows = {});
    void run(const WarningSink& sink);

  private:
    using Index = std::unordered_map<std::string, std::vector<std::size_t>>;
    const std::vector<std::size_t>& postings(const Index& index, const std::string& key) const {
        static const std::vector<std::size_t> kNone;
        const auto found = index.find(key);
        return found == index.end() ? kNone : found->second;
    }
    bool inPostings(const Index& index, const std::string& key, std::size_t number) const {
        const std::vector<std::size_t>& list = postings(index, key);
        return std::binary_search(list.begin(), list.end(), number);
    }

    FormProfile profileOf(const std::string& form) const;
    void indexDerivations();
    std::vector<std::string> derivableWords(const std::vector<std::string_view>& content) const;
    // How a word of `text` derives from one of the profile's words: "'KINDLING'
    // shares KINDL with 'KINDLERS'"; empty when none does.
    std::string derivation(const Entry& text, const FormProfile& profile) const;
    bool isDistinctiveStem(const std::string& stem) const;
    void profileStems(FormProfile& profile, const std::vector<std::string_view>& content) const;
    Holding holding(const Entry& text, const FormProfile& profile) const;
    Holding holdingByWords(const Entry& text, const FormProfile& profile) const;
    std::vector<std::size_t> holdersOf(const FormProfile& profile) const;
    std::vector<std::size_t> othersFor(const FormProfile& profile,
                                       const std::vector<std::size_t>& holders,
                                       const Entry& answered) const;
    bool isWeakForm(const std::string& form, const Entry& answered) const;
    bool sharesSubject(const Entry& a, const Entry& b) const;
    void profileForms();
    void findCommonForms();
    void indexProfiles();
    std::vector<std::size_t> profilesNamedIn(const Entry& text) const;
    std::vector<GiveAwayHit> giveAwayHits(const Entry& asking) const;
    void giveAwaysAt(const Entry& asking);
    void commonFormsAt(const Entry& answered);
    void warnGiveAway(std::size_t asking, std::size_t answered, const Forms& exact,
                      const Forms& stems, const Forms& words, const std::string& derived);
    void prepareSharedAnswers();
    void sharedAnswersAt(std::size_t n);
    void rowBreaksAt(std::size_t n);
    void prepareSurnames();
    void surnamesAt(const Entry& entry);
    void prepareFirstNames();
    void firstNamesAt(const Entry& entry);
    void prepareUnits();
    void unitsAt(const Entry& entry);
    void answerListsAt(const Entry& entry);
    void missingFormsAt(const Entry& entry);
    // "question 40", with " (spreadsheet row 41)" where it is known.
    std::string named(std::size_t number) const;
    bool isCommon(std::size_t holders) const { return isCommonCount(holders, entries_.size()); }
    void warn(std::size_t at, std::size_t other, std::string message, std::string_view kind) {
        std::vector<std::size_t> questions = {std::min(at, other), std::max(at, other)};
        if (at == other) questions.pop_back();
        (*sink_)({questions, {Severity::Warning, at, 0, std::move(message), kind}});
    }

    const std::vector<QuestionRecord>& records_;
    std::vector<int> sheetRows_;
    std::vector<Entry> entries_;
    std::vector<bool> isPerson_;
    // Which texts hold each word, and each stem (question numbers, ascending).
    Index byWord_;
    Index byStem_;
    // Every playable form once; each entry's forms as indexes into it.
    std::vector<FormProfile> profiles_;
    std::vector<std::vector<std::size_t>> profileIds_;  // per entry, parallel to its forms
    std::vector<std::vector<CommonForm>> commonForms_;  // per entry
    // The profiles a text may give away, by the word or stem it must hold.
    Index profilesByWord_;
    Index profilesByStem_;
    // Derivations: the texts and the profiles with a word that begins with
    // kShortestDerivedStem given letters, and every word of the texts and
    // answers with a question that holds it, sorted (words that begin alike
    // stand together).
    Index textsByBeginning_;
    Index profilesByBeginning_;
    std::vector<std::pair<std::string, std::size_t>> derivedWords_;
    mutable std::unordered_map<std::string, bool> distinctiveStems_;
    std::vector<std::size_t> wordlessProfiles_;
    // Prepared for the per-question passes: small, one item per question at most.
    std::unordered_map<std::size_t, std::pair<std::size_t, std::string>> sharedAt_;
    std::vector<std::size_t> surnameKeepers_, unitKeepers_;  // empty: nothing asked
    std::vector<std::size_t> firstNameKeeper_;               // per entry; 0: none
    const WarningSink* sink_ = nullptr;
};

}  // namespace lumavorn::banktool::review
