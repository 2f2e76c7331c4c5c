#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>

#include "console/utf8.h"
#include "keymap/pc_keyboard.h"
#include "keymap/typed_text.h"
#include "terminal/key_tables.h"

namespace lumavorn {
namespace {

constexpr char kEscByte = 0x1B;

std::uint8_t byteAt(std::string_view in, std::size_t i) {
    return static_cast<std::uint8_t>(in[i]);
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isFinalByte(std::uint8_t c) {
    return c >= 0x40 && c <= 0x7E;
}

// ---- keys ----

// A key as the terminal names it: the key of the PC keyboard by its USB usage
// (0 for a character typed without a key), the modifier bits held (as in
// the modifier parameter), what the user's layout puts on the key when the
// terminal names the key by its place (0: the US character), and the
// character the terminal says it typed (kitty's text field, or the character
// without a key), 0 when it says none.
struct NamedPress {
    UsbUsage usage = 0;
    std::uint32_t modifiers = 0;
    char32_t layoutChar = 0;
    char32_t text = 0;
};

// What decoding gives before the PC key table has its say.
using Unit = std::variant<NamedPress, KittyFlagsReply, DeviceAttributesReply, ModeReport>;
using Units = std::vector<Unit>;

// The PC key press of a named key: the key table's, with the terminal's own
// text as the character where the PC types one (not with Ctrl or Alt).
std::optional<KeyPress> pressOf(const NamedPress& named) {
    const HeldKeys held = keys::heldKeys(named.modifiers);
    const int text = held.ctrl || held.alt ? -1 : typedByte(named.text);
    if (named.usage == 0) return text < 0 ? std::nullopt : keylessPress(named.text, held);
    std::optional<KeyPress> press = named.layoutChar != 0
                                        ? pcKeyPress(named.usage, named.layoutChar, held)
                                        : pcKeyPress(named.usage, held);
    if (press && text >= 0) press->charCode = text;
    return press;
}

void deliver(const Units& units, TerminalEvents& out) {
    for (const Unit& unit : units) {
        std::visit(
            [&](const auto& item) {
                if constexpr (std::is_same_v<std::decay_t<decltype(item)>, NamedPress>) {
                    if (const auto press = pressOf(item)) out.push_back(*press);
                } else {
                    out.push_back(item);  // a reply
                }
            },
            unit);
    }
}

void emitNamed(const keys::NamedKey& named, std::uint32_t modifiers, Units& out) {
    out.push_back(NamedPress{named.usage, modifiers | named.impliedMods});
}

// ---- UTF-8 ----

// A character typed as text; malformed bytes are dropped (the byte that
// broke a character is decoded afresh), and a cut-off one waits (0).
std::size_t decodeText(std::string_view in, Units& out) {
    const utf8::Decoded text = utf8::decode(in);
    if (text.kind == utf8::Decoded::Kind::Character) {
        out.push_back(NamedPress{.text = text.codePoint});
    }
    return text.length;
}

// ---- CSI parameters ----

// Fields split by ';', each with sub-fields split by ':'. A missing value
// reads as the caller's default.
class Params {
  public:
    static constexpr int kFields = 4;
    static constexpr int kSubs = 32;  // kitty's text as code points needs the most
    static constexpr int kLargest = 9'999'999;

    static std::optional<Params> parse(std::string_view text);
    int get(int field, int sub, int fallback) const {
        if (field >= fields_ || sub >= subs_[field] || values_[field][sub] < 0) return fallback;
        return values_[field][sub];
    }
    int subCount(int field) const { return field < fields_ ? subs_[field] : 0; }
    int fieldCount() const { return fields_; }

  private:
    std::array<std::array<int, kSubs>, kFields> values_{};
    std::array<int, kFields> subs_{};
    int fields_ = 1;
};

std::optional<Params> Params::parse(std::string_view text) {
    Params p;
    for (auto& field : p.values_) field.fill(-1);
    p.subs_[0] = 1;
    int field = 0;
    int sub = 0;
    for (const char c : text) {
        if (isDigit(c)) {
            int& value = p.values_[field][sub];
            value = std::min(std::max(value, 0) * 10 + (c - '0'), kLargest);
        } else if (c == ';' && ++field < kFields) {
            sub = 0;
            p.subs_[field] = 1;
            p.fields_ = field + 1;
        } else if (c == ':' && ++sub < kSubs) {
            p.subs_[field] = sub + 1;
        } else {
            return std::nullopt;  // a stray byte, or more fields than any key uses
        }
    }
    return p;
}

// kitty's event sub-field: a press (1 or absent) and a repeat (2) count.
bool isPress(const Params& p) {
    const int event = p.get(1, 1, 1);
    return event == 1 || event == 2;
}

std::uint32_t modifiersOf(const Params& p) {
    return keys::modifierBits(p.get(1, 0, 1));
}

// ---- CSI and SS3 sequences ----

struct Sequence {
    char marker = 0;  // a private marker: ? > < =
    std::string_view params;
    char intermediate = 0;
    char final = 0;
    bool malformed = false;
};

enum class Scan { Complete, NeedMore, Overlong, Cut };

struct ScanResult {
    Scan status = Scan::NeedMore;
    std::size_t length = 0;
    Sequence sequence;
};

ScanResult scanCsi(std::string_view in) {
    Sequence seq;
    std::size_t i = 2;
    if (i < in.size() && byteAt(in, i) >= 0x3C && byteAt(in, i) <= 0x3F) seq.marker = in[i++];
    const std::size_t start = i;
    std::size_t paramsEnd = std::string_view::npos;
    for (; i < in.size(); ++i) {
        if (i >= KeyDecoder::kMaxSequence) return {Scan::Overlong, i, {}};
        const auto c = byteAt(in, i);
        // rxvt ends its Shift forms with '$' (CSI 2 $ is Shift+Insert).
        const bool rxvtShift = c == '$' && seq.marker == 0 && seq.intermediate == 0;
        if (c >= 0x20 && c <= 0x3F && !rxvtShift) {
            if (c <= 0x2F && seq.intermediate == 0) paramsEnd = i;
            seq.malformed |= c >= 0x30 && seq.intermediate != 0;
            if (c <= 0x2F) seq.intermediate = static_cast<char>(c);
            continue;
        }
        if (!isFinalByte(c) && !rxvtShift) return {Scan::Cut, i, {}};
        seq.params = in.substr(start, std::min(i, paramsEnd) - start);
        seq.final = static_cast<char>(c);
        return {Scan::Complete, i + 1, seq};
    }
    return {};
}

void decodeReply(const Sequence& seq, Units& out) {
    if (seq.marker != '?') return;
    if (seq.final == 'c' && seq.intermediate == 0) {
        out.push_back(DeviceAttributesReply{});  // its parameters do not matter
        return;
    }
    const auto p = Params::parse(seq.params);
    if (!p) return;
    if (seq.final == 'u' && seq.intermediate == 0) out.push_back(KittyFlagsReply{p->get(0, 0, 0)});
    if (seq.final == 'y' && seq.intermediate == '$') {
        out.push_back(ModeReport{p->get(0, 0, 0), p->get(1, 0, 0)});
    }
}

// A key reported by number: kitty's CSI u, xterm's CSI 27 ; mods ; code ~.
struct NumberedKey {
    int code = -1;     // what the layout puts on the key, unshifted
    int shifted = -1;  // ... and with Shift, when the terminal says
    int base = -1;     // the US key in the same place, when the terminal says
    std::uint32_t modifiers = 0;
    int text = -1;  // the character of the text field, -1 without one
};

char32_t characterOf(int codePoint) {
    return codePoint > 0 ? static_cast<char32_t>(codePoint) : U'\0';
}

// What a key of another layout types when the terminal gives no text (kitty
// 0.26.5 sends none for a letter outside ASCII): the letter on the key, or
// with Shift its shifted letter.
char32_t textOf(const NumberedKey& report) {
    if (report.text > 0 || report.code < 0x80) return characterOf(report.text);
    const bool shift = (report.modifiers & keys::held::Shift) != 0;
    return characterOf(shift && report.shifted > 0 ? report.shifted : report.code);
}

// With kitty's base-layout key the key is named by its place, whatever the
// layout prints on it: Ctrl+с, Ctrl+ψ and Dvorak's Ctrl+j on the key in C's
// place are all Ctrl+C there, as on the PC.
void emitNumberedKey(const NumberedKey& report, Units& out) {
    const bool placed = report.base >= 32 && report.base < 127;
    const int physical = placed ? report.base : report.code;
    if (const auto usage = keys::kittyKey(physical)) {
        const char32_t layoutChar = placed ? characterOf(report.code) : U'\0';
        const char32_t text = placed ? textOf(report) : characterOf(report.text);
        out.push_back(NamedPress{*usage, report.modifiers, layoutChar, text});
    } else if (keys::isKittyCharacter(physical)) {
        // A key of another layout: its character, with no US key to go by.
        const bool typed = typedByte(characterOf(report.text)) >= 0;
        out.push_back(
            NamedPress{0, report.modifiers, 0, characterOf(typed ? report.text : physical)});
    }
}

void decodeKittyKey(const Params& p, Units& out) {
    const int code = p.get(0, 0, -1);
    if (code < 0 || !isPress(p)) return;
    if (code == 0) {  // text without a key (an input method): each character
        for (int i = 0; i < p.subCount(2); ++i) {
            out.push_back(NamedPress{.text = characterOf(p.get(2, i, -1))});
        }
        return;
    }
    emitNumberedKey({code, p.get(0, 1, -1), p.get(0, 2, -1), modifiersOf(p), p.get(2, 0, -1)}, out);
}

void decodeTilde(const Params& p, std::uint32_t implied, Units& out) {
    if (p.get(0, 0, -1) == 27 && p.fieldCount() == 3) {  // xterm's modifyOtherKeys
        emitNumberedKey({p.get(2, 0, -1), -1, -1, modifiersOf(p), -1}, out);
        return;
    }
    const auto named = keys::tildeKey(p.get(0, 0, -1));
    if (named && isPress(p)) {
        emitNamed(*named, modifiersOf(p) | implied, out);
    }
}

void decodeLetter(char final, const Params& p, Units& out) {
    const auto named = keys::csiFinalKey(final);
    if (named && p.get(0, 0, 1) == 1 && isPress(p)) emitNamed(*named, modifiersOf(p), out);
}

void decodeCsiSequence(const Sequence& seq, Units& out) {
    if (seq.malformed) return;
    if (seq.marker != 0) {
        decodeReply(seq, out);
        return;
    }
    const auto p = Params::parse(seq.params);
    if (!p) return;
    if (seq.intermediate != 0) return;
    switch (seq.final) {
        case 'u':
            decodeKittyKey(*p, out);
            break;
        case '~':
            decodeTilde(*p, 0, out);
            break;
        case '$':
            decodeTilde(*p, keys::held::Shift, out);
            break;  // rxvt
        case '^':
            decodeTilde(*p, keys::held::Ctrl, out);
            break;
        case '@':
            decodeTilde(*p, keys::held::Ctrl | keys::held::Shift, out);
            break;
        default:
            decodeLetter(seq.final, *p, out);
            break;
    }
}

// The Linux console's F1..F5: ESC [ [ A..E.
std::size_t decodeLinuxFunctionKey(std::string_view in, Units& out) {
    if (in.size() < 4) return 0;
    const char letter = in[3];
    if (letter < 'A' || letter > 'E') return 3;  // the letter is decoded afresh
    emitNamed(*keys::tildeKey(11 + (letter - 'A')), 0, out);
    return 4;
}

void emitAltTyped(char c, Units& out) {
    emitNamed(*keys::typedKey(c), keys::held::Alt, out);
}

void emitEsc(Units& out) {
    out.push_back(NamedPress{usb::Esc});
}

// SS3 final, with an optional modifier number before it (ESC O 5 P).
std::size_t decodeSs3(std::string_view in, Units& out) {
    std::size_t i = 2;
    int modifier = 0;
    while (i < in.size() && i < 4 && isDigit(in[i])) modifier = modifier * 10 + (in[i++] - '0');
    if (i >= in.size()) return 0;
    if (const auto named = keys::ss3FinalKey(in[i])) {
        emitNamed(*named, keys::modifierBits(i > 2 ? modifier : 1), out);
        return i + 1;
    }
    if (isFinalByte(byteAt(in, i))) return i + 1;  // an SS3 key the PC lacks
    if (i == 2) {
        emitAltTyped('O', out);  // Alt+Shift+O, then whatever followed
        return 2;
    }
    return i;
}

// ESC and a byte that starts no sequence: Alt with that key. ESC 03h is
// Ctrl+Alt+C, the break.
std::size_t decodeAltKey(std::string_view in, Units& out) {
    const auto c = byteAt(in, 1);
    if (c < 0x20 || c == 0x7F) {
        if (const auto named = keys::controlByteKey(c)) emitNamed(*named, keys::held::Alt, out);
        return 2;
    }
    if (c < 0x80) {
        emitAltTyped(static_cast<char>(c), out);
        return 2;
    }
    const utf8::Decoded text =
        utf8::decode(in.substr(1));  // Alt with a non-US character: no PC key
    return text.length == 0 ? 0 : 1 + text.length;
}

// ---- sequences ----

std::size_t decodeEscape(std::string_view in, bool& skipping, Units& out);

// Skips the rest of an overlong CSI sequence: parameter and intermediate
// bytes, up to and including its final byte.
std::size_t skipOverlong(std::string_view in, bool& skipping) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        const auto c = byteAt(in, i);
        if (c >= 0x20 && c <= 0x3F) continue;
        skipping = false;
        return isFinalByte(c) ? i + 1 : i;  // anything else starts afresh
    }
    return in.size();
}

std::size_t decodeCsi(std::string_view in, bool& skipping, Units& out) {
    const ScanResult scanned = scanCsi(in);
    switch (scanned.status) {
        case Scan::NeedMore:
            return 0;
        case Scan::Overlong:
            skipping = true;
            return scanned.length;
        case Scan::Cut:
            return scanned.length;  // dropped; the byte that cut it is decoded afresh
        case Scan::Complete:
            break;
    }
    const Sequence& seq = scanned.sequence;
    if (seq.final == '[' && seq.marker == 0 && seq.params.empty() && seq.intermediate == 0) {
        return decodeLinuxFunctionKey(in, out);
    }
    decodeCsiSequence(seq, out);
    return scanned.length;
}

// ESC ESC: Alt with a key sequence (ESC ESC [ A is Alt+Up), or the Esc key
// followed by whatever the second ESC starts.
std::size_t decodeAltEscape(std::string_view in, bool& skipping, Units& out) {
    if (in.size() < 3) return 0;
    if (in[2] != '[' && in[2] != 'O') {
        emitEsc(out);
        return 1;
    }
    Units inner;
    const std::size_t used = decodeEscape(in.substr(1), skipping, inner);
    if (used == 0) return 0;
    for (Unit& unit : inner) {
        if (auto* named = std::get_if<NamedPress>(&unit)) named->modifiers |= keys::held::Alt;
        out.push_back(unit);
    }
    return 1 + used;
}

std::size_t decodeEscape(std::string_view in, bool& skipping, Units& out) {
    if (in.size() < 2) return 0;
    switch (in[1]) {
        case '[':
            return decodeCsi(in, skipping, out);
        case 'O':
            return decodeSs3(in, out);
        case kEscByte:
            return decodeAltEscape(in, skipping, out);
        default:
            return decodeAltKey(in, out);
    }
}

// Decodes one unit at the front of in; returns the bytes used, 0 when the
// unit is incomplete.
std::size_t decodeOne(std::string_view in, bool& skipping, Units& out) {
    if (skipping) {
        if (const std::size_t used = skipOverlong(in, skipping); used > 0) return used;
    }
    const auto c = byteAt(in, 0);
    if (c == kEscByte) return decodeEscape(in, skipping, out);
    if (c < 0x20 || c == 0x7F) {
        if (const auto named = keys::controlByteKey(c)) emitNamed(*named, 0, out);
        return 1;
    }
    if (c < 0x80) {
        emitNamed(*keys::typedKey(static_cast<char>(c)), 0, out);
        return 1;
    }
    return decodeText(in, out);
}

}  // namespace

// ---- the decoder ----

TerminalEvents KeyDecoder::feed(std::string_view bytes) {
    TerminalEvents out;
    buffer_.append(bytes);
    decodeBuffered(out);
    return out;
}

TerminalEvents KeyDecoder::flushPending() {
    TerminalEvents out;
    skipping_ = false;
    while (!buffer_.empty()) {
        if (buffer_[0] != kEscByte) break;  // a cut-off UTF-8 character
        Units units;
        if (buffer_.size() == 1 || buffer_[1] == kEscByte) {
            emitEsc(units);
            deliver(units, out);
            buffer_.erase(0, 1);  // ESC ESC: the rest decodes afresh
            decodeBuffered(out);
            continue;
        }
        const char second = buffer_[1];
        if (buffer_.size() == 2 && (second == '[' || second == 'O')) emitAltTyped(second, units);
        deliver(units, out);
        break;
    }
    buffer_.clear();
    return out;
}

void KeyDecoder::decodeBuffered(TerminalEvents& out) {
    Units units;
    std::size_t at = 0;
    while (at < buffer_.size()) {
        const std::size_t used = decodeOne(std::string_view(buffer_).substr(at), skipping_, units);
        if (used == 0) break;
        at += used;
    }
    buffer_.erase(0, at);
    deliver(units, out);
}

}  // namespace lumavorn
