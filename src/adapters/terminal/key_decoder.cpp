#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "console/utf8.h"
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

// ---- key presses ----

KeyPress pressOf(const keys::PcKey& key, std::uint8_t modifiers) {
    const std::uint8_t extended = (key.traits & keys::trait::Extended) ? mods::Extended : 0;
    return KeyPress{key.scan, keys::characterOf(key, modifiers),
                    static_cast<std::uint8_t>(modifiers | extended)};
}

// The break is scan code 46h with Ctrl; Alt is never part of it.
KeyPress breakPress(std::uint8_t modifiers) {
    return KeyPress{scan::ScrollLockBreak, -1,
                    static_cast<std::uint8_t>((modifiers | mods::Ctrl) & ~mods::Alt)};
}

void emitKey(const keys::PcKey& key, std::uint8_t modifiers, TerminalEvents& out) {
    const bool ctrl = (modifiers & mods::Ctrl) != 0;
    if ((key.traits & keys::trait::BreakOnly) && !ctrl) return;
    if ((key.traits & keys::trait::CtrlBreak) && ctrl) {
        // Ctrl turns Pause into the grey Break key. With Alt too it is not
        // the break; the key detector tells them apart.
        out.push_back(pressOf(keys::kGreyBreakKey, modifiers));
        return;
    }
    out.push_back(pressOf(key, modifiers));
}

void emitNamed(const keys::NamedKey& named, std::uint8_t modifiers, TerminalEvents& out) {
    emitKey(named.key, static_cast<std::uint8_t>(modifiers | named.impliedMods), out);
}

// ---- UTF-8 ----

// A character typed as text; malformed bytes are dropped (the byte that
// broke a character is decoded afresh), and a cut-off one waits (0).
std::size_t decodeText(std::string_view in, TerminalEvents& out) {
    const utf8::Decoded text = utf8::decode(in);
    if (text.kind == utf8::Decoded::Kind::Character) {
        if (const int byte = keys::typedByte(text.codePoint); byte >= 0) {
            out.push_back(KeyPress{0, byte, 0});
        }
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

std::uint8_t modifiersOf(const Params& p) {
    return keys::modifierByte(p.get(1, 0, 1));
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

void decodeReply(const Sequence& seq, TerminalEvents& out) {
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
    int code = -1;
    int base = -1;  // the key on the US layout, when the terminal says
    std::uint8_t modifiers = 0;
    int text = -1;  // the character of the text field, -1 without one
};

void emitNumberedKey(const NumberedKey& report, TerminalEvents& out) {
    const int physical = report.base >= 32 && report.base < 127 ? report.base : report.code;
    const std::uint8_t modifiers = report.modifiers;
    if (physical == 'c' && (modifiers & mods::Ctrl) && (modifiers & mods::Alt)) {
        out.push_back(breakPress(modifiers));  // the break key where there is no Pause
        return;
    }
    const auto key = keys::kittyKey(physical);
    if (!key) return;
    if (key->traits & (keys::trait::BreakOnly | keys::trait::CtrlBreak)) {
        emitKey(*key, modifiers, out);
        return;
    }
    KeyPress press = pressOf(*key, modifiers);
    if (report.text >= 0 && !(modifiers & (mods::Ctrl | mods::Alt))) press.charCode = report.text;
    out.push_back(press);
}

int typedByteOf(int codePoint) {
    return codePoint < 0 ? -1 : keys::typedByte(static_cast<char32_t>(codePoint));
}

void decodeKittyKey(const Params& p, TerminalEvents& out) {
    const int code = p.get(0, 0, -1);
    if (code < 0 || !isPress(p)) return;
    if (code == 0) {  // text without a key (an input method): each character
        for (int i = 0; i < p.subCount(2); ++i) {
            const int byte = typedByteOf(p.get(2, i, -1));
            if (byte >= 0) out.push_back(KeyPress{0, byte, 0});
        }
        return;
    }
    const bool hasText = p.get(2, 0, -1) >= 0;
    emitNumberedKey(
        {code, p.get(0, 2, -1), modifiersOf(p), hasText ? typedByteOf(p.get(2, 0, -1)) : -1}, out);
}

void decodeTilde(const Params& p, std::uint8_t implied, TerminalEvents& out) {
    if (p.get(0, 0, -1) == 27 && p.fieldCount() == 3) {  // xterm's modifyOtherKeys
        emitNumberedKey({p.get(2, 0, -1), -1, modifiersOf(p), -1}, out);
        return;
    }
    const auto named = keys::tildeKey(p.get(0, 0, -1));
    if (named && isPress(p)) {
        emitNamed(*named, static_cast<std::uint8_t>(modifiersOf(p) | implied), out);
    }
}

void decodeLetter(char final, const Params& p, TerminalEvents& out) {
    const auto named = keys::csiFinalKey(final);
    if (named && p.get(0, 0, 1) == 1 && isPress(p)) emitNamed(*named, modifiersOf(p), out);
}

void decodeCsiSequence(const Sequence& seq, TerminalEvents& out) {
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
            decodeTilde(*p, mods::Shift, out);
            break;  // rxvt
        case '^':
            decodeTilde(*p, mods::Ctrl, out);
            break;
        case '@':
            decodeTilde(*p, mods::Ctrl | mods::Shift, out);
            break;
        default:
            decodeLetter(seq.final, *p, out);
            break;
    }
}

// The Linux console's F1..F5: ESC [ [ A..E.
std::size_t decodeLinuxFunctionKey(std::string_view in, TerminalEvents& out) {
    if (in.size() < 4) return 0;
    const char letter = in[3];
    if (letter < 'A' || letter > 'E') return 3;  // the letter is decoded afresh
    emitNamed(*keys::tildeKey(11 + (letter - 'A')), 0, out);
    return 4;
}

void emitAltTyped(char c, TerminalEvents& out) {
    emitNamed(*keys::typedKey(c), mods::Alt, out);
}

// SS3 final, with an optional modifier number before it (ESC O 5 P).
std::size_t decodeSs3(std::string_view in, TerminalEvents& out) {
    std::size_t i = 2;
    int modifier = 0;
    while (i < in.size() && i < 4 && isDigit(in[i])) modifier = modifier * 10 + (in[i++] - '0');
    if (i >= in.size()) return 0;
    if (const auto named = keys::ss3FinalKey(in[i])) {
        emitNamed(*named, keys::modifierByte(i > 2 ? modifier : 1), out);
        return i + 1;
    }
    if (isFinalByte(byteAt(in, i))) return i + 1;  // an SS3 key the PC lacks
    if (i == 2) {
        emitAltTyped('O', out);  // Alt+Shift+O, then whatever followed
        return 2;
    }
    return i;
}

// ESC and a byte that starts no sequence: Alt with that key.
std::size_t decodeAltKey(std::string_view in, TerminalEvents& out) {
    const auto c = byteAt(in, 1);
    if (c == 0x03) {
        out.push_back(breakPress(mods::Ctrl));  // Ctrl+Alt+C
        return 2;
    }
    if (c < 0x20 || c == 0x7F) {
        if (const auto named = keys::controlByteKey(c)) emitNamed(*named, mods::Alt, out);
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
        if (buffer_.size() == 1) {
            emitKey(keys::kEsc, 0, out);
            break;
        }
        const char second = buffer_[1];
        if (second == kEscByte) {
            emitKey(keys::kEsc, 0, out);
            buffer_.erase(0, 1);
            decodeBuffered(out);
            continue;
        }
        if (buffer_.size() == 2 && (second == '[' || second == 'O')) emitAltTyped(second, out);
        break;
    }
    buffer_.clear();
    return out;
}

void KeyDecoder::decodeBuffered(TerminalEvents& out) {
    std::size_t at = 0;
    while (at < buffer_.size()) {
        const std::size_t used = decodeOne(std::string_view(buffer_).substr(at), out);
        if (used == 0) break;
        at += used;
    }
    buffer_.erase(0, at);
}

std::size_t KeyDecoder::decodeOne(std::string_view in, TerminalEvents& out) {
    if (skipping_) {
        if (const std::size_t used = skipOverlong(in); used > 0) return used;
    }
    const auto c = byteAt(in, 0);
    if (c == kEscByte) return decodeEscape(in, out);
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

std::size_t KeyDecoder::decodeEscape(std::string_view in, TerminalEvents& out) {
    if (in.size() < 2) return 0;
    switch (in[1]) {
        case '[':
            return decodeCsi(in, out);
        case 'O':
            return decodeSs3(in, out);
        case kEscByte:
            return decodeAltEscape(in, out);
        default:
            return decodeAltKey(in, out);
    }
}

std::size_t KeyDecoder::decodeCsi(std::string_view in, TerminalEvents& out) {
    const ScanResult scanned = scanCsi(in);
    switch (scanned.status) {
        case Scan::NeedMore:
            return 0;
        case Scan::Overlong:
            skipping_ = true;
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
std::size_t KeyDecoder::decodeAltEscape(std::string_view in, TerminalEvents& out) {
    if (in.size() < 3) return 0;
    if (in[2] != '[' && in[2] != 'O') {
        emitKey(keys::kEsc, 0, out);
        return 1;
    }
    TerminalEvents inner;
    const std::size_t used = decodeEscape(in.substr(1), inner);
    if (used == 0) return 0;
    for (TerminalEvent& event : inner) {
        auto* key = std::get_if<KeyPress>(&event);
        if (key && key->scanCode != scan::ScrollLockBreak) {
            key->modifiers |= mods::Alt;
            key->charCode = -1;
        }
        out.push_back(event);
    }
    return 1 + used;
}

// Skips the rest of an overlong CSI sequence: parameter and intermediate
// bytes, up to and including its final byte.
std::size_t KeyDecoder::skipOverlong(std::string_view in) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        const auto c = byteAt(in, i);
        if (c >= 0x20 && c <= 0x3F) continue;
        skipping_ = false;
        return isFinalByte(c) ? i + 1 : i;  // anything else starts afresh
    }
    return in.size();
}

}  // namespace lumavorn
