// Terminal bytes of any kind into the key decoder. Besides surviving them,
// the decoder must give the same events however the bytes are split into
// reads, must never hold more than one sequence's worth of bytes, and must
// only ever produce key presses a PC keyboard could.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "fuzz_check.h"
#include "terminal/key_decoder.h"

namespace lumavorn {
namespace {

void checkKey(const KeyPress& key) {
    FUZZ_CHECK(key.charCode >= -1 && key.charCode <= 255);
    FUZZ_CHECK((key.modifiers & 0x10) == 0);  // Scroll Lock is never reported
    const std::uint8_t shift = key.modifiers & mods::Shift;
    FUZZ_CHECK(shift == 0 || shift == mods::Shift);  // both Shift bits or none
}

void append(TerminalEvents& all, const TerminalEvents& more) {
    for (const TerminalEvent& event : more) {
        if (const auto* key = std::get_if<KeyPress>(&event)) checkKey(*key);
        all.push_back(event);
    }
}

// Feeds the bytes in pieces whose lengths come from `lengths` (cycled; 0
// means one byte), then lets the Esc timeout pass.
TerminalEvents decodeInPieces(std::string_view bytes, std::string_view lengths) {
    KeyDecoder decoder;
    TerminalEvents events;
    std::size_t next = 0;
    while (!bytes.empty()) {
        std::size_t take = 1;
        if (!lengths.empty()) {
            take = static_cast<unsigned char>(lengths[next++ % lengths.size()]) % 17 + 1;
        }
        take = std::min(take, bytes.size());
        append(events, decoder.feed(bytes.substr(0, take)));
        FUZZ_CHECK(decoder.bufferedBytes() <= KeyDecoder::kMaxSequence + 1);
        bytes.remove_prefix(take);
    }
    append(events, decoder.flushPending());
    FUZZ_CHECK(!decoder.hasPending());
    return events;
}

}  // namespace
}  // namespace lumavorn

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumavorn;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    KeyDecoder decoder;
    TerminalEvents whole;
    append(whole, decoder.feed(bytes));
    FUZZ_CHECK(decoder.bufferedBytes() <= KeyDecoder::kMaxSequence + 1);
    append(whole, decoder.flushPending());

    // One byte per read, and reads of lengths taken from the input itself.
    FUZZ_CHECK(decodeInPieces(bytes, {}) == whole);
    FUZZ_CHECK(decodeInPieces(bytes, bytes.substr(0, std::min<std::size_t>(size, 8))) == whole);
    return 0;
}
