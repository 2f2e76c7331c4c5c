#include "tools/bank_review.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "tools/bank_source.h"

namespace lumavorn::banktool {
namespace {

using Forms = std::vector<std::string>;

std::string_view trimRight(std::string_view text, std::string_view blanks = " ") {
    const std::size_t end = text.find_last_not_of(blanks);
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string upperCased(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return upper;
}

bool isWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Is `word` in `text` with no letter or digit glued to either side of it?
bool holdsWord(std::string_view text, std::string_view word) {
    if (word.empty()) return false;
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        const bool clearBefore = at == 0 || !isWordChar(word.front()) || !isWordChar(text[at - 1]);
        const bool clearAfter =
            end == text.size() || !isWordChar(word.back()) || !isWordChar(text[end]);
        if (clearBefore && clearAfter) return true;
    }
    return false;
}

std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        const std::size_t end = std::min(text.find(' '), text.size());
        words.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return words;
}

// The runs of letters and digits of an upper-case text: "FOUR-EARED
// QUORIN'S" is FOUR, EARED, QUORIN, S.
std::vector<std::string_view> tokensOf(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && !isWordChar(text[at])) ++at;
        const std::size_t start = at;
        while (at < text.size() && isWordChar(text[at])) ++at;
        if (at > start) tokens.push_back(text.substr(start, at - start));
    }
    return tokens;
}

bool endsWith(std::string_view word, std::string_view ending, std::size_t least) {
    return word.size() >= ending.size() + least && word.ends_with(ending);
}

// A light stemmer for English and invented words alike: plural and verb
// endings come off, so KINDLER and KINDLERS, ROAD and ROADS, EARED and EARS
// meet. Short words are left as they are.
std::string stemOf(std::string_view word) {
    std::string w(word);
    if (endsWith(w, "IES", 3)) {
        w.replace(w.size() - 3, 3, "Y");
    } else if (endsWith(w, "SSES", 2) || endsWith(w, "XES", 2) || endsWith(w, "CHES", 2) ||
               endsWith(w, "SHES", 2)) {
        w.resize(w.size() - 2);
    } else if (endsWith(w, "S", 3) && !w.ends_with("SS") && !w.ends_with("US") &&
               !w.ends_with("IS")) {
        w.pop_back();
    }
    if (endsWith(w, "ING", 4)) {
        w.resize(w.size() - 3);
    } else if (endsWith(w, "ED", 3) && !w.ends_with("EED")) {
        w.resize(w.size() - 2);
    }
    if (endsWith(w, "E", 3)) w.pop_back();
    return w;
}

constexpr std::size_t kShortestStemPart = 7;
// A word that more than this per cent of the texts hold names no subject.
constexpr std::size_t kSubjectPercent = 10;

bool isNumberWord(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), isDigit);
}

// Words that carry no subject of their own in an answer: articles,
// prepositions and the particles of names.
bool isFunctionWord(std::string_view word) {
    static const std::set<std::string_view> kWords = {
        "A",   "AN",   "THE",  "OF",  "IN", "ON",  "AT",  "TO",  "FOR", "AND", "OR",
        "BY",  "WITH", "FROM", "AS",  "IS", "ARE", "WAS", "BE",  "NOT", "NO",  "IT",
        "ITS", "HIS",  "HER",  "S",   "DA", "DE",  "VAN", "VON", "DI",  "LE",  "LA",
        "DU",  "DEL",  "DER",  "BIN", "AL", "DOS", "DAS", "TEN", "TER", "Y"};
    return kWords.contains(word);
}

bool isRomanNumeral(std::string_view word) {
    return !word.empty() && word.find_first_not_of("IVXLCDM") == std::string_view::npos;
}

// Everyday English words (stems): a surname that is one of them (BELL,
// WOOD, KING) or a count found in another text tells nothing unless the
// two texts share their subject too, and sharing one of them is no shared
// subject.
bool isEverydayStem(std::string_view stem) {
    static const std::set<std::string, std::less<>> kStems = [] {
        constexpr std::string_view kWords =
            "ABOUT AFTER AGAIN AGE AIR ALL ALSO ANIMAL ANOTHER ANSWER ANY ARM ARMY ART "
            "AWAY BACK BAD BALL BAND BANK BASE BEAR BEAT BECOME BED BEFORE BEGIN BELL BELOW "
            "BEST BETTER BETWEEN BIG BIRD BIRTH BLACK BLOOD BLUE BOARD BOAT BODY BONE BOOK "
            "BORN BOTH BOX BOY BREAD BREAK BRIDGE BRING BROWN BUILD BURN BUSH CALL CAME CAN "
            "CAPITAL CAPTAIN CAR CARD CARE CARRY CASE CAT CATCH CAUSE CENTRE CENTER CENTURY "
            "CHAIR CHANGE CHARACTER CHIEF CHILD CHURCH CITY CLASS CLEAR CLOCK CLOSE COLD "
            "COLOUR COLOR COME COMMON COOK COOL CORN COST COULD COUNT COUNTRY COURSE COURT "
            "COVER CROSS CROWN CUP CUT DARK DAY DEAD DEAL DEATH DEEP DID DIFFERENT DOG DOOR "
            "DOWN DRAW DREAM DRINK DRIVE DROP DRY DURING EACH EARLY EARTH EAST EASY EAT EDGE "
            "END ENGLISH ENOUGH EVEN EVENING EVER EVERY EYE FACE FACT FALL FAMILY FAMOUS FAR "
            "FARM FAST FATHER FEEL FEW FIELD FIGHT FILM FINAL FIND FINE FIRE FIRST FISH FLAT "
            "FLOWER FLY FOLLOW FOOD FOOT FORCE FORM FREE FRESH FRIEND FRONT FRUIT FULL GAME "
            "GARDEN GATE GAVE GET GIRL GIVE GLASS GOD GOLD GOOD GOT GREAT GREEN GROUND GROUP "
            "GROW HALF HALL HAND HAPPEN HARD HAVE HEAD HEAR HEART HEAT HEAVY HELP HERE HIGH "
            "HILL HISTORY HOLD HOLE HOME HOPE HORSE HOT HOUR HOUSE HUMAN HUNDRED HUNT IDEA "
            "INTO IRON ISLAND JOB JOIN JUST KEEP KEY KIND KING KNOW LAND LANGUAGE LARGE LAST "
            "LATE LAW LEAD LEARN LEAVE LEFT LEG LESS LET LETTER LEVEL LIFE LIGHT LIKE LINE "
            "LIST LITTLE LIVE LONG LOOK LORD LOSE LOST LOT LOVE LOW MADE MAIN MAKE MAN MANY "
            "MARK MARKET MASTER MATTER MEAN MEET MEMBER MIDDLE MIGHT MILE MILL MIND MINUTE "
            "MISS MONEY MONTH MOON MORE MORNING MOST MOTHER MOTION MOUNTAIN MOUTH MOVE MUCH "
            "MUSIC MUST NAME NATION NATURAL NEAR NEED NEVER NEW NEXT NIGHT NORTH NOTE NOTHING "
            "NOW NUMBER OFF OFTEN OLD ONCE ONLY OPEN ORDER OTHER OUR OUT OVER OWN PAGE PAINT "
            "PAPER PART PARTY PASS PAST PATH PAY PEACE PEOPLE PERSON PICTURE PIECE PLACE "
            "PLAIN PLAN PLANT PLAY PLAYER POINT POOL POOR PORT POWER PRESS PRICE PRINCE "
            "PROBLEM PULL PUT QUEEN QUESTION QUICK QUIET RACE RAIN RAISE READ READY REAL RED "
            "REST RICH RIDE RIGHT RING RISE RIVER ROAD ROCK ROLE ROOM ROOT ROSE ROUND ROW "
            "RULE RUN SAID SAME SAW SAY SCHOOL SEA SEASON SECOND SEE SEEM SELL SEND SENSE "
            "SERVE SET SHAPE SHIP SHORT SHOW SIDE SIGN SILVER SIMPLE SINCE SING SIZE SKIN "
            "SKY SLEEP SLOW SMALL SMITH SNOW SOME SONG SOON SORT SOUND SOUTH SPACE SPEAK "
            "SPECIAL SPEED SPRING SQUARE STAND STAR START STATE STAY STEP STILL STONE STOP "
            "STORY STREET STRONG STUDY SUCH SUMMER SUN SURE SWEET SYSTEM TABLE TAKE TALK TALL "
            "TEACH TEAM TELL TERM TEST THAN THEM THEN THERE THESE THEY THING THINK THIS THOSE "
            "THOUGH THOUSAND THROUGH TIME TITLE TODAY TOGETHER TOLD TOOK TOP TOTAL TOUCH "
            "TOWER TOWN TRADE TRAIN TREE TRUE TRY TURN UNDER UNTIL UPON USE USUAL VERY VIEW "
            "VOICE WAIT WALK WALL WANT WAR WARM WATCH WATER WAVE WAY WEAR WEATHER WEEK WELL "
            "WENT WERE WEST WHAT WHEN WHERE WHICH WHILE WHITE WHOLE WHOSE WHY WIDE WIFE WILD "
            "WILL WIN WIND WINDOW WINTER WISH WITHOUT WOMAN WOOD WORD WORK WORLD WOULD WRITE "
            "WRONG YARD YEAR YELLOW YES YOUNG YOUR ZERO";
        std::set<std::string, std::less<>> stems;
        for (std::string_view word : wordsOf(kWords)) stems.insert(stemOf(word));
        return stems;
    }();
    return kStems.contains(stem);
}

// A number alone, in digits or in words.
bool isCountForm(std::string_view form) {
    static const std::set<std::string_view> kNumberWords = {
        "ONE",      "TWO",     "THREE",     "FOUR",     "FIVE",     "SIX",      "SEVEN",
        "EIGHT",    "NINE",    "TEN",       "ELEVEN",   "TWELVE",   "THIRTEEN", "FOURTEEN",
        "FIFTEEN",  "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN", "TWENTY",   "THIRTY",
        "FORTY",    "FIFTY",   "SIXTY",     "SEVENTY",  "EIGHTY",   "NINETY",   "HUNDRED",
        "THOUSAND", "MILLION", "ZERO",      "DOZEN"};
    const std::vector<std::string_view> words = wordsOf(form);
    return words.size() == 1 &&
           (isNumberWord(words.front()) || kNumberWords.contains(words.front()) ||
            (words.front().size() <= 4 && isRomanNumeral(words.front())));
}

// Could a player type it? Blanks and control bytes (a field of zero bytes
// read past the end of a short answer file) never make a form.
bool isPlayable(std::string_view form) {
    return !form.empty() && std::all_of(form.begin(), form.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 32;
    }) && form.find_first_not_of(' ') != std::string_view::npos;
}

std::string quotedList(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + inQuotes(item);
    return text;
}

std::string numberList(const std::vector<std::size_t>& numbers) {
    std::string text;
    const std::size_t shown = std::min<std::size_t>(numbers.size(), 6);
    for (std::size_t i = 0; i < shown; ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(numbers[i]);
    }
    return numbers.size() > shown
               ? text + " and " + std::to_string(numbers.size() - shown) + " more"
               : text;
}

// One question as the editor reads it: the text as one upper-case line and
// every typed form its answers accept.
struct Entry {
    std::size_t number = 0;
    std::string text;
    std::string mainAnswer;  // the first answer that is not blank
    Forms forms;
    std::vector<std::string_view> tokens;  // of `text`

    bool accepts(std::string_view form) const {
        return std::find(forms.begin(), forms.end(), form) != forms.end();
    }
    bool isNumeric() const { return !mainAnswer.empty() && isDigit(mainAnswer.front()); }
};

Entry entryOf(std::size_t number, const QuestionRecord& record) {
    Entry entry{number, upperCased(questionLine(record.questionText)), "", {}, {}};
    for (const std::string& field : record.answers) {
        const std::string_view text = trimRight(field);
        if (!text.empty() && entry.mainAnswer.empty()) entry.mainAnswer = text;
        for (const std::string& form : acceptedForms(field)) {
            std::string trimmed(trimRight(form));
            if (!entry.accepts(trimmed)) entry.forms.push_back(std::move(trimmed));
        }
    }
    return entry;
}

bool isCommonCount(std::size_t holders, std::size_t questions) {
    return holders >= kCommonLeast && holders * 100 > kCommonPercent * questions;
}

struct Warning {
    std::vector<std::size_t> questions;  // sorted; what a review note names
    Finding finding;
};

// Words of the names of places and bodies, which look like a person's name
// (WEST GERMANY, NEW YORK, UNITED KINGDOM) but have no surname.
bool isPlaceWord(std::string_view word) {
    static const std::set<std::string_view> kWords = {
        "NORTH",    "SOUTH",   "EAST",    "WEST",    "NEW",     "UNITED",  "KINGDOM", "REPUBLIC",
        "STATES",   "EMPIRE",  "UNION",   "ISLAND",  "ISLANDS", "CITY",    "SEA",     "OCEAN",
        "MOUNT",    "RIVER",   "LAKE",    "CAPE",    "GULF",    "BAY",     "STRAIT",  "COAST",
        "GERMANY",  "AMERICA", "AFRICA",  "EUROPE",  "ASIA",    "COUNTY",  "PORT",    "FORT",
        "VALLEY",   "DESERT",  "FOREST",  "HARBOUR", "HARBOR",  "STREET",  "ROAD",    "CLUB",
        "ATHLETIC", "ROVERS",  "COMPANY", "STUDIOS", "TOYS",    "BROTHERS"};
    return kWords.contains(word);
}

// A name of a person: two or more words, no article, letters only, no
// word of a place.
bool looksLikeName(std::string_view answer) {
    const std::vector<std::string_view> words = wordsOf(answer);
    if (words.size() < 2 || words.front() == "THE" || words.front() == "A") return false;
    if (std::any_of(words.begin(), words.end(), isPlaceWord)) return false;
    return std::all_of(answer.begin(), answer.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || c == ' ' || c == '-' || c == '\'';
    });
}

bool asksForAPerson(const Entry& entry) {
    constexpr std::array<std::string_view, 4> kOpenings = {"WHO ", "WHO,", "WHICH ACTOR ",
                                                           "WHICH ACTRESS "};
    return std::any_of(kOpenings.begin(), kOpenings.end(),
                       [&](std::string_view opening) { return entry.text.starts_with(opening); });
}

bool isNameParticle(std::string_view word) {
    static const std::set<std::string_view> kParticles = {
        "DA", "DE", "DI",  "DU",   "DEL", "DELLA", "DER", "DEN", "DES", "DOS", "DAS", "VAN", "VON",
        "LE", "LA", "BIN", "BINT", "IBN", "AL",    "EL",  "TEN", "TER", "ST",  "MAC", "O"};
    return kParticles.contains(word);
}

// The surname with its particles: LEONARDO DA VINCI is DA VINCI, VINCENT
// VAN GOGH is VAN GOGH.
std::string surnameOf(std::string_view name) {
    const std::vector<std::string_view> words = wordsOf(name);
    std::size_t from = words.size() - 1;
    while (from > 1 && isNameParticle(words[from - 1])) --from;
    std::string surname;
    for (std::size_t i = from; i < words.size(); ++i) {
        surname += (surname.empty() ? "" : " ") + std::string(words[i]);
    }
    return surname;
}

// Accepted by the surname with or without its particles.
bool acceptsSurname(const Entry& entry) {
    const std::string surname = surnameOf(entry.mainAnswer);
    return entry.accepts(surname) || entry.accepts(std::string(wordsOf(surname).back()));
}

std::string firstNameOf(std::string_view name) {
    return std::string(wordsOf(name).front());
}

// Questions about a person: asked with "who", or answered by a name whose
// surname is accepted alone.
std::vector<const Entry*> personQuestions(const std::vector<Entry>& entries) {
    std::vector<const Entry*> people;
    for (const Entry& entry : entries) {
        if (!looksLikeName(entry.mainAnswer)) continue;
        if (asksForAPerson(entry) || acceptsSurname(entry)) {
            people.push_back(&entry);
        }
    }
    return people;
}

// How a text holds an accepted form.
enum class Holding { None, Exact, Related };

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
    bool operator<(const GiveAwayHit& other) const {
        return std::pair(answered, formIndex) < std::pair(other.answered, other.formIndex);
    }
};

using WarningSink = std::function<void(Warning)>;

// Looks at the bank once to build its indexes, then reports question by
// question, each warning handed on as it is found: nothing grows with the
// number of warnings.
class Reviewer {
  public:
    explicit Reviewer(const std::vector<QuestionRecord>& records);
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
    void profileStems(FormProfile& profile, const std::vector<std::string_view>& content) const;
    Holding holding(const Entry& text, const FormProfile& profile) const;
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
                      const Forms& stems, const Forms& words);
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
    bool isCommon(std::size_t holders) const { return isCommonCount(holders, entries_.size()); }
    void warn(std::size_t at, std::size_t other, std::string message, std::string_view kind) {
        std::vector<std::size_t> questions = {std::min(at, other), std::max(at, other)};
        if (at == other) questions.pop_back();
        (*sink_)({questions, {Severity::Warning, at, 0, std::move(message), kind}});
    }

    const std::vector<QuestionRecord>& records_;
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
    std::vector<std::size_t> wordlessProfiles_;
    // Prepared for the per-question passes: small, one item per question at most.
    std::unordered_map<std::size_t, std::pair<std::size_t, std::string>> sharedAt_;
    std::vector<std::size_t> surnameKeepers_, unitKeepers_;  // empty: nothing asked
    std::vector<std::size_t> firstNameKeeper_;               // per entry; 0: none
    const WarningSink* sink_ = nullptr;
};

Reviewer::Reviewer(const std::vector<QuestionRecord>& records) : records_(records) {
    for (std::size_t i = 0; i < records.size(); ++i) entries_.push_back(entryOf(i + 1, records[i]));
    isPerson_.assign(entries_.size(), false);
    for (const Entry* entry : personQuestions(entries_)) isPerson_[entry->number - 1] = true;
    auto post = [](std::vector<std::size_t>& list, std::size_t number) {
        if (list.empty() || list.back() != number) list.push_back(number);
    };
    for (Entry& entry : entries_) {
        entry.tokens = tokensOf(entry.text);
        for (std::string_view token : entry.tokens) {
            post(byWord_[std::string(token)], entry.number);
            post(byStem_[stemOf(token)], entry.number);
        }
    }
    profileForms();
    findCommonForms();
    indexProfiles();
    prepareSharedAnswers();
    prepareSurnames();
    prepareFirstNames();
    prepareUnits();
}

// Warnings come question by question, in the order of the checks.
void Reviewer::run(const WarningSink& sink) {
    sink_ = &sink;
    for (const Entry& entry : entries_) {
        commonFormsAt(entry);
        giveAwaysAt(entry);
        sharedAnswersAt(entry.number);
        rowBreaksAt(entry.number);
        surnamesAt(entry);
        firstNamesAt(entry);
        unitsAt(entry);
        answerListsAt(entry);
    }
}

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
    if (content.size() == 1) {
        profile.byStem = true;
        if (std::string stem = stemOf(content.front()); stem.size() >= 4) profile.stem = stem;
        // The first half of a compound word is its stem too: GLIMMER gives
        // away GLIMMERCAST.
        for (std::size_t length = kShortestStemPart; length + 3 <= content.front().size();
             ++length) {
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
        if (std::string stem = stemOf(token); stem.size() >= 3) stems.insert(std::move(stem));
    }
    for (const std::string& stem : stems) {
        const bool rare = !isCommon(postings(byStem_, stem).size());
        profile.distinctive += rare ? 1 : 0;
        profile.stems.emplace_back(stem, rare);
    }
}

// The one test of whether a text holds a form: as it is (whole words), or
// by the stem of its one word, or by most of its distinctive words.
Holding Reviewer::holding(const Entry& text, const FormProfile& profile) const {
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
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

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
        if (token.size() < 4 || isFunctionWord(token) || isNumberWord(token)) continue;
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
            hits.push_back({answered, k, how, profile.byStem});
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
        for (auto hit = from; hit != to; ++hit) {
            const std::string& form = entries_[hit->answered - 1].forms[hit->formIndex];
            (hit->how == Holding::Exact ? exact : hit->byStem ? stems : words).push_back(form);
        }
        warnGiveAway(asking.number, from->answered, exact, stems, words);
        from = to;
    }
}

void Reviewer::warnGiveAway(std::size_t asking, std::size_t answered, const Forms& exact,
                            const Forms& stems, const Forms& words) {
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
    warn(asking, answered,
         "gives away question " + std::to_string(answered) + ": the text holds " + held +
             ", which question " + std::to_string(answered) + " accepts",
         "a text that gives away another question");
}

// Once the answers of one are on the screen the other is no question any
// more. Questions are grouped by the forms they accept (a hash of each
// form, not every pair), and each group of questions that share answers is
// reported once, at its second question. Counts and years are exempt: two
// numbers give nothing away. Blank fields and fields of zero bytes (a short
// answer file) accept nothing a player types, so they share nothing.
void Reviewer::prepareSharedAnswers() {
    std::unordered_map<std::string_view, std::vector<std::size_t>> byForm;
    for (const Entry& entry : entries_) {
        for (const std::string& form : entry.forms) {
            if (!isPlayable(form)) continue;
            byForm[form].push_back(entry.number - 1);
        }
    }
    std::vector<std::size_t> parent(entries_.size());
    for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    auto root = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    std::vector<std::pair<std::string_view, std::size_t>> sharedForms;  // form, a holder
    for (const auto& [form, holders] : byForm) {
        if (holders.size() < 2) continue;
        const auto anchor = std::find_if(holders.begin(), holders.end(),
                                         [&](std::size_t i) { return !entries_[i].isNumeric(); });
        if (anchor == holders.end()) continue;
        for (std::size_t i : holders) parent[root(i)] = root(*anchor);
        sharedForms.emplace_back(form, *anchor);
    }
    std::sort(sharedForms.begin(), sharedForms.end());
    std::map<std::size_t, Forms> formsOfGroup;  // root -> forms
    for (const auto& [form, holder] : sharedForms) {
        formsOfGroup[root(holder)].emplace_back(form);
    }
    std::map<std::size_t, std::vector<std::size_t>> members;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (formsOfGroup.contains(root(i))) members[root(i)].push_back(i + 1);
    }
    for (auto& [group, numbers] : members) {
        Forms& forms = formsOfGroup[group];
        const std::size_t listed = std::min<std::size_t>(forms.size(), 6);
        std::string shown = quotedList(Forms(forms.begin(), forms.begin() + listed));
        if (forms.size() > listed)
            shown += " and " + std::to_string(forms.size() - listed) + " more";
        const std::size_t first = numbers[0];
        const std::size_t at = numbers[1];
        std::vector<std::size_t> others = numbers;
        others.erase(others.begin() + 1);
        sharedAt_[at] = {first, (forms.size() == 1 ? "shares the answer " : "shares the answers ") +
                                    shown + " with question" + (others.size() == 1 ? " " : "s ") +
                                    numberList(others) +
                                    (others.size() == 1 ? ": one gives the other away"
                                                        : ": each gives the others away")};
    }
}

void Reviewer::sharedAnswersAt(std::size_t n) {
    const auto found = sharedAt_.find(n);
    if (found == sharedAt_.end()) return;
    warn(n, found->second.first, std::move(found->second.second), "questions that share an answer");
    sharedAt_.erase(found);
}

void Reviewer::rowBreaksAt(std::size_t n) {
    const std::string_view field = records_[n - 1].questionText;
    if (field.size() <= kRowWidth) return;
    const std::string_view first = field.substr(0, kRowWidth);
    const std::string_view second = trimRight(field.substr(kRowWidth));
    if (second.empty()) return;
    if (second.find(' ') == std::string_view::npos) {
        warn(n, n,
             "the second screen row holds the single word " + inQuotes(second) +
                 ": shorten the question to fit one row, or break it earlier",
             "a single word on the second screen row");
    }
    if (std::count(first.begin(), first.end(), '"') % 2 != 0) {
        warn(n, n,
             "a quoted title runs from the first screen row into the second: break the "
             "question before the opening quote",
             "a quoted title across the screen rows");
    }
}

bool missesSurname(const Entry& entry) {
    return !acceptsSurname(entry) && asksForAPerson(entry) &&
           !entry.accepts(firstNameOf(entry.mainAnswer));
}

// The bank's own convention: most of its questions about people accept the
// surname alone, or it asks nothing of the others.
void Reviewer::prepareSurnames() {
    std::size_t without = 0;
    for (const Entry* entry : personQuestions(entries_)) {
        if (acceptsSurname(*entry)) {
            surnameKeepers_.push_back(entry->number);
        } else if (missesSurname(*entry)) {
            ++without;
        }
    }
    if (surnameKeepers_.size() <= without) surnameKeepers_.clear();
}

void Reviewer::surnamesAt(const Entry& entry) {
    if (surnameKeepers_.empty() || !isPerson_[entry.number - 1] || !missesSurname(entry)) return;
    warn(entry.number, entry.number,
         "accepts " + inQuotes(entry.mainAnswer) + " but not the surname " +
             inQuotes(surnameOf(entry.mainAnswer)) + " alone, as " +
             (surnameKeepers_.size() == 1 ? "question " + numberList(surnameKeepers_) + " does"
                                          : "questions " + numberList(surnameKeepers_) + " do"),
         "a surname not accepted alone");
}

// The same person known by first name in one question and not in another:
// each question about a person, the one about the same person that accepts
// the first name.
void Reviewer::prepareFirstNames() {
    firstNameKeeper_.assign(entries_.size(), 0);
    std::map<std::string, std::vector<const Entry*>> byName;
    for (const Entry* entry : personQuestions(entries_)) byName[entry->mainAnswer].push_back(entry);
    for (const auto& [name, entries] : byName) {
        const std::string first = firstNameOf(name);
        const auto with = std::find_if(entries.begin(), entries.end(),
                                       [&](const Entry* e) { return e->accepts(first); });
        if (with == entries.end()) continue;
        for (const Entry* entry : entries) firstNameKeeper_[entry->number - 1] = (*with)->number;
    }
}

void Reviewer::firstNamesAt(const Entry& entry) {
    const std::size_t with = firstNameKeeper_[entry.number - 1];
    const std::string name = entry.mainAnswer;
    const std::string first = with == 0 ? std::string() : firstNameOf(name);
    if (with == 0 || entry.accepts(first)) return;
    warn(entry.number, with,
         "does not accept the first name " + inQuotes(first) + " for " + inQuotes(name) +
             ", which question " + std::to_string(with) + " accepts",
         "a first name accepted elsewhere");
}

// The unit a number question counts in: the noun after "how many" ("how
// many rings of ..."), "years" for "how old", or a unit named as ", in
// metres?".
std::string unitAsked(std::string_view text) {
    constexpr std::array<std::string_view, 14> kStops = {"OF",   "DOES",   "DO",  "DID", "WERE",
                                                         "WAS",  "IS",     "ARE", "HAD", "HAS",
                                                         "MAKE", "BEFORE", "AGO", "IN"};
    if (const std::size_t at = text.find("HOW MANY "); at != std::string_view::npos) {
        std::string unit;
        for (std::string_view word : wordsOf(text.substr(at + 9))) {
            const bool last = !isWordChar(word.back());
            while (!word.empty() && !isWordChar(word.back())) word.remove_suffix(1);
            if (std::find(kStops.begin(), kStops.end(), word) != kStops.end()) break;
            unit = word;
            if (last) break;
        }
        return unit;
    }
    if (text.starts_with("HOW OLD ")) return "YEARS";
    for (std::size_t at = text.find(" IN "); at != std::string_view::npos;
         at = text.find(" IN ", at + 1)) {
        const std::string_view rest = text.substr(at + 4);
        const std::size_t end = rest.find_first_of(",?");
        if (end != std::string_view::npos && end > 0 &&
            rest.substr(0, end).find(' ') == std::string_view::npos) {
            return std::string(rest.substr(0, end));
        }
    }
    return "";
}

// The unit a number question asks in, when it asks in one ("" when not),
// and whether an answer gives the number with it ("8 BEAM WEAPONS" counts
// for the unit WEAPONS as well).
struct UnitAsked {
    std::string unit;
    bool accepted = false;
};

UnitAsked unitOf(const Entry& entry) {
    if (!entry.isNumeric()) return {};
    UnitAsked asked{unitAsked(entry.text), false};
    if (asked.unit.empty()) return asked;
    asked.accepted =
        std::any_of(entry.forms.begin(), entry.forms.end(), [&](const std::string& form) {
            return form.starts_with(entry.mainAnswer + " ") && form.ends_with(" " + asked.unit);
        });
    return asked;
}

// Most number questions of the bank accept the unit, or it asks nothing of
// the others.
void Reviewer::prepareUnits() {
    std::size_t without = 0;
    for (const Entry& entry : entries_) {
        const UnitAsked asked = unitOf(entry);
        if (asked.unit.empty()) continue;
        if (asked.accepted) {
            unitKeepers_.push_back(entry.number);
        } else {
            ++without;
        }
    }
    if (unitKeepers_.size() <= without) unitKeepers_.clear();
}

void Reviewer::unitsAt(const Entry& entry) {
    if (unitKeepers_.empty()) return;
    const UnitAsked asked = unitOf(entry);
    if (asked.unit.empty() || asked.accepted) return;
    warn(entry.number, entry.number,
         "accepts " + inQuotes(entry.mainAnswer) + " but not " +
             inQuotes(entry.mainAnswer + " " + asked.unit) + ", while " +
             (unitKeepers_.size() == 1
                  ? "question " + numberList(unitKeepers_) + " accepts its number"
                  : "questions " + numberList(unitKeepers_) + " accept their number") +
             " with its unit",
         "a number not accepted with its unit");
}

// The value of a Roman numeral, or 0 when it is none.
int romanValue(std::string_view word) {
    if (!isRomanNumeral(word)) return 0;
    auto value = [](char c) {
        switch (c) {
            case 'I':
                return 1;
            case 'V':
                return 5;
            case 'X':
                return 10;
            case 'L':
                return 50;
            case 'C':
                return 100;
            case 'D':
                return 500;
            default:
                return 1000;
        }
    };
    int total = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const int v = value(word[i]);
        total += i + 1 < word.size() && v < value(word[i + 1]) ? -v : v;
    }
    return total;
}

// A question that asks how many or how much: its answer is a count or a
// measure, never a title or a year.
bool asksForAQuantity(std::string_view text) {
    constexpr std::array<std::string_view, 10> kAsks = {
        "HOW MANY ", "HOW MUCH ", "HOW LONG ", "HOW OLD ",  "HOW FAR ",
        "HOW HIGH ", "HOW TALL ", "HOW WIDE ", "HOW DEEP ", "HOW HEAVY "};
    return std::any_of(
               kAsks.begin(), kAsks.end(),
               [&](std::string_view ask) { return text.find(ask) != std::string_view::npos; }) ||
           !unitAsked(text).empty();
}

// What the end of a form loses when a sentence mark is dropped: "CLEAR
// ROADS." and "CLEAR ROADS" are one answer twice.
std::string_view withoutEndMarks(std::string_view form) {
    const std::size_t end = form.find_last_not_of(".!?,;");
    return end == std::string_view::npos ? std::string_view{} : form.substr(0, end + 1);
}

// Forms of one question that the judging tells apart but a player would
// not, and Roman numerals offered for a count or a measure (a player writes
// 2 DAYS, not II DAYS): both take slots that fair forms need.
void Reviewer::answerListsAt(const Entry& entry) {
    const QuestionRecord& record = records_[entry.number - 1];
    std::vector<std::string> texts;
    for (const std::string& field : record.answers) texts.emplace_back(trimRight(field));
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (!isPlayable(texts[k])) continue;
        for (std::size_t j = 0; j < k; ++j) {
            if (!isPlayable(texts[j]) || texts[j] == texts[k]) continue;
            if (withoutEndMarks(texts[j]) != withoutEndMarks(texts[k])) continue;
            warn(entry.number, entry.number,
                 "answers " + inQuotes(texts[j]) + " and " + inQuotes(texts[k]) +
                     " differ only by a mark at the end, which the game does not ignore: "
                     "keep one and use the slot for another fair form",
                 "answers that differ only by an end mark");
            break;
        }
    }
    if (!entry.isNumeric() || !asksForAQuantity(entry.text)) return;
    const std::string digits =
        entry.mainAnswer.substr(0, entry.mainAnswer.find_first_not_of("0123456789"));
    if (digits.empty() || digits.size() > 6) return;
    const int number = std::stoi(digits);
    for (const std::string& text : texts) {
        const std::vector<std::string_view> words = wordsOf(text);
        if (words.empty() || romanValue(words.front()) != number) continue;
        warn(entry.number, entry.number,
             "accepts the Roman numeral " + inQuotes(text) +
                 " for a count or a measure: players write " + inQuotes(digits) +
                 " or the word (Roman numerals suit titles and ship names)",
             "a Roman numeral for a count or a measure");
    }
}

bool isNumber(std::string_view token) {
    return !token.empty() && std::all_of(token.begin(), token.end(), isDigit);
}

}  // namespace

ReviewNotes readReviewNotes(std::string_view sourceText) {
    constexpr std::string_view kTag = "reviewed:";
    ReviewNotes result;
    int number = 0;
    while (!sourceText.empty()) {
        const std::size_t end = std::min(sourceText.find('\n'), sourceText.size());
        std::string_view line = trimRight(sourceText.substr(0, end), " \t\r");
        sourceText.remove_prefix(std::min(end + 1, sourceText.size()));
        ++number;
        if (!line.starts_with('#')) continue;
        line.remove_prefix(1);
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        if (!line.starts_with(kTag)) continue;
        ReviewNote note{number, {}, ""};
        std::string_view rest = line.substr(kTag.size());
        for (std::string_view word : wordsOf(rest)) {
            if (!note.reason.empty() || !isNumber(word)) {
                note.reason += (note.reason.empty() ? "" : " ") + std::string(word);
            } else {
                note.questions.push_back(std::stoul(std::string(word)));
            }
        }
        std::sort(note.questions.begin(), note.questions.end());
        const bool wellFormed = !note.questions.empty() && note.questions.size() <= 2 &&
                                note.questions.front() > 0 && !note.reason.empty();
        if (wellFormed) {
            result.notes.push_back(std::move(note));
        } else {
            result.problems.push_back(
                {Severity::Warning, 0, -1,
                 "line " + std::to_string(number) +
                     ": a review note names one or two question numbers and then why the "
                     "warning about them is fine ('# reviewed: 12 40 reason')",
                 "a malformed review note"});
        }
    }
    return result;
}

void reviewRecords(const std::vector<QuestionRecord>& records, const ReviewNotes& notes,
                   const FindingSink& sink) {
    for (const Finding& problem : notes.problems) sink(problem);
    std::map<std::vector<std::size_t>, std::size_t> noteFor;  // the first note on those numbers
    for (std::size_t i = 0; i < notes.notes.size(); ++i)
        noteFor.emplace(notes.notes[i].questions, i);
    std::vector<bool> used(notes.notes.size(), false);
    Reviewer(records).run([&](Warning w) {
        if (const auto note = noteFor.find(w.questions); note != noteFor.end()) {
            used[note->second] = true;
            return;
        }
        // The numbers of a source's questions are not on its lines.
        std::string numbers;
        for (std::size_t q : w.questions) numbers += std::to_string(q) + " ";
        w.finding.message += " (if it is fine: '# reviewed: " + numbers + "why')";
        sink(std::move(w.finding));
    });
    for (std::size_t i = 0; i < notes.notes.size(); ++i) {
        if (used[i]) continue;
        std::string numbers;
        for (std::size_t q : notes.notes[i].questions) numbers += " " + std::to_string(q);
        sink({Severity::Warning, 0, -1,
              "line " + std::to_string(notes.notes[i].line) + ": the review note for question" +
                  (notes.notes[i].questions.size() > 1 ? "s" : "") + numbers +
                  " explains no warning: remove it or correct its numbers",
              "a review note that explains no warning"});
    }
}

std::vector<Finding> reviewRecords(const std::vector<QuestionRecord>& records,
                                   const ReviewNotes& notes) {
    std::vector<Finding> findings;
    reviewRecords(records, notes, [&](Finding f) { findings.push_back(std::move(f)); });
    return findings;
}

}  // namespace lumavorn::banktool
