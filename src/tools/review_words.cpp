/*
 * Cuts text into words, sorts words into classes and joins lists for messages. The word lists are
 * in upper case and compared exactly, so text has to pass through upperCased before it is looked
 * up. Everyday words are kept as stems made by stemOf, and a word must be stemmed the same way
 * before it is asked for. The word and token lists are views into the caller's text and must not
 * outlive it.
 */
#include "tools/review_words.h"

#include <algorithm>
#include <functional>
#include <set>

#include "tools/bank_lint.h"

namespace lumavorn::banktool::review {

std::string_view trimRight(std::string_view text, std::string_view blanks) {
    const std::size_t end = text.find_last_not_of(blanks);
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string upperCased(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        // Bytes outside a to z are kept, so the length and the position of each character stay the
        // same.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return upper;
}

// A byte from 0x80 up is no word character here, so it acts as a border in holdsWord and tokensOf.
bool isWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool holdsWord(std::string_view text, std::string_view word) {
    // An empty word would be found at once, and its front() and back() are undefined.
    if (word.empty()) return false;
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        // A border is asked for only where the word itself begins with a word character. In PARTY
        // ART, the ART at 1 fails because P stands before it, and the search goes on to the one at
        // 6. Testing `at == 0` first keeps text[at - 1] in range.
        const bool clearBefore = at == 0 || !isWordChar(word.front()) || !isWordChar(text[at - 1]);
        const bool clearAfter =
            end == text.size() || !isWordChar(word.back()) || !isWordChar(text[end]);
        if (clearBefore && clearAfter) return true;
    }
    return false;
}

// Blanks alone separate words here, so ST. JOHN'S gives ST. and JOHN'S, while tokensOf gives ST,
// JOHN and S.
std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        // The last word has no blank after it; min turns that npos into the length of what is
        // left.
        const std::size_t end = std::min(text.find(' '), text.size());
        words.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return words;
}

std::vector<std::string_view> tokensOf(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && !isWordChar(text[at])) ++at;
        const std::size_t start = at;
        while (at < text.size() && isWordChar(text[at])) ++at;
        // After trailing punctuation both loops end with nothing taken, and no empty token is
        // added.
        if (at > start) tokens.push_back(text.substr(start, at - start));
    }
    return tokens;
}

namespace {

// `least` is the number of characters that must remain before the ending, which keeps short words
// whole.
bool endsWith(std::string_view word, std::string_view ending, std::size_t least) {
    return word.size() >= ending.size() + least && word.ends_with(ending);
}

}  // namespace

// Takes off a plural ending, then ING or ED, then a final E, each step working on the result of
// the one before. The order matters: CHANGES becomes CHANGE and then CHANG, where CHANGE, CHANGED
// and CHANGING arrive too. Stems are for comparing, not for showing, as they need not be words.
std::string stemOf(std::string_view word) {
    std::string w(word);
    // STORIES becomes STORY. DIES is too short for this rule and loses its S further down, giving
    // DIE.
    if (endsWith(w, "IES", 3)) {
        w.replace(w.size() - 3, 3, "Y");
    } else if (endsWith(w, "SSES", 2) || endsWith(w, "XES", 2) || endsWith(w, "CHES", 2) ||
               endsWith(w, "SHES", 2)) {
        // Two letters go, so BOXES gives BOX and GLASSES gives GLASS.
        w.resize(w.size() - 2);
    } else if (endsWith(w, "S", 3) && !w.ends_with("SS") && !w.ends_with("US") &&
               !w.ends_with("IS")) {
        // Words in SS, US or IS do not get here, so GLASS, STATUS and TENNIS keep their S.
        w.pop_back();
    }
    // Four letters must remain, so PAINTING gives PAINT but SPRING stays. The EED exception below
    // keeps SPEED from becoming SPE.
    if (endsWith(w, "ING", 4)) {
        w.resize(w.size() - 3);
    } else if (endsWith(w, "ED", 3) && !w.ends_with("EED")) {
        w.resize(w.size() - 2);
    }
    // Three letters must remain, so HORSE gives HORS but USE stays.
    if (endsWith(w, "E", 3)) w.pop_back();
    return w;
}

bool isNumberWord(std::string_view word) {
    // all_of is true for an empty range, so the empty word is ruled out first.
    return !word.empty() && std::all_of(word.begin(), word.end(), isDigit);
}

bool isFunctionWord(std::string_view word) {
    // The single S is there because tokensOf cuts IT'S into IT and S.
    static const std::set<std::string_view> kWords = {
        "A",   "AN",   "THE",  "OF",  "IN", "ON",  "AT",  "TO",  "FOR", "AND", "OR",
        "BY",  "WITH", "FROM", "AS",  "IS", "ARE", "WAS", "BE",  "NOT", "NO",  "IT",
        "ITS", "HIS",  "HER",  "S",   "DA", "DE",  "VAN", "VON", "DI",  "LE",  "LA",
        "DU",  "DEL",  "DER",  "BIN", "AL", "DOS", "DAS", "TEN", "TER", "Y"};
    return kWords.contains(word);
}

bool isRomanNumeral(std::string_view word) {
    // The letters are checked but not their order, so CIVIL passes as well.
    return !word.empty() && word.find_first_not_of("IVXLCDM") == std::string_view::npos;
}

bool isEverydayStem(std::string_view stem) {
    // Built once, on the first call. The set owns its strings because stemOf makes new ones, and
    // std::less<> lets a view be looked up without a copy.
    static const std::set<std::string, std::less<>> kStems = [] {
        // The pieces are joined into one string and split at blanks, so each piece but the last
        // needs its closing blank; without it, ART and AWAY would become one word.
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
            "TEACH TEAM TELEVISION TELL TERM TEST THAN THEM THEN THERE THESE THEY THING THINK THIS "
            "THOSE "
            "THOUGH THOUSAND THROUGH TIME TITLE TODAY TOGETHER TOLD TOOK TOP TOTAL TOUCH "
            "TOWER TOWN TRADE TRAIN TREE TRUE TRY TURN UNDER UNTIL UPON USE USUAL VERY VIEW "
            "VOICE WAIT WALK WALL WANT WAR WARM WATCH WATER WAVE WAY WEAR WEATHER WEEK WELL "
            "WENT WERE WEST WHAT WHEN WHERE WHICH WHILE WHITE WHOLE WHOSE WHY WIDE WIFE WILD "
            "WILL WIN WIND WINDOW WINTER WISH WITHOUT WOMAN WOOD WORD WORK WORLD WOULD WRITE "
            "WRONG YARD YEAR YELLOW YES YOUNG YOUR ZERO STUDIO";
        std::set<std::string, std::less<>> stems;
        for (std::string_view word : wordsOf(kWords)) stems.insert(stemOf(word));
        return stems;
    }();
    // The argument must be a stem: CHANGE is stored as CHANG, and asking for CHANGE finds nothing.
    return kStems.contains(stem);
}

bool isCountForm(std::string_view form) {
    static const std::set<std::string_view> kNumberWords = {
        "ONE",      "TWO",     "THREE",     "FOUR",     "FIVE",     "SIX",      "SEVEN",
        "EIGHT",    "NINE",    "TEN",       "ELEVEN",   "TWELVE",   "THIRTEEN", "FOURTEEN",
        "FIFTEEN",  "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN", "TWENTY",   "THIRTY",
        "FORTY",    "FIFTY",   "SIXTY",     "SEVENTY",  "EIGHTY",   "NINETY",   "HUNDRED",
        "THOUSAND", "MILLION", "ZERO",      "DOZEN"};
    const std::vector<std::string_view> words = wordsOf(form);
    // Two words such as TWENTY ONE are no count form. The limit of four letters lets VIII through
    // and keeps out CIVIL, and XVIII with it.
    return words.size() == 1 &&
           (isNumberWord(words.front()) || kNumberWords.contains(words.front()) ||
            (words.front().size() <= 4 && isRomanNumeral(words.front())));
}

bool isPlayable(std::string_view form) {
    return !form.empty() && std::all_of(form.begin(), form.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and fail as
        // control characters do.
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
    // At most six numbers are written out: the numbers 1 to 8 give "1, 2, 3, 4, 5, 6 and 2 more".
    const std::size_t shown = std::min<std::size_t>(numbers.size(), 6);
    for (std::size_t i = 0; i < shown; ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(numbers[i]);
    }
    return numbers.size() > shown
               ? text + " and " + std::to_string(numbers.size() - shown) + " more"
               : text;
}

}  // namespace lumavorn::banktool::review
