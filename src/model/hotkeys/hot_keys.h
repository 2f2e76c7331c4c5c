#pragma once
// The three hot-key actions and the nine traps that fire them.
#include <array>
#include <cstdint>

#include "console/key_press.h"
#include "console/text_console.h"
#include "state/game_state.h"

namespace lumavorn {

enum class HotKeyAction : std::uint8_t { NextBackground, NextForeground, ToggleSound };

struct HotKeyDefinition {
    int trap;
    std::uint8_t modifiers;  // game traps only; 0 for the function-key traps
    std::uint8_t scanCode;
    HotKeyAction action;
};

// Traps 15..20 are the game's own definitions, 1..3 the function keys F1..F3.
// The table is looked up by trap number, so its order is free; the order the
// traps are defined, switched on and bound in is not (hot_keys.cpp).
inline constexpr std::array<HotKeyDefinition, 9> HotKeyTable = {{
    {15, mods::Ctrl, scan::B, HotKeyAction::NextBackground},
    {16, mods::Ctrl, scan::F, HotKeyAction::NextForeground},
    {17, mods::CapsLock | mods::Ctrl, scan::B, HotKeyAction::NextBackground},
    {18, mods::CapsLock | mods::Ctrl, scan::F, HotKeyAction::NextForeground},
    {19, mods::Ctrl, scan::S, HotKeyAction::ToggleSound},
    {20, mods::CapsLock | mods::Ctrl, scan::S, HotKeyAction::ToggleSound},
    {1, 0, scan::F1, HotKeyAction::NextBackground},
    {2, 0, scan::F2, HotKeyAction::NextForeground},
    {3, 0, scan::F3, HotKeyAction::ToggleSound},
}};

void nextBackground(GameState& state, TextConsole& console);
void nextForeground(GameState& state, TextConsole& console);
void toggleSound(GameState& state);

// Defines, switches on and binds the nine traps, in the order the console expects.
void registerHotKeys(Keyboard& keyboard, TextConsole& console, GameState& state);

}  // namespace lumavorn
