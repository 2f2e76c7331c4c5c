/*
 * Turns a result into a pasteable code and back. Writer puts the quiz number, the cleaned name and
 * the result's texts into bytes; resultCode adds a hash over them and spells the whole in
 * base64url. readResultCode goes the other way: it strips the paste, checks prefix and hash, and
 * only then lets parse read the fields and compares the quiz. resultCode and parse share no table
 * of the layout, so a field added, dropped or moved in one needs the same change in the other.
 */
#include "quiz/result_code.h"

#include <array>
#include <optional>
#include <utility>

#include "bank/quiz_identity.h"
#include "console/utf8.h"
#include "quiz/quiz_texts.h"
#include "quiz/result_text.h"

namespace lumavorn {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::size_t kNumberBytes = 8;
// More lines or list entries than any result has: a longer count is a damaged code.
constexpr std::uint64_t kMostEntries = 1u << 16;

// ---- base64url without padding ----

std::string base64(std::string_view bytes) {
    std::string text;
    std::uint32_t bits = 0;
    int held = 0;
    for (const char byte : bytes) {
        bits = (bits << 8) | static_cast<unsigned char>(byte);
        // Only the low held bits of bits are still unwritten; older ones may shift out at the top.
        // The byte 0x41 gives 0x41 >> 2 = 16, a Q, and leaves 2 bits, which the line after the
        // loop fills up with four zeros to 16, another Q.
        for (held += 8; held >= 6; held -= 6) text += kAlphabet[(bits >> (held - 6)) & 0x3F];
    }
    if (held > 0) text += kAlphabet[(bits << (6 - held)) & 0x3F];
    return text;
}

// Reverses base64 and accepts just the spelling it writes: "QQ" gives 0x41 with four zero bits
// over, while "QR" leaves a 1 in them and is refused. A single left-over character, 6 bits without
// a byte, is refused too.
std::optional<std::string> unbase64(std::string_view text) {
    std::string bytes;
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        const std::size_t value = kAlphabet.find(c);
        if (value == std::string_view::npos) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    // A last character's bits beyond the bytes must be zero, as written.
    if (held >= 6 || (bits & ((1u << held) - 1)) != 0) return std::nullopt;
    return bytes;
}

// ---- the binary: numbers of 8 bytes, counts and lengths in 7-bit groups ----

class Writer {
  public:
    // Lowest byte first, whatever the machine's own order: 0x0102 becomes 02 01 and six zeros.
    void number(std::uint64_t value) {
        for (std::size_t i = 0; i < kNumberBytes; ++i, value >>= 8)
            bytes += static_cast<char>(value & 0xFF);
    }
    // Low groups first, with the top bit set on every byte but the last: 300 becomes AC 02. Zero
    // still takes one byte.
    void count(std::uint64_t value) {
        for (; value >= 0x80; value >>= 7) bytes += static_cast<char>(0x80 | (value & 0x7F));
        bytes += static_cast<char>(value);
    }
    void text(std::string_view value) {
        count(value.size());
        bytes += value;
    }
    void texts(const std::vector<std::string>& values) {
        count(values.size());
        for (const std::string& value : values) text(value);
    }
    std::string bytes;
};

// Any read past the end, or a text that is not clean UTF-8, spoils the reader.
class Reader {
  public:
    // The reader keeps views, so the bytes must outlive it; text() returns copies.
    explicit Reader(std::string_view bytes) : rest_(bytes) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return rest_.empty(); }

    std::uint64_t number() {
        if (!take(kNumberBytes)) return 0;
        std::uint64_t value = 0;
        for (std::size_t i = kNumberBytes; i-- > 0;)
            value = (value << 8) | static_cast<unsigned char>(taken_[i]);
        return value;
    }
    // Spoils the reader when the bytes run out, when no last group comes within ten bytes or when
    // the value exceeds kMostEntries. Text lengths come through here too, so the limit holds for
    // them in bytes.
    std::uint64_t count() {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64 && take(1); shift += 7) {
            const auto byte = static_cast<unsigned char>(taken_[0]);
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) return value <= kMostEntries ? value : spoil();
        }
        return spoil();
    }
    std::string text() {
        const std::uint64_t length = count();
        if (!take(length)) return {};
        if (!cleanUtf8(taken_)) spoil();
        return std::string(taken_);
    }
    std::vector<std::string> texts() {
        // The list is allocated before its entries are read, which is why count() has to cap the
        // number. On a spoiled reader the remaining reads just give empty texts.
        std::vector<std::string> values(count());
        for (std::string& value : values) value = text();
        return values;
    }

  private:
    bool take(std::uint64_t length) {
        if (!ok_ || length > rest_.size()) {
            spoil();
            return false;
        }
        taken_ = rest_.substr(0, length);
        rest_.remove_prefix(length);
        return true;
    }
    // Returns 0 so that a failing read can hand it straight on. Emptying rest_ makes atEnd() true,
    // so that alone does not prove success: ok() must be asked as well.
    std::uint64_t spoil() {
        ok_ = false;
        rest_ = {};
        return 0;
    }
    // Texts the game wrote: whole characters, no control characters (no line
    // breaks to forge lines of the plain text with).
    static bool cleanUtf8(std::string_view text) {
        while (!text.empty()) {
            const utf8::Decoded next = utf8::decode(text);
            if (next.kind != utf8::Decoded::Kind::Character || next.codePoint < 0x20 ||
                (next.codePoint >= 0x7F && next.codePoint < 0xA0))
                return false;
            text.remove_prefix(next.length);
        }
        return true;
    }

    std::string_view rest_;
    std::string_view taken_;
    bool ok_ = true;
};

struct CodedResult {
    std::uint64_t quiz = 0;
    std::string name;
    GameResult result;
};

std::optional<CodedResult> parse(std::string_view body) {
    Reader in(body);
    // Braces guarantee evaluation from left to right, so the number is read before the name;
    // ordinary call arguments would not promise this order.
    CodedResult coded{in.number(), in.text(), {}};
    GameResult& result = coded.result;
    result.scored = true;
    result.title = in.text();
    result.date = in.text();
    result.scoreLine = in.text();
    result.verdict = in.text();
    result.missed.resize(in.count());
    for (MissedQuestion& missed : result.missed) {
        missed.questionRows = in.texts();
        missed.typed = in.text();
        missed.accepted = in.texts();
    }
    // The reads above go unchecked because a failure sticks until here. Bytes left over, or a name
    // that cleanName would still change, cannot come from resultCode and count as damage.
    if (!in.ok() || !in.atEnd() || coded.name != cleanName(coded.name)) return std::nullopt;
    return coded;
}

// The code as pasted: without blanks and line breaks, and without its label.
std::string bareCode(std::string_view pasted) {
    std::string code;
    for (const char c : pasted) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') code += c;
    }
    const std::string_view label = texts::ResultCodeLabel;
    // The blanks are already gone, so the label stands right at the front: " Code: LV1-AB" is
    // "Code:LV1-AB" by now.
    if (std::string_view(code).substr(0, label.size()) == label) code.erase(0, label.size());
    return code;
}

CodeReading refused(std::string why) {
    return {"", std::move(why)};
}

}  // namespace

std::string resultCode(const GameResult& result, std::string_view name, std::uint64_t quiz) {
    Writer out;
    out.number(quiz);
    out.text(cleanName(name));
    out.text(result.title);
    out.text(result.date);
    out.text(result.scoreLine);
    out.text(result.verdict);
    out.count(result.missed.size());
    for (const MissedQuestion& missed : result.missed) {
        out.texts(missed.questionRows);
        out.text(missed.typed);
        out.texts(missed.accepted);
    }
    // The hash is computed before number() appends it, so it covers everything but itself.
    out.number(contentHash(out.bytes));
    return std::string(kResultCodePrefix) + base64(out.bytes);
}

CodeReading readResultCode(std::string_view pasted, std::uint64_t quiz) {
    const std::string code = bareCode(pasted);
    if (code.rfind(kResultCodePrefix, 0) != 0) return refused(std::string(texts::CodeNotACode));
    const std::optional<std::string> bytes = unbase64(code.substr(kResultCodePrefix.size()));
    // The shortest body still holds the quiz number, and the hash follows it: fewer than 16 bytes
    // cannot be a code. This also keeps the subtraction below from wrapping.
    if (!bytes || bytes->size() < 2 * kNumberBytes) return refused(std::string(texts::CodeDamaged));
    const std::string_view body = std::string_view(*bytes).substr(0, bytes->size() - kNumberBytes);
    Reader check(std::string_view(*bytes).substr(body.size()));
    const std::optional<CodedResult> coded =
        check.number() == contentHash(body) ? parse(body) : std::nullopt;
    if (!coded) return refused(std::string(texts::CodeDamaged));
    // Compared after parsing, since the refusal names the other quiz by the title in the code.
    if (coded->quiz != quiz)
        return refused(std::string(texts::CodeOtherQuiz) + coded->result.title);
    return {resultText(coded->result, coded->name), ""};
}

std::string resultFileEntry(const GameResult& result, std::string_view name, std::uint64_t quiz) {
    return resultText(result, name) + "\n" + std::string(texts::ResultCodeLabel) + " " +
           resultCode(result, name, quiz) + "\n\n";
}

}  // namespace lumavorn
