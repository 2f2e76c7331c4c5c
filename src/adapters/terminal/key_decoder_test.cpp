/*
 * Feeds byte strings to KeyDecoder and compares the resulting events with the expected ones. Table
 * rows go through runTable, which checks the keys for the bytes sent in one piece, then decodes
 * the same bytes again cut at each position and one at a time. Those runs go through decode(),
 * which takes a fresh decoder and ends with a flush, so no state passes from one row to the next.
 * Tests about buffering, skipping and flushing hold a KeyDecoder of their own and look at its
 * pending state between calls.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/key_press_printer.h"

namespace lumavorn {

// GoogleTest finds PrintTo by argument-dependent lookup, which searches the namespace of the reply
// type and ignores the unnamed namespace inside it. Moved below with the other helpers, these
// overloads would no longer be found and failures would print raw bytes.
void PrintTo(const KittyFlagsReply& reply, std::ostream* os) {
    *os << "kitty " << reply.flags;
}
// The reply has no fields, so two of them compare equal and a fixed label tells all there is to
// tell.
void PrintTo(const DeviceAttributesReply&, std::ostream* os) {
    *os << "device attributes";
}
void PrintTo(const ModeReport& r, std::ostream* os) {
    *os << "mode " << r.mode << "=" << r.state;
}

namespace {

using namespace std::string_literals;

// Modifier bits as a KeyPress carries them, not as the terminal numbers them: Alt is parameter 3
// in CSI 1;3P but 08h here. Shift stands for two bits, and since presses are compared whole, an
// expected Shift press must have both set.
constexpr std::uint8_t kNone = 0, kShift = 0x03, kCtrl = 0x04, kAlt = 0x08, kNum = 0x20,
                       kCaps = 0x40, kExt = 0x80;

// ch is an int so that -1 can mean a key that types nothing, which differs from 0: Ctrl+2 types
// the NUL.
KeyPress key(std::uint8_t scan, int ch, std::uint8_t mods = kNone) {
    return {scan, ch, mods};
}
// Takes the character first and the scan code second, the reverse of key(). The cast keeps a char
// above 7Fh from turning negative where char is signed.
KeyPress character(char c, std::uint8_t scan, std::uint8_t mods = kNone) {
    return {scan, static_cast<unsigned char>(c), mods};
}
// The expected break has Ctrl but neither Alt nor the extended bit, although Ctrl+Alt+C is what
// was pressed. The grey Break key differs from it by kExt.
const KeyPress kBreak = key(0x46, -1, kCtrl);
const KeyPress kEscKey = key(0x01, 27);

// Feeds the chunks in turn, then flushes as the detector does when no
// further byte comes.
TerminalEvents decode(const std::vector<std::string>& chunks) {
    // Both the buffer and the skipping state live in the decoder, so a new one per call keeps a
    // cut-off input from spilling into the next.
    KeyDecoder decoder;
    TerminalEvents all;
    for (const std::string& chunk : chunks) {
        for (auto& event : decoder.feed(chunk)) all.push_back(event);
    }
    // Adds nothing when the last sequence was complete. For a lone ESC or a bare ESC [ it supplies
    // the only event, because feed keeps those bytes waiting.
    for (auto& event : decoder.flushPending()) all.push_back(event);
    return all;
}

// Keeps the order of the keys and leaves replies out, so a test that is about replies has to
// compare the result of decode() itself.
std::vector<KeyPress> keysOf(const TerminalEvents& events) {
    std::vector<KeyPress> keys;
    for (const auto& event : events) {
        if (const auto* k = std::get_if<KeyPress>(&event)) keys.push_back(*k);
    }
    return keys;
}

std::vector<KeyPress> decodeKeys(const std::string& bytes) {
    return keysOf(decode({bytes}));
}

// One table row. An empty key list means the bytes must give no key press at all.
struct Case {
    const char* name;
    // A std::string can hold a NUL byte, but a plain literal stops at the first one, so such a row
    // needs the s suffix, as in "\0"s.
    std::string bytes;
    std::vector<KeyPress> keys;
};

// Every case decodes the same whether its bytes come at once, in two parts
// split anywhere, or one by one.
void expectSameWhateverTheSplit(const Case& c) {
    // The baseline holds all events, replies included, so a split that loses or reorders a reply
    // fails too. c.keys is not looked at here.
    const TerminalEvents whole = decode({c.bytes});
    // Both parts are non-empty: three bytes are cut after 1 and after 2, and a one-byte input has
    // no cut to try.
    for (std::size_t at = 1; at < c.bytes.size(); ++at) {
        EXPECT_EQ(decode({c.bytes.substr(0, at), c.bytes.substr(at)}), whole)
            << c.name << " split at " << at;
    }
    std::vector<std::string> bytes;
    // Builds a string of one byte by count and value, which also works for a NUL byte.
    for (char b : c.bytes) bytes.emplace_back(1, b);
    EXPECT_EQ(decode(bytes), whole) << c.name << " byte by byte";
}

void runTable(const std::vector<Case>& table) {
    for (const Case& c : table) {
        // Ties the unsplit result to the expected keys, which makes it a sound baseline for the
        // split runs that follow. EXPECT rather than ASSERT lets the remaining rows run after a
        // failure.
        EXPECT_EQ(decodeKeys(c.bytes), c.keys) << c.name;
        expectSameWhateverTheSplit(c);
    }
}

// ---- legacy encodings: what tmux sends, then the other common variants ----

TEST(KeyDecoderLegacy, KeysAsTmuxSendsThem) {
    // A control byte is its letter's place in the alphabet: 02h is Ctrl+B and types 2. 0Ah is thus
    // Ctrl+J, while 0Dh is Enter and 09h is Tab. The literal of Alt+a is in two pieces because a
    // hex escape takes in every hex digit that follows, so "\x1ba" would be read as one escape.
    runTable({
        {"F1", "\x1bOP", {key(0x3B, -1)}},
        {"F2", "\x1bOQ", {key(0x3C, -1)}},
        {"F3", "\x1bOR", {key(0x3D, -1)}},
        {"F4", "\x1bOS", {key(0x3E, -1)}},
        {"F5", "\x1b[15~", {key(0x3F, -1)}},
        {"F6", "\x1b[17~", {key(0x40, -1)}},
        {"F7", "\x1b[18~", {key(0x41, -1)}},
        {"F8", "\x1b[19~", {key(0x42, -1)}},
        {"F9", "\x1b[20~", {key(0x43, -1)}},
        {"F10", "\x1b[21~", {key(0x44, -1)}},
        {"F11", "\x1b[23~", {key(0x57, -1)}},
        {"F12", "\x1b[24~", {key(0x58, -1)}},
        {"Shift+F1", "\x1b[1;2P", {key(0x3B, -1, kShift)}},
        {"Alt+F1", "\x1b[1;3P", {key(0x3B, -1, kAlt)}},
        {"Ctrl+F1", "\x1b[1;5P", {key(0x3B, -1, kCtrl)}},
        {"Home", "\x1b[1~", {key(0x47, -1, kExt)}},
        {"End", "\x1b[4~", {key(0x4F, -1, kExt)}},
        {"Insert", "\x1b[2~", {key(0x52, -1, kExt)}},
        {"Delete", "\x1b[3~", {key(0x53, -1, kExt)}},
        {"PgUp", "\x1b[5~", {key(0x49, -1, kExt)}},
        {"PgDn", "\x1b[6~", {key(0x51, -1, kExt)}},
        {"Up", "\x1b[A", {key(0x48, -1, kExt)}},
        {"Down", "\x1b[B", {key(0x50, -1, kExt)}},
        {"Right", "\x1b[C", {key(0x4D, -1, kExt)}},
        {"Left", "\x1b[D", {key(0x4B, -1, kExt)}},
        {"Ctrl+Left", "\x1b[1;5D", {key(0x4B, -1, kCtrl | kExt)}},
        {"Ctrl+Right", "\x1b[1;5C", {key(0x4D, -1, kCtrl | kExt)}},
        {"Ctrl+Home", "\x1b[1;5H", {key(0x47, -1, kCtrl | kExt)}},
        {"Ctrl+End", "\x1b[1;5F", {key(0x4F, -1, kCtrl | kExt)}},
        {"Backspace", "\x7f", {key(0x0E, 8)}},
        {"Tab", "\t", {key(0x0F, 9)}},
        {"Enter", "\r", {key(0x1C, 13)}},
        {"Esc", "\x1b", {kEscKey}},
        {"Ctrl+B", "\x02", {key(0x30, 2, kCtrl)}},
        {"Ctrl+F", "\x06", {key(0x21, 6, kCtrl)}},
        {"Ctrl+S", "\x13", {key(0x1F, 19, kCtrl)}},
        {"Ctrl+\\", "\x1c", {key(0x2B, 28, kCtrl)}},
        {"Ctrl+]", "\x1d", {key(0x1B, 29, kCtrl)}},
        {"Ctrl+^", "\x1e", {key(0x07, 30, kCtrl)}},
        {"Ctrl+_", "\x1f", {key(0x0C, 31, kCtrl)}},
        {"Ctrl+J", "\n", {key(0x24, 10, kCtrl)}},
        {"Ctrl+K", "\x0b", {key(0x25, 11, kCtrl)}},
        {"Ctrl+N", "\x0e", {key(0x31, 14, kCtrl)}},
        {"Ctrl+E", "\x05", {key(0x12, 5, kCtrl)}},
        {"Ctrl+R", "\x12", {key(0x13, 18, kCtrl)}},
        {"Ctrl+T", "\x14", {key(0x14, 20, kCtrl)}},
        {"Ctrl+U", "\x15", {key(0x16, 21, kCtrl)}},
        {"Alt+a",
         "\x1b"
         "a",
         {key(0x1E, -1, kAlt)}},
    });
}

TEST(KeyDecoderLegacy, OtherTerminalsVariants) {
    // The modifier parameter is 1 plus the held bits (Shift 1, Alt 2, Ctrl 4): in CSI 3;7~ the 7
    // gives 6, Ctrl+Alt. rxvt instead changes the final byte: '$', '^' and '@' after 7 or 3 stand
    // for Shift, Ctrl and both. CSI 27;5;98~ has three fields starting with 27, so its key is the
    // third, 98 or b, and with Ctrl it types 2.
    runTable({
        {"Home CSI H", "\x1b[H", {key(0x47, -1, kExt)}},
        {"Home SS3 H", "\x1bOH", {key(0x47, -1, kExt)}},
        {"Home CSI 7~", "\x1b[7~", {key(0x47, -1, kExt)}},
        {"End CSI F", "\x1b[F", {key(0x4F, -1, kExt)}},
        {"End SS3 F", "\x1bOF", {key(0x4F, -1, kExt)}},
        {"End CSI 8~", "\x1b[8~", {key(0x4F, -1, kExt)}},
        {"F1 CSI 11~", "\x1b[11~", {key(0x3B, -1)}},
        {"F2 CSI 12~", "\x1b[12~", {key(0x3C, -1)}},
        {"F3 CSI 13~", "\x1b[13~", {key(0x3D, -1)}},
        {"F4 CSI 14~", "\x1b[14~", {key(0x3E, -1)}},
        {"Linux F1", "\x1b[[A", {key(0x3B, -1)}},
        {"Linux F3", "\x1b[[C", {key(0x3D, -1)}},
        {"Linux F5", "\x1b[[E", {key(0x3F, -1)}},
        {"Up SS3", "\x1bOA", {key(0x48, -1, kExt)}},
        {"Backspace as 8", "\x08", {key(0x0E, 8)}},
        {"Shift+Tab", "\x1b[Z", {key(0x0F, -1, kShift)}},
        {"Ctrl+Alt+Delete", "\x1b[3;7~", {key(0x53, -1, kCtrl | kAlt | kExt)}},
        {"Shift+F5", "\x1b[15;2~", {key(0x3F, -1, kShift)}},
        {"old SS3 Ctrl+F1", "\x1bO5P", {key(0x3B, -1, kCtrl)}},
        {"keypad Enter", "\x1bOM", {key(0x1C, 13, kExt)}},
        {"rxvt Shift+Up", "\x1b[a", {key(0x48, -1, kShift | kExt)}},
        {"rxvt Ctrl+Up", "\x1bOa", {key(0x48, -1, kCtrl | kExt)}},
        {"rxvt Shift+Home", "\x1b[7$", {key(0x47, -1, kShift | kExt)}},
        {"rxvt Ctrl+Home", "\x1b[7^", {key(0x47, -1, kCtrl | kExt)}},
        {"rxvt Ctrl+Shift+Del", "\x1b[3@", {key(0x53, -1, kCtrl | kShift | kExt)}},
        {"rxvt Shift+F3", "\x1b[25~", {key(0x3D, -1, kShift)}},
        {"rxvt Shift+F10", "\x1b[34~", {key(0x44, -1, kShift)}},
        {"modifyOtherKeys Ctrl+B", "\x1b[27;5;98~", {key(0x30, 2, kCtrl)}},
    });
}

TEST(KeyDecoderLegacy, TypedCharacters) {
    // A character outside ASCII has no US key, so it arrives with scan code 0 and its code page
    // 437 byte: é is 82h. One with no byte there gives no press. The note is the glyph that code
    // page shows for 0Dh, and mapping it back would type Enter's character.
    runTable({
        {"a", "a", {character('a', 0x1E)}},
        {"A needs Shift", "A", {character('A', 0x1E, kShift)}},
        {"! is Shift+1", "!", {character('!', 0x02, kShift)}},
        {"7", "7", {character('7', 0x08)}},
        {"blank", " ", {character(' ', 0x39)}},
        {"tilde", "~", {character('~', 0x29, kShift)}},
        {"Ctrl+C is a plain key", "\x03", {key(0x2E, 3, kCtrl)}},
        {"byte 0 is dropped", "\0"s, {}},
        {"e acute", "\xc3\xa9", {key(0, 0x82)}},
        {"pound sign", "\xc2\xa3", {key(0, 0x9C)}},
        {"light shade", "\xe2\x96\x91", {key(0, 0xB0)}},
        {"euro: not in code page 437", "\xe2\x82\xac", {}},
        {"note glyph must not act as Enter", "\xe2\x99\xaa", {}},
        {"emoji", "\xf0\x9f\x98\x80", {}},
        {"a word",
         "Hi!",
         {character('H', 0x23, kShift), character('i', 0x17), character('!', 0x02, kShift)}},
    });
}

TEST(KeyDecoderLegacy, EveryPrintableAsciiCharacterHasItsUsKey) {
    // Ends at 7Eh because 7Fh is Backspace.
    for (int c = 0x20; c < 0x7F; ++c) {
        const auto keys = decodeKeys(std::string(1, static_cast<char>(c)));
        // Must stop the test on failure, since the next lines read keys[0].
        ASSERT_EQ(keys.size(), 1u) << c;
        EXPECT_EQ(keys[0].charCode, c);
        // Scan code 0 is what a character without a key gets, so ASCII may not have it.
        EXPECT_NE(keys[0].scanCode, 0) << c;
        // Shift is masked out because it depends on the character: A and ! need it, a and 7 do
        // not. No other modifier or lock may appear.
        EXPECT_EQ(keys[0].modifiers & ~kShift, 0) << c;
    }
}

TEST(KeyDecoderLegacy, AltAndTheEscPrefix) {
    // After ESC ESC the third byte decides. With '[' or 'O' the first ESC is Alt for the whole
    // sequence; with b it is the Esc key, one byte is used, and ESC b then decodes as Alt+b. The
    // Alt bit is added before the key table is asked, which is why ESC before kitty's Ctrl+C turns
    // into the break. Alt+é gives no key but uses up both bytes of é, so the x after it is intact.
    runTable({
        {"Alt+Shift+A",
         "\x1b"
         "A",
         {key(0x1E, -1, kShift | kAlt)}},
        {"Alt+Backspace", "\x1b\x7f", {key(0x0E, -1, kAlt)}},
        {"Alt+Enter", "\x1b\r", {key(0x1C, -1, kAlt)}},
        {"Ctrl+Alt+B", "\x1b\x02", {key(0x30, -1, kCtrl | kAlt)}},
        {"Alt+Up", "\x1b\x1b[A", {key(0x48, -1, kAlt | kExt)}},
        {"Alt+F1", "\x1b\x1bOP", {key(0x3B, -1, kAlt)}},
        {"Esc Esc", "\x1b\x1b", {kEscKey, kEscKey}},
        {"Esc then Alt+b",
         "\x1b\x1b"
         "b",
         {kEscKey, key(0x30, -1, kAlt)}},
        {"Alt+[ alone", "\x1b[", {key(0x1A, -1, kAlt)}},
        {"Alt+Shift+O alone", "\x1bO", {key(0x18, -1, kShift | kAlt)}},
        {"Alt prefix with kitty's Ctrl+C is the break", "\x1b\x1b[99;5u", {kBreak}},
        {"Alt prefix with Ctrl+Pause is not",
         "\x1b\x1b[57362;5u",
         {key(0x46, -1, kCtrl | kAlt | kExt)}},
        {"Alt with a non-US character: no key",
         "\x1b\xc3\xa9"
         "x",
         {character('x', 0x2D)}},
    });
}

TEST(KeyDecoderLegacy, BreakKeyIsCtrlAltC) {
    // ESC 03h is a complete unit of two bytes, so the q after it is typed without Alt. 03h by
    // itself is the ordinary Ctrl+C key, which types 3.
    runTable({
        {"Ctrl+Alt+C", "\x1b\x03", {kBreak}},
        {"then a key", "\x1b\x03q", {kBreak, character('q', 0x10)}},
    });
}

TEST(KeyDecoderLegacy, LoneEscWaitsForFlush) {
    KeyDecoder decoder;
    // One ESC may still start a sequence, so feed holds it back, and only the flush decides that
    // it was the key.
    EXPECT_TRUE(decoder.feed("\x1b").empty());
    EXPECT_TRUE(decoder.hasPending());
    EXPECT_EQ(keysOf(decoder.flushPending()), std::vector<KeyPress>{kEscKey});
    EXPECT_FALSE(decoder.hasPending());
    // Once flushed, the next ESC starts afresh.
    EXPECT_EQ(keysOf(decoder.feed("\x1bOP")), std::vector<KeyPress>{key(0x3B, -1)});
}

TEST(KeyDecoderLegacy, FlushDropsACutOffSequence) {
    // In turn: a CSI without a final byte, an SS3 with only its modifier digit, a Linux console
    // prefix lacking its letter, and two bytes of a three-byte character.
    for (const std::string& bytes : {"\x1b[1;5"s, "\x1bO5"s, "\x1b[["s, "\xe2\x82"s}) {
        KeyDecoder decoder;
        decoder.feed(bytes);
        EXPECT_TRUE(decoder.hasPending()) << bytes.substr(1);
        EXPECT_TRUE(decoder.flushPending().empty()) << bytes.substr(1);
        // Shows that the old bytes are really gone. Had ESC [1;5 stayed buffered, the x would
        // complete it as a final byte and no key would come out.
        EXPECT_EQ(keysOf(decoder.feed("x")), std::vector<KeyPress>{character('x', 0x2D)});
    }
}

TEST(KeyDecoderLegacy, ManyEscapesAreManyEscKeys) {
    // feed needs a third byte to judge ESC ESC, so it gives 48 Esc keys and leaves two bytes; the
    // flush turns those into the last two.
    const auto keys = decodeKeys(std::string(50, '\x1b'));
    EXPECT_EQ(keys, std::vector<KeyPress>(50, kEscKey));
}

// ---- the kitty keyboard protocol ----

TEST(KeyDecoderKitty, KeysAsKittySendsThem) {
    // The modifier number is again 1 plus bits, now with the locks: 133 is 1 + 128 + 4, Num Lock
    // and Ctrl, and 69 is 1 + 64 + 4, Caps Lock and Ctrl. In 5:2 the 2 marks a repeat, which
    // counts as a press. The third field is the text: 97;65;65 is the a key with Caps Lock typing
    // A. Code 0 has no key behind it, so 104:105 gives one press per character, each with scan
    // code 0.
    runTable({
        {"Ctrl+B", "\x1b[98;5u", {key(0x30, 2, kCtrl)}},
        {"Ctrl+B with Num Lock", "\x1b[98;133u", {key(0x30, 2, kCtrl | kNum)}},
        {"Ctrl+B with Caps Lock", "\x1b[98;69u", {key(0x30, 2, kCtrl | kCaps)}},
        {"Ctrl+Shift+B", "\x1b[98;6u", {key(0x30, 2, kCtrl | kShift)}},
        {"Ctrl+B repeat", "\x1b[98;5:2u", {key(0x30, 2, kCtrl)}},
        {"F1", "\x1b[P", {key(0x3B, -1)}},
        {"F3 old", "\x1b[R", {key(0x3D, -1)}},
        {"F3 new", "\x1b[13~", {key(0x3D, -1)}},
        {"Shift+F2", "\x1b[1;2Q", {key(0x3C, -1, kShift)}},
        {"Shift+F1 with Num Lock", "\x1b[1;130P", {key(0x3B, -1, kShift | kNum)}},
        {"Home", "\x1b[H", {key(0x47, -1, kExt)}},
        {"Ctrl+Home", "\x1b[1;5H", {key(0x47, -1, kCtrl | kExt)}},
        {"q with text", "\x1b[113;;113u", {character('q', 0x10)}},
        {"Shift+a", "\x1b[97;2;65u", {character('A', 0x1E, kShift)}},
        {"a with Caps Lock", "\x1b[97;65;65u", {character('A', 0x1E, kCaps)}},
        {"Shift+1", "\x1b[49;2;33u", {character('!', 0x02, kShift)}},
        {"a without text", "\x1b[97u", {character('a', 0x1E)}},
        {"Alt+a", "\x1b[97;3u", {key(0x1E, -1, kAlt)}},
        {"Ctrl+C", "\x1b[99;5u", {key(0x2E, 3, kCtrl)}},
        {"Ctrl+2 types the NUL", "\x1b[50;5u", {key(0x03, 0, kCtrl)}},
        {"Ctrl+Space", "\x1b[32;5u", {key(0x39, 32, kCtrl)}},
        {"Enter", "\x1b[13u", {key(0x1C, 13)}},
        {"Ctrl+Enter", "\x1b[13;5u", {key(0x1C, 10, kCtrl)}},
        {"Tab", "\x1b[9u", {key(0x0F, 9)}},
        {"Shift+Tab", "\x1b[9;2u", {key(0x0F, -1, kShift)}},
        {"Backspace", "\x1b[127u", {key(0x0E, 8)}},
        {"Esc", "\x1b[27u", {kEscKey}},
        {"keypad 7 with Num Lock", "\x1b[57406;129;55u", {character('7', 0x47, kNum)}},
        {"keypad Home", "\x1b[57423u", {key(0x47, -1)}},
        {"keypad Left", "\x1b[57417u", {key(0x4B, -1)}},
        {"keypad Enter", "\x1b[57414u", {key(0x1C, 13, kExt)}},
        {"keypad /", "\x1b[57410;;47u", {character('/', 0x35, kExt)}},
        {"keypad Begin", "\x1b[57427~", {key(0x4C, -1)}},
        {"e acute key", "\x1b[233;;233u", {key(0, 0x82)}},
        {"Cyrillic layout Ctrl+C by its US key", "\x1b[1089::99;5u", {key(0x2E, 3, kCtrl)}},
        {"text without a key", "\x1b[0;;104:105u", {key(0, 'h'), key(0, 'i')}},
    });
}

TEST(KeyDecoderKitty, ReleasesAndModifierKeysGiveNothing) {
    // Event 3 after the colon is a release and is dropped for both the u form and the function key
    // forms. In 98;1:3 Ctrl went up first, so the modifier is back at 1, and that still must not
    // read as a typed b. The other rows are presses for which the PC table expects no key.
    runTable({
        {"Ctrl+B release", "\x1b[98;5:3u", {}},
        {"Ctrl+B release after Ctrl", "\x1b[98;1:3u", {}},
        {"left Ctrl", "\x1b[57442;5u", {}},
        {"left Ctrl release", "\x1b[57442;5:3u", {}},
        {"left Shift", "\x1b[57441u", {}},
        {"right Alt", "\x1b[57449;3u", {}},
        {"Num Lock", "\x1b[57360u", {}},
        {"Caps Lock", "\x1b[57358u", {}},
        {"F1 release", "\x1b[1;1:3P", {}},
        {"F3 release", "\x1b[1;1:3R", {}},
        {"F5 release", "\x1b[15;1:3~", {}},
        {"F13", "\x1b[57376u", {}},
        {"media play", "\x1b[57428u", {}},
        {"Scroll Lock", "\x1b[57359u", {}},
    });
}

TEST(KeyDecoderKitty, BreakKey) {
    // Alt is taken out only when C makes the break: 7 is 1 + 4 + 2, Ctrl+Alt, and the result has
    // Ctrl alone. Num Lock (135) and Shift (8) are kept. With Pause or Scroll Lock, Alt stays in
    // the press, so those do not equal kBreak.
    runTable({
        {"Ctrl+Pause, the grey Break key", "\x1b[57362;5u", {key(0x46, -1, kCtrl | kExt)}},
        {"Pause alone", "\x1b[57362u", {key(0x45, -1, kExt)}},
        {"Scroll Lock alone", "\x1b[57359u", {}},
        {"Ctrl+Scroll Lock", "\x1b[57359;5u", {kBreak}},
        {"Ctrl+Alt+C", "\x1b[99;7u", {kBreak}},
        {"Ctrl+Alt+C with Num Lock", "\x1b[99;135u", {key(0x46, -1, kCtrl | kNum)}},
        {"Ctrl+Alt+Shift+C by modifyOtherKeys", "\x1b[27;8;67~", {key(0x46, -1, kCtrl | kShift)}},
        {"Ctrl+Alt+Pause is not it", "\x1b[57362;7u", {key(0x46, -1, kCtrl | kAlt | kExt)}},
        {"nor Ctrl+Alt+Scroll Lock", "\x1b[57359;7u", {key(0x46, -1, kCtrl | kAlt)}},
        {"Ctrl+Pause release", "\x1b[57362;5:3u", {}},
    });
}

// With the base-layout key (CSI code:shifted:base ; m ; text u) a key is
// named by its place, whatever the layout prints on it: Ctrl there is the PC
// key's Ctrl (Ctrl+C types 3, the break in an answer; B, F and S the hot
// keys), while the layout's text is what it types.
TEST(KeyDecoderKitty, OtherLayoutsByTheKeysPlace) {
    // In 1089::99;5 the shifted field is empty and the base is 99, so the press is Ctrl on C's key
    // and types 3. Without a text field the letter itself is the text: 963 gives E5h, and with
    // Shift the shifted 931 gives E4h. с has no byte in code page 437, so its key arrives with -1.
    // For Dvorak, code 106 is ASCII and the key table types j from it on scan code 2Eh.
    runTable({
        {"Russian Ctrl+с in C's place", "\x1b[1089::99;5u", {key(0x2E, 3, kCtrl)}},
        {"Russian Ctrl+и in B's place", "\x1b[1080::98;5u", {key(0x30, 2, kCtrl)}},
        {"Russian Ctrl+а in F's place, Caps Lock",
         "\x1b[1072::102;69u",
         {key(0x21, 6, kCtrl | kCaps)}},
        {"Russian Ctrl+ы in S's place", "\x1b[1099::115;5u", {key(0x1F, 19, kCtrl)}},
        {"Russian Ctrl+Alt+с, the break", "\x1b[1089::99;7u", {kBreak}},
        {"Russian с typed", "\x1b[1089::99;;1089u", {key(0x2E, -1)}},
        // kitty 0.26.5 gives no text for another layout's letters.
        {"Russian с without text", "\x1b[1089::99;u", {key(0x2E, -1)}},
        {"Greek σ without text", "\x1b[963::115;u", {key(0x1F, 0xE5)}},
        {"Greek Shift+σ without text", "\x1b[963:931:115;2u", {key(0x1F, 0xE4, kShift)}},
        {"Greek Ctrl+σ", "\x1b[963::115;5u", {key(0x1F, 19, kCtrl)}},
        {"Greek Ctrl+β in B's place", "\x1b[946::98;5u", {key(0x30, 2, kCtrl)}},
        {"Greek Ctrl+ψ in C's place", "\x1b[968::99;5u", {key(0x2E, 3, kCtrl)}},
        {"Greek Shift+σ types Σ", "\x1b[963:931:115;2;931u", {key(0x1F, 0xE4, kShift)}},
        {"Hebrew Ctrl+ב in C's place", "\x1b[1489::99;5u", {key(0x2E, 3, kCtrl)}},
        {"Arabic Ctrl+س in S's place", "\x1b[1587::115;5u", {key(0x1F, 19, kCtrl)}},
        {"Dvorak Ctrl on C's place (j)", "\x1b[106::99;5u", {key(0x2E, 3, kCtrl)}},
        {"Dvorak Ctrl on B's place (x)", "\x1b[120::98;5u", {key(0x30, 2, kCtrl)}},
        {"Dvorak Ctrl+Alt on C's place, the break", "\x1b[106::99;7u", {kBreak}},
        {"Dvorak Ctrl on I's place (c) is Ctrl+I", "\x1b[99::105;5u", {key(0x17, 9, kCtrl)}},
        {"Dvorak j typed in C's place", "\x1b[106::99u", {character('j', 0x2E)}},
        {"Dvorak Shift+j", "\x1b[106:74:99;2u", {character('J', 0x2E, kShift)}},
        {"Dvorak j with its text", "\x1b[106::99;;106u", {character('j', 0x2E)}},
    });
}

TEST(KeyDecoderKitty, LettersMatchTheirLegacyForms) {
    for (char c = 'a'; c <= 'z'; ++c) {
        // The protocol writes the key as a decimal number, so 'a' becomes "97".
        const std::string code = std::to_string(static_cast<int>(c));
        EXPECT_EQ(decodeKeys("\x1b[" + code + "u"), decodeKeys(std::string(1, c))) << c;
        if (c == 'h' || c == 'i' || c == 'm') continue;  // Backspace, Tab, Enter in legacy
        // The legacy byte is the letter's place in the alphabet: for b, CSI 98;5u is compared with
        // 02h.
        EXPECT_EQ(decodeKeys("\x1b[" + code + ";5u"),
                  decodeKeys(std::string(1, static_cast<char>(c - 'a' + 1))))
            << "Ctrl+" << c;
    }
}

// ---- terminal replies ----

TEST(KeyDecoderReplies, RepliesAreEventsNotKeys) {
    // Compares whole event lists, since keysOf would drop the very replies under test.
    EXPECT_EQ(decode({"\x1b[?0u"}), TerminalEvents{KittyFlagsReply{0}});
    EXPECT_EQ(decode({"\x1b[?27u"}), TerminalEvents{KittyFlagsReply{27}});
    EXPECT_EQ(decode({"\x1b[?62;c"}), TerminalEvents{DeviceAttributesReply{}});
    // Eleven parameters are more than the four fields Params accepts. The reply still comes out
    // because the decoder returns it before parsing any.
    EXPECT_EQ(decode({"\x1b[?62;1;2;6;7;8;9;15;18;21;22c"}),
              TerminalEvents{DeviceAttributesReply{}});
    // The '?' marker makes '$' an intermediate byte here; without a marker it would end the
    // sequence as rxvt's Shift form. The parentheses keep the macro from splitting its arguments
    // at the comma inside the braces.
    EXPECT_EQ(decode({"\x1b[?2026;2$y"}), (TerminalEvents{ModeReport{2026, 2}}));
    EXPECT_EQ(decode({"\x1b[?2026;0$y"}), (TerminalEvents{ModeReport{2026, 0}}));
}

TEST(KeyDecoderReplies, KeysAroundRepliesKeepTheirOrder) {
    // The key list stays empty because this row does not go through runTable, and the split check
    // reads just the name and the bytes.
    const Case c{"reply between keys", "a\x1b[?0u\x1b[?62;cb", {}};
    EXPECT_EQ(decode({c.bytes}), (TerminalEvents{character('a', 0x1E), KittyFlagsReply{0},
                                                 DeviceAttributesReply{}, character('b', 0x30)}));
    expectSameWhateverTheSplit(c);
}

// ---- malformed input ----

TEST(KeyDecoderMalformed, DroppedAndTheNextKeyStillDecodes) {
    // Most rows end in x to show where dropping stops: a decoder that used too many bytes would
    // lose it, and one that used too few would type extra characters first.
    const KeyPress x = character('x', 0x2D);
    // A known final letter is not enough: 12;40R ends like F3 and 5A like Up, but a letter key
    // needs 1 or nothing as its first number. Huge numbers are held at 9,999,999, which names no
    // key, instead of overflowing. A byte that cuts a sequence is decoded afresh, so 03h inside
    // CSI 12 is still Ctrl+C.
    runTable({
        {"unknown tilde number", "\x1b[99~x", {x}},
        {"bracketed paste start", "\x1b[200~x", {x}},
        {"too many fields", "\x1b[1;2;3;4;5;6ux", {x}},
        {"secondary device attributes", "\x1b[>1;10;0cx", {x}},
        {"cursor position report", "\x1b[12;40Rx", {x}},
        {"letter with a count", "\x1b[5Ax", {x}},
        {"parameter after intermediate", "\x1b[1 2Ax", {x}},
        {"stray byte in parameters", "\x1b[1<2ux", {x}},
        {"unknown kitty event", "\x1b[98;5:9ux", {x}},
        {"huge numbers", "\x1b[99999999999999999999;99999999999999ux", {x}},
        {"unknown SS3", "\x1bOXx", {x}},
        {"unknown Linux console key", "\x1b[[x", {x}},
        {"cut by a control byte", "\x1b[12\x03x", {key(0x2E, 3, kCtrl), x}},
        {"cut by ESC", "\x1b[1;5\x1b[A", {key(0x48, -1, kExt)}},
        {"invalid UTF-8 lead", "\xff\xfex", {x}},
        {"lone continuation", "\x80x", {x}},
        {"missing continuation", "\xc3x", {x}},
        {"overlong UTF-8", "\xc0\xafx", {x}},
        {"surrogate", "\xed\xa0\x80x", {x}},
    });
}

// A start that no character can have (overlong, surrogate, past 10FFFFh)
// is dropped at once; only a start that may still be a character waits.
TEST(KeyDecoderMalformed, ImpossibleUtf8StartIsNotKept) {
    // Each of these is shorter than its first byte announces, E0h for one promising three bytes,
    // so a decoder that merely counted would wait. The second byte already rules a character out.
    for (const std::string& bytes : {"\xe0\x80"s, "\xed\xa0"s, "\xf0\x8f"s, "\xf4\x90\x80"s}) {
        KeyDecoder decoder;
        EXPECT_TRUE(decoder.feed(bytes).empty());
        // Nothing was flushed, so an empty buffer means feed itself dropped the bytes.
        // PrintToString makes them readable in the message.
        EXPECT_EQ(decoder.bufferedBytes(), 0u) << testing::PrintToString(bytes);
    }
    KeyDecoder decoder;
    EXPECT_TRUE(decoder.feed("\xe2\x82").empty());
    EXPECT_EQ(decoder.bufferedBytes(), 2u);
    EXPECT_EQ(keysOf(decoder.feed("\xac")),
              std::vector<KeyPress>{});  // the euro: not in code page 437
    // Needed beside the empty result above, which would look the same if the three bytes were
    // still waiting.
    EXPECT_EQ(decoder.bufferedBytes(), 0u);
}

TEST(KeyDecoderMalformed, OverlongSequenceIsSkippedAsItStreams) {
    KeyDecoder decoder;
    decoder.feed("\x1b[");
    // The 31st chunk brings the buffer to exactly 64 bytes, still an unfinished sequence. The 32nd
    // makes it 66, so the decoder drops what it has and from then on discards parameter bytes as
    // they arrive.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_TRUE(decoder.feed("1;").empty());
        ASSERT_LE(decoder.bufferedBytes(), KeyDecoder::kMaxSequence);
    }
    // Its final byte ends it; what follows is a key again.
    EXPECT_EQ(keysOf(decoder.feed("Ax")), std::vector<KeyPress>{character('x', 0x2D)});
}

TEST(KeyDecoderMalformed, RandomInputStaysBoundedAndRecovers) {
    // Mostly fragments, so that random picks often join into sequences, complete or broken. The 70
    // nines exceed kMaxSequence by themselves and can start skipping within one chunk.
    const std::vector<std::string> pieces = {"\x1b",
                                             "[",
                                             "O",
                                             "?",
                                             "1",
                                             ";",
                                             ":",
                                             "5",
                                             "u",
                                             "~",
                                             "A",
                                             "P",
                                             "$",
                                             "y",
                                             "c",
                                             "[",
                                             "\x1b[1;5",
                                             "\x1b[98;5:3u",
                                             "\x1bOP",
                                             "\xe2",
                                             "\x82",
                                             "\xc3",
                                             "\x03",
                                             "\x7f",
                                             "\0"s,
                                             std::string(70, '9'),
                                             "\x1b[?2026;2$",
                                             "\x1b\x1b",
                                             "\x9b",
                                             "\xff"};
    // A fixed seed, with the engine's raw values reduced by % and no library distribution, gives
    // the same inputs on each run, so a failing round can be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        // The decoder is new in each round but the generator runs on, so the rounds get different
        // input.
        KeyDecoder decoder;
        for (int step = 0; step < 60; ++step) {
            std::string chunk;
            if (random() % 3 == 0) {
                // The length is 0 to 7, so empty chunks are fed too.
                chunk.resize(random() % 8);
                for (char& b : chunk) b = static_cast<char>(random() % 256);
            } else {
                chunk = pieces[random() % pieces.size()];
            }
            for (const auto& k : keysOf(decoder.feed(chunk))) {
                // A character is a byte of code page 437 or -1 for none, whatever the input was.
                ASSERT_LE(k.charCode, 255);
                ASSERT_GE(k.charCode, -1);
                // 58h is F12, the highest scan code expected in the tables above.
                ASSERT_LE(k.scanCode, 0x58);
            }
            // The extra byte is the Alt prefix: ESC may stand before a CSI sequence that is itself
            // 64 bytes long and unfinished, which makes 65.
            ASSERT_LE(decoder.bufferedBytes(), KeyDecoder::kMaxSequence + 1);
        }
        // Its events are ignored, since what the leftovers decode to depends on the round. It has
        // to clear the buffer and end any skipping, or the x below could be taken as part of an
        // old sequence.
        decoder.flushPending();
        ASSERT_FALSE(decoder.hasPending());
        ASSERT_EQ(keysOf(decoder.feed("x")), std::vector<KeyPress>{character('x', 0x2D)})
            << "round " << round;
    }
}

}  // namespace
}  // namespace lumavorn
