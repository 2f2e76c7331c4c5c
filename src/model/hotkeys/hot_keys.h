#pragma once
// The three hot-key actions and the nine traps that fire them.
#include <array>
#include <cstdint>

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
inline constexpr std::array<HotKeyDefinition, 9> HotKeyTable = {{
    {15, 0x04, 0x30, HotKeyAction::NextBackground},  // Ctrl-B
    {16, 0x04, 0x21, HotKeyAction::NextForeground},  // Ctrl-F
    {17, 0x44, 0x30, HotKeyAction::NextBackground},  // Ctrl-B, Caps Lock on
    {18, 0x44, 0x21, HotKeyAction::NextForeground},  // Ctrl-F, Caps Lock on
    {19, 0x04, 0x1F, HotKeyAction::ToggleSound},     // Ctrl-S
    {20, 0x44, 0x1F, HotKeyAction::ToggleSound},     // Ctrl-S, Caps Lock on
    {1, 0, 0x3B, HotKeyAction::NextBackground},      // F1
    {2, 0, 0x3C, HotKeyAction::NextForeground},      // F2
    {3, 0, 0x3D, HotKeyAction::ToggleSound},         // F3
}};

void nextBackground(GameState& state, TextConsole& console);
void nextForeground(GameState& state, TextConsole& console);
void toggleSound(GameState& state);

// Defines, switches on and binds the nine traps, in the order the console expects.
void registerHotKeys(Keyboard& keyboard, TextConsole& console, GameState& state);

}  // namespace lumavorn
