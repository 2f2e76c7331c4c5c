/*
 * Feeds a program's terminal output through libvterm and keeps the resulting state for tests to
 * query. Bytes enter at feed(), which, when kitty answers are on, lifts the kitty keyboard
 * sequences out of the stream and passes the rest to libvterm in order. While parsing, libvterm
 * calls back into the static functions of Callbacks, which update the cursor, title, mode and bell
 * fields or hand an answer to reply_. Cell contents are not mirrored here: cell() asks libvterm
 * each time, and the row and text readers build on it.
 */
#include "support/vt_screen.h"

#include <vterm.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

namespace lumavorn::testing {

namespace {

// Serves foreground and background alike, so either default flag counts. A default colour still
// gets its index or RGB filled in; index stays -1 for RGB.
VtColour colourOf(const VTermColor& c) {
    VtColour out;
    out.isDefault = VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c);
    out.indexed = VTERM_COLOR_IS_INDEXED(&c);
    if (out.indexed) {
        out.index = c.indexed.idx;
    } else {
        out.red = c.rgb.red;
        out.green = c.rgb.green;
        out.blue = c.rgb.blue;
    }
    return out;
}

}  // namespace

// libvterm takes plain C function pointers, so these are static and get the VtScreen back through
// user; being nested, they may write its private fields. Returning 1 reports the event as handled.
struct VtScreen::Callbacks {
    static int moveCursor(VTermPos pos, VTermPos, int visible, void* user) {
        auto* self = static_cast<VtScreen*>(user);
        // libvterm counts from 0, this class from 1: its top left 0,0 is stored as 1,1.
        self->cursorRow_ = pos.row + 1;
        self->cursorColumn_ = pos.col + 1;
        self->cursorVisible_ = visible != 0;
        return 1;
    }
    static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<VtScreen*>(user);
        switch (prop) {
            case VTERM_PROP_CURSORVISIBLE:
                self->cursorVisible_ = value->boolean;
                break;
            case VTERM_PROP_CURSORBLINK:
                self->cursorBlink_ = value->boolean;
                break;
            case VTERM_PROP_CURSORSHAPE:
                self->cursorShape_ = value->number;
                break;
            case VTERM_PROP_ALTSCREEN:
                self->altScreen_ = value->boolean;
                break;
            case VTERM_PROP_TITLE:
                self->title_ = value->string ? value->string : "";
                break;
            default:
                break;
        }
        return 1;
    }
    static int bell(void* user) {
        ++static_cast<VtScreen*>(user)->bells_;
        return 1;
    }
    static void output(const char* bytes, std::size_t length, void* user) {
        auto* self = static_cast<VtScreen*>(user);
        // Without a handler from onReply() the answer is dropped.
        if (self->reply_) self->reply_(std::string_view(bytes, length));
    }
};

VtScreen::VtScreen(int rows, int columns)
    : vt_(vterm_new(rows, columns)), screen_(nullptr), rows_(rows), columns_(columns) {
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &Callbacks::output, this);
    screen_ = vterm_obtain_screen(vt_);
    // Static because libvterm keeps the pointer, not a copy. The null slots are events not
    // followed here, such as damage and scrollback.
    static const VTermScreenCallbacks callbacks = {nullptr,
                                                   nullptr,
                                                   &Callbacks::moveCursor,
                                                   &Callbacks::setTermProp,
                                                   &Callbacks::bell,
                                                   nullptr,
                                                   nullptr,
                                                   nullptr};
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    // Without this libvterm keeps no second buffer and a switch to the alternate screen has no
    // effect.
    vterm_screen_enable_altscreen(screen_, 1);
    // Comes after the callbacks are set, so the properties the reset announces reach the fields.
    vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() {
    // Frees the screen layer too, so screen_ must not be freed separately.
    vterm_free(vt_);
}

void VtScreen::feed(std::string_view bytes) {
    if (!kittyAnswers_) return feedTerminal(bytes);
    // libvterm does not know the kitty keyboard sequences (nor, in this
    // version, the < leader): take them out here, in order, so that the answer
    // to CSI ? u still comes before libvterm's answer to a later CSI c.
    std::string data = std::exchange(kittyTail_, {}) + std::string(bytes);
    // Everything before done is already dealt with. For "ab", ESC [ ? u, "cd": the escape is at 2
    // and the u at 5, so "ab" is fed, "?" is handled, done becomes 6 and "cd" goes out last.
    std::size_t done = 0;
    for (std::size_t at = data.find('\x1b'); at != std::string::npos;
         at = data.find('\x1b', at + 1)) {
        const std::size_t end = kittySequenceEnd(data, at);
        // 0 can't be mistaken for a real end, since a u is at least three bytes past its escape.
        // The bytes stay pending and reach libvterm with the next stretch.
        if (end == 0) continue;
        feedTerminal(std::string_view(data).substr(done, at - done));
        if (end == std::string::npos) {  // cut off: the rest comes with the next bytes
            kittyTail_ = data.substr(at);
            return;
        }
        kittySequence(std::string_view(data).substr(at + 2, end - at - 2));
        done = end + 1;
        at = end;
    }
    feedTerminal(std::string_view(data).substr(done));
}

void VtScreen::feedTerminal(std::string_view bytes) {
    if (bytes.empty()) return;
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

// ESC [ then ?, > or <, digits and semicolons, then u: the index of the u;
// npos when the bytes end inside such a sequence; 0 when it is something else.
std::size_t VtScreen::kittySequenceEnd(std::string_view data, std::size_t escape) {
    // For ESC [ > 1 u at 0 the result is 4; ESC [ ? 2 5 h gives 0 at the h. A lone ESC at the end
    // of the data counts as cut off.
    std::size_t at = escape + 1;
    if (at == data.size()) return std::string::npos;
    if (data[at++] != '[') return 0;
    if (at == data.size()) return std::string::npos;
    if (std::string_view("?><").find(data[at++]) == std::string_view::npos) return 0;
    while (at < data.size() &&
           (std::isdigit(static_cast<unsigned char>(data[at])) || data[at] == ';'))
        ++at;
    if (at == data.size()) return std::string::npos;
    return data[at] == 'u' ? at : 0;
}

// body: the leader and the numbers, between CSI and u.
void VtScreen::kittySequence(std::string_view body) {
    // atoi stops at a semicolon, so ">5;1" gives 5; a leader with no number gives 0.
    const int number = body.size() > 1 ? std::atoi(std::string(body.substr(1)).c_str()) : 0;
    switch (body[0]) {
        case '?':
            if (reply_) reply_("\x1b[?" + std::to_string(kittyFlags()) + "u");
            break;
        case '>':
            kittyStack_.push_back(number);
            break;
        default:  // '<': pop that many, at least one
            for (int n = std::max(number, 1); n > 0 && !kittyStack_.empty(); --n)
                kittyStack_.pop_back();
            break;
    }
}

void VtScreen::resize(int rows, int columns) {
    // rowText() and text() loop to these sizes, so they must change together with libvterm's.
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vt_, rows, columns);
}

VtCell VtScreen::cell(int row, int column) const {
    VTermScreenCell raw{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
    VtCell out;
    out.ch = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
    out.fg = colourOf(raw.fg);
    out.bg = colourOf(raw.bg);
    out.blink = raw.attrs.blink != 0;
    return out;
}

std::u32string VtScreen::rowText(int row) const {
    std::u32string text;
    // Blanks are kept, so the row has one code point per column, which contains() relies on when
    // joining rows.
    for (int c = 1; c <= columns_; ++c) text += cell(row, c).ch;
    return text;
}

std::string VtScreen::rowUtf8(int row) const {
    std::u32string text = rowText(row);
    while (!text.empty() && text.back() == U' ') text.pop_back();
    return toUtf8(text);
}

std::string VtScreen::text() const {
    std::string out;
    for (int r = 1; r <= rows_; ++r) out += rowUtf8(r) + '\n';
    return out;
}

bool VtScreen::contains(std::string_view utf8) const {
    if (text().find(utf8) != std::string::npos) return true;
    // A text wrapped by the terminal reads on when the full rows are joined.
    std::u32string joined;
    // With 80 columns, "lesson" starting at column 78 leaves "les" on one row and "son" on the
    // next, and only the joined text has it whole. Unrelated text that meets at a row's edge
    // matches too.
    for (int r = 1; r <= rows_; ++r) joined += rowText(r);
    return toUtf8(joined).find(utf8) != std::string::npos;
}

}  // namespace lumavorn::testing
