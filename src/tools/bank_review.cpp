#include "tools/bank_review.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>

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

class Reviewer {
  public:
    explicit Reviewer(const std::vector<QuestionRecord>& records);
    std::vector<Warning> run();

  private:
    // The texts that hold a form: as it is (whole words), and otherwise by
    // the stem of its one word or most of its distinctive words.
    struct Held {
        std::vector<std::size_t> exact;    // question numbers, ascending
        std::vector<std::size_t> related;  // ascending, none of `exact`
        bool byStem = false;               // `related` by stem, not by words
    };
    const Held& holdersOf(const std::string& form);
    const std::vector<std::size_t>& postings(
        const std::unordered_map<std::string, std::vector<std::size_t>>& index,
        const std::string& key) const {
        static const std::vector<std::size_t> kNone;
        const auto found = index.find(key);
        return found == index.end() ? kNone : found->second;
    }

    bool isWeakForm(const std::string& form, const Entry& answered) const;
    bool sharesSubject(const Entry& a, const Entry& b) const;
    void giveAways();
    void sharedAnswers();
    void rowBreaks(const std::vector<QuestionRecord>& records);
    void surnames();
    void firstNames();
    void units();
    void answerLists();
    bool isCommon(std::size_t holders) const { return isCommonCount(holders, entries_.size()); }
    void warn(std::size_t at, std::size_t other, std::string message) {
        std::vector<std::size_t> questions = {std::min(at, other), std::max(at, other)};
        if (at == other) questions.pop_back();
        warnings_.push_back({questions, {Severity::Warning, at, 0, std::move(message)}});
    }

    std::vector<Entry> entries_;
    std::vector<QuestionRecord> records_;
    std::vector<Warning> warnings_;
    std::vector<bool> isPerson_;
    // Which texts hold each word, and each stem (question numbers, ascending).
    std::unordered_map<std::string, std::vector<std::size_t>> byWord_;
    std::unordered_map<std::string, std::vector<std::size_t>> byStem_;
    std::unordered_map<std::string, Held> held_;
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
}

std::vector<Warning> Reviewer::run() {
    giveAways();
    sharedAnswers();
    rowBreaks(records_);
    surnames();
    firstNames();
    units();
    answerLists();
    std::stable_sort(warnings_.begin(), warnings_.end(), [](const Warning& a, const Warning& b) {
        return a.finding.record < b.finding.record;
    });
    return std::move(warnings_);
}

const Reviewer::Held& Reviewer::holdersOf(const std::string& form) {
    if (const auto known = held_.find(form); known != held_.end()) return known->second;
    Held held;
    const std::vector<std::string_view> tokens = tokensOf(form);
    if (tokens.empty()) {
        for (const Entry& entry : entries_) {
            if (holdsWord(entry.text, form)) held.exact.push_back(entry.number);
        }
    } else {
        // Every word of a form a text holds is a word of that text: look
        // only at the texts that hold its rarest word.
        const std::vector<std::size_t>* fewest = nullptr;
        for (std::string_view token : tokens) {
            const std::vector<std::size_t>& list = postings(byWord_, std::string(token));
            if (fewest == nullptr || list.size() < fewest->size()) fewest = &list;
        }
        for (std::size_t number : *fewest) {
            if (holdsWord(entries_[number - 1].text, form)) held.exact.push_back(number);
        }
    }
    const bool counts = std::any_of(tokens.begin(), tokens.end(),
                                    [](std::string_view t) { return isNumberWord(t); });
    std::vector<std::string_view> content;
    for (std::string_view token : tokens) {
        if (!isFunctionWord(token) && !(token.size() <= 4 && isRomanNumeral(token))) {
            content.push_back(token);
        }
    }
    std::vector<std::size_t> related;
    if (!counts && content.size() == 1) {
        const std::string stem = stemOf(content.front());
        if (stem.size() >= 4) related = postings(byStem_, stem);
        // The first half of a compound word is its stem too: GLIMMER gives
        // away GLIMMERCAST.
        for (std::size_t length = kShortestStemPart; length + 3 <= content.front().size();
             ++length) {
            const std::vector<std::size_t>& part =
                postings(byWord_, std::string(content.front().substr(0, length)));
            std::vector<std::size_t> both;
            std::set_union(related.begin(), related.end(), part.begin(), part.end(),
                           std::back_inserter(both));
            related = std::move(both);
        }
        held.byStem = true;
    } else if (!counts && content.size() > 1) {
        // Most of its words, one of them at least more than the bank's own
        // vocabulary (which says nothing about one answer).
        std::set<std::string> stems;
        for (std::string_view token : content) {
            if (std::string stem = stemOf(token); stem.size() >= 3) stems.insert(std::move(stem));
        }
        std::size_t distinctive = 0;
        std::map<std::size_t, std::pair<std::size_t, std::size_t>> count;  // all, distinctive
        for (const std::string& stem : stems) {
            const std::vector<std::size_t>& holders = postings(byStem_, stem);
            const bool rare = !isCommon(holders.size());
            distinctive += rare ? 1 : 0;
            for (std::size_t number : holders) {
                ++count[number].first;
                count[number].second += rare ? 1 : 0;
            }
        }
        for (const auto& [number, n] : count) {
            if (n.first * 2 > stems.size() && n.second * 2 > distinctive) {
                related.push_back(number);
            }
        }
    }
    std::set_difference(related.begin(), related.end(), held.exact.begin(), held.exact.end(),
                        std::back_inserter(held.related));
    return held_.emplace(form, std::move(held)).first->second;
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

// Every question's text against every other question's answers. Questions
// come in random order and the answers are shown after each, so any text
// holding an answer spoils that question, whichever comes first: the answer
// itself, a word of the same stem (KINDLER for KINDLERS), or most of the
// distinctive words of a longer answer. A form that many texts hold is the
// bank's vocabulary: no pair is reported for it, but a question that asks
// for it is given away by all of them, unless it asks for a person
// (knowing the cast does not say who did what).
void Reviewer::giveAways() {
    struct Found {
        Forms exact, stems, words;
    };
    std::map<std::pair<std::size_t, std::size_t>, Found> found;  // (text, answer) -> forms
    for (const Entry& answered : entries_) {
        const bool asksForPerson = isPerson_[answered.number - 1];
        Forms commonForms;
        std::vector<std::size_t> namedIn;
        for (const std::string& form : answered.forms) {
            if (!isPlayable(form)) continue;
            const Held& held = holdersOf(form);
            if (held.exact.empty() && held.related.empty()) continue;
            if (std::binary_search(held.exact.begin(), held.exact.end(), answered.number)) {
                found[{answered.number, answered.number}].exact.push_back(form);
            }
            std::vector<std::size_t> others;
            std::set_union(held.exact.begin(), held.exact.end(), held.related.begin(),
                           held.related.end(), std::back_inserter(others));
            std::erase(others, answered.number);
            if (isWeakForm(form, answered)) {
                std::erase_if(others, [&](std::size_t other) {
                    return !sharesSubject(entries_[other - 1], answered);
                });
            }
            if (!isCommon(others.size())) {
                for (std::size_t other : others) {
                    Found& f = found[{other, answered.number}];
                    if (std::binary_search(held.exact.begin(), held.exact.end(), other)) {
                        f.exact.push_back(form);
                    } else {
                        (held.byStem ? f.stems : f.words).push_back(form);
                    }
                }
            } else if (!asksForPerson) {
                commonForms.push_back(form);
                if (others.size() > namedIn.size()) namedIn = std::move(others);
            }
        }
        if (!commonForms.empty()) {
            warn(answered.number, answered.number,
                 "its answer " + quotedList(commonForms) + " is named in " +
                     std::to_string(namedIn.size()) + " other questions (" + numberList(namedIn) +
                     "): they give it away");
        }
    }
    for (const auto& [pair, forms] : found) {
        const auto [asking, answered] = pair;
        if (asking == answered) {
            warn(asking, answered, "the question holds its own answer " + quotedList(forms.exact));
            continue;
        }
        std::string held;
        if (!forms.exact.empty()) held = quotedList(forms.exact);
        if (!forms.stems.empty() && held.empty()) {
            held += (held.empty() ? "" : " and ") + std::string("a word of the same stem as ") +
                    quotedList(forms.stems);
        }
        if (!forms.words.empty() && forms.exact.empty()) {
            held += (held.empty() ? "" : " and ") + std::string("most of the words of ") +
                    quotedList(forms.words);
        }
        warn(asking, answered,
             "gives away question " + std::to_string(answered) + ": the text holds " + held +
                 ", which question " + std::to_string(answered) + " accepts");
    }
}

// Once the answers of one are on the screen the other is no question any
// more. Questions are grouped by the forms they accept (a hash of each
// form, not every pair), and each group of questions that share answers is
// reported once, at its second question. Counts and years are exempt: two
// numbers give nothing away. Blank fields and fields of zero bytes (a short
// answer file) accept nothing a player types, so they share nothing.
void Reviewer::sharedAnswers() {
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
        warn(at, first,
             (forms.size() == 1 ? "shares the answer " : "shares the answers ") + shown +
                 " with question" + (others.size() == 1 ? " " : "s ") + numberList(others) +
                 (others.size() == 1 ? ": one gives the other away"
                                     : ": each gives the others away"));
    }
}

void Reviewer::rowBreaks(const std::vector<QuestionRecord>& records) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string_view field = records[i].questionText;
        if (field.size() <= kRowWidth) continue;
        const std::string_view first = field.substr(0, kRowWidth);
        const std::string_view second = trimRight(field.substr(kRowWidth));
        if (second.empty()) continue;
        const std::size_t n = i + 1;
        if (second.find(' ') == std::string_view::npos) {
            warn(n, n,
                 "the second screen row holds the single word " + inQuotes(second) +
                     ": shorten the question to fit one row, or break it earlier");
        }
        if (std::count(first.begin(), first.end(), '"') % 2 != 0) {
            warn(n, n,
                 "a quoted title runs from the first screen row into the second: break the "
                 "question before the opening quote");
        }
    }
}

void Reviewer::surnames() {
    std::vector<std::size_t> with;
    std::vector<const Entry*> without;
    for (const Entry* entry : personQuestions(entries_)) {
        if (acceptsSurname(*entry)) {
            with.push_back(entry->number);
        } else if (asksForAPerson(*entry) && !entry->accepts(firstNameOf(entry->mainAnswer))) {
            without.push_back(entry);
        }
    }
    // The bank's own convention: most of its questions about people accept
    // the surname alone, or it asks nothing of the others.
    if (with.size() <= without.size()) return;
    for (const Entry* entry : without) {
        warn(entry->number, entry->number,
             "accepts " + inQuotes(entry->mainAnswer) + " but not the surname " +
                 inQuotes(surnameOf(entry->mainAnswer)) + " alone, as " +
                 (with.size() == 1 ? "question " + numberList(with) + " does"
                                   : "questions " + numberList(with) + " do"));
    }
}

// The same person known by first name in one question and not in another.
void Reviewer::firstNames() {
    std::map<std::string, std::vector<const Entry*>> byName;
    for (const Entry* entry : personQuestions(entries_)) byName[entry->mainAnswer].push_back(entry);
    for (const auto& [name, entries] : byName) {
        const std::string first = firstNameOf(name);
        const auto with = std::find_if(entries.begin(), entries.end(),
                                       [&](const Entry* e) { return e->accepts(first); });
        if (with == entries.end()) continue;
        for (const Entry* entry : entries) {
            if (entry->accepts(first)) continue;
            warn(entry->number, (*with)->number,
                 "does not accept the first name " + inQuotes(first) + " for " + inQuotes(name) +
                     ", which question " + std::to_string((*with)->number) + " accepts");
        }
    }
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

void Reviewer::units() {
    struct Counted {
        const Entry* entry;
        std::string unit;
    };
    std::vector<std::size_t> with;
    std::vector<Counted> without;
    for (const Entry& entry : entries_) {
        if (!entry.isNumeric()) continue;
        const std::string unit = unitAsked(entry.text);
        if (unit.empty()) continue;
        const std::string withUnit = entry.mainAnswer + " " + unit;
        // "8 BEAM WEAPONS" counts for the unit WEAPONS as well.
        const bool accepted =
            std::any_of(entry.forms.begin(), entry.forms.end(), [&](const std::string& form) {
                return form.starts_with(entry.mainAnswer + " ") && form.ends_with(" " + unit);
            });
        if (accepted) {
            with.push_back(entry.number);
        } else {
            without.push_back({&entry, withUnit});
        }
    }
    // Most number questions of the bank accept the unit, or it asks nothing
    // of the others.
    if (with.size() <= without.size()) return;
    for (const Counted& c : without) {
        warn(c.entry->number, c.entry->number,
             "accepts " + inQuotes(c.entry->mainAnswer) + " but not " + inQuotes(c.unit) +
                 ", while " +
                 (with.size() == 1 ? "question " + numberList(with) + " accepts its number"
                                   : "questions " + numberList(with) + " accept their number") +
                 " with its unit");
    }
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
void Reviewer::answerLists() {
    for (const Entry& entry : entries_) {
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
                         "keep one and use the slot for another fair form");
                break;
            }
        }
        if (!entry.isNumeric() || !asksForAQuantity(entry.text)) continue;
        int number = 0;
        const std::string digits =
            entry.mainAnswer.substr(0, entry.mainAnswer.find_first_not_of("0123456789"));
        if (digits.empty() || digits.size() > 6) continue;
        number = std::stoi(digits);
        for (const std::string& text : texts) {
            const std::vector<std::string_view> words = wordsOf(text);
            if (words.empty() || romanValue(words.front()) != number) continue;
            warn(entry.number, entry.number,
                 "accepts the Roman numeral " + inQuotes(text) +
                     " for a count or a measure: players write " + inQuotes(digits) +
                     " or the word (Roman numerals suit titles and ship names)");
        }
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
                     "warning about them is fine ('# reviewed: 12 40 reason')"});
        }
    }
    return result;
}

std::vector<Finding> reviewRecords(const std::vector<QuestionRecord>& records,
                                   const ReviewNotes& notes) {
    std::vector<Finding> findings = notes.problems;
    std::vector<bool> used(notes.notes.size(), false);
    for (Warning& w : Reviewer(records).run()) {
        const auto note =
            std::find_if(notes.notes.begin(), notes.notes.end(),
                         [&](const ReviewNote& n) { return n.questions == w.questions; });
        if (note == notes.notes.end()) {
            // The numbers of a source's questions are not on its lines.
            std::string numbers;
            for (std::size_t q : w.questions) numbers += std::to_string(q) + " ";
            w.finding.message += " (if it is fine: '# reviewed: " + numbers + "why')";
            findings.push_back(std::move(w.finding));
        } else {
            used[static_cast<std::size_t>(note - notes.notes.begin())] = true;
        }
    }
    for (std::size_t i = 0; i < notes.notes.size(); ++i) {
        if (used[i]) continue;
        std::string numbers;
        for (std::size_t q : notes.notes[i].questions) numbers += " " + std::to_string(q);
        findings.push_back({Severity::Warning, 0, -1,
                            "line " + std::to_string(notes.notes[i].line) +
                                ": the review note for question" +
                                (notes.notes[i].questions.size() > 1 ? "s" : "") + numbers +
                                " explains no warning: remove it or correct its numbers"});
    }
    return findings;
}

}  // namespace lumavorn::banktool
