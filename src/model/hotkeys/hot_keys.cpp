#include "hotkeys/hot_keys.h"

#include <string>

#include "console/rounding.h"

namespace lumavorn {
namespace {

// The key detector runs while the traps are registered: a key pressed
// before its trap is switched on is ordinary input, one pressed after it is
// withheld and kept pending until its action is bound. So the order of these
// steps decides what becomes of a key pressed at start-up; it is the game's
// own order, and each definition comes before its trap is switched on.
constexpr std::array kDefineOrder = {15, 16, 17, 18, 19, 20};
constexpr std::array kEnableOrder = {15, 16, 17, 18, 1, 2, 3, 19, 20};
constexpr std::array kBindOrder = {15, 16, 17, 18, 19, 20, 1, 2, 3};

const HotKeyDefinition& definitionOf(int trap) {
    for (const auto& d : HotKeyTable)
        if (d.trap == trap) return d;
    return HotKeyTable.front();  // unreachable: every trap in the orders is in the table
}

float nextColour(float colour) {
    colour = colour + 1;
    return colour > 15 ? 0.0f : colour;
}

void applyColours(const GameState& state, TextConsole& console) {
    const int fg = wholeNumber(state.foreground, site::GameForeground);
    const int bg = wholeNumber(state.background, site::GameBackground);
    console.setColours(fg, bg, bg);
}

}  // namespace

void nextBackground(GameState& state, TextConsole& console) {
    state.background = nextColour(state.background);
    applyColours(state, console);
}

void nextForeground(GameState& state, TextConsole& console) {
    state.foreground = nextColour(state.foreground);
    applyColours(state, console);
}

void toggleSound(GameState& state) {
    state.soundOn = state.soundOn == 1 ? 0.0f : 1.0f;
}

void registerHotKeys(Keyboard& keyboard, TextConsole& console, GameState& state) {
    for (int trap : kDefineOrder) {
        const auto& d = definitionOf(trap);
        const char definition[2] = {static_cast<char>(d.modifiers), static_cast<char>(d.scanCode)};
        keyboard.defineTrapKey(trap, std::string_view(definition, 2));
    }
    for (int trap : kEnableOrder) keyboard.enableTrap(trap);
    for (int trap : kBindOrder) {
        switch (definitionOf(trap).action) {
            case HotKeyAction::NextBackground:
                keyboard.bindTrap(trap, [&] { nextBackground(state, console); });
                break;
            case HotKeyAction::NextForeground:
                keyboard.bindTrap(trap, [&] { nextForeground(state, console); });
                break;
            case HotKeyAction::ToggleSound:
                keyboard.bindTrap(trap, [&] { toggleSound(state); });
                break;
        }
    }
}

}  // namespace lumavorn
