// Key codes. Every key the program reads is one int in the xBase/Clipper
// numbering: plain characters are their cp437 byte (32-255), control keys and
// cursor keys are small numbers that coincide with Ctrl+letter (Up = Ctrl+E =
// 5), function keys are negative (except F1 = 28), Alt and a few combined keys
// are 256 + the PC scan code. The decoder (key_decoder.h) turns terminal byte
// sequences into these codes; doc/keys.md lists the keys a terminal cannot
// send and the sequences that stand for them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vx::screen {

// Cursor and editing keys.
inline constexpr int K_UP = 5;
inline constexpr int K_DOWN = 24;
inline constexpr int K_LEFT = 19;
inline constexpr int K_RIGHT = 4;
inline constexpr int K_HOME = 1;
inline constexpr int K_END = 6;
inline constexpr int K_PGUP = 18;
inline constexpr int K_PGDN = 3;
inline constexpr int K_CTRL_LEFT = 26;
inline constexpr int K_CTRL_RIGHT = 2;
inline constexpr int K_CTRL_HOME = 29;
inline constexpr int K_CTRL_END = 23;
inline constexpr int K_CTRL_PGUP = 31;
inline constexpr int K_CTRL_PGDN = 30;
inline constexpr int K_CTRL_UP = 397;
inline constexpr int K_CTRL_DOWN = 401;
inline constexpr int K_ENTER = 13;
inline constexpr int K_RETURN = 13;
inline constexpr int K_CTRL_ENTER = 10;
inline constexpr int K_ESC = 27;
inline constexpr int K_SPACE = 32;
inline constexpr int K_INS = 22;
inline constexpr int K_DEL = 7;
inline constexpr int K_BS = 8;
inline constexpr int K_TAB = 9;
inline constexpr int K_SH_TAB = 271;
inline constexpr int K_CTRL_BS = 127;
inline constexpr int K_CTRL_INS = 402;
inline constexpr int K_CTRL_DEL = 403;
inline constexpr int K_ALT_ENTER = 284;
inline constexpr int K_ALT_BS = 270;
inline constexpr int K_ALT_ESC = 257;

// Ctrl+letter: the letter's position in the alphabet (Ctrl+A = 1 ... Ctrl+Z =
// 26). Several coincide with cursor keys (Ctrl+R = PgUp, Ctrl+W = Ctrl+End).
inline constexpr int K_CTRL_A = 1;
inline constexpr int K_CTRL_R = 18;
inline constexpr int K_CTRL_W = 23;
inline constexpr int K_CTRL_Z = 26;
constexpr int CtrlKey(char letter) { return (letter | 0x20) - 'a' + 1; }

// The code the pull-down menus put into the keyboard buffer in place of
// Left, so a list knows it was left sideways.
inline constexpr int K_MENU_LEFT = 254;

// Function keys.
inline constexpr int K_F1 = 28;
inline constexpr int K_F2 = -1;
inline constexpr int K_F3 = -2;
inline constexpr int K_F4 = -3;
inline constexpr int K_F5 = -4;
inline constexpr int K_F6 = -5;
inline constexpr int K_F7 = -6;
inline constexpr int K_F8 = -7;
inline constexpr int K_F9 = -8;
inline constexpr int K_F10 = -9;
inline constexpr int K_F11 = -40;
inline constexpr int K_F12 = -41;
inline constexpr int K_SH_F1 = -10;
inline constexpr int K_SH_F2 = -11;
inline constexpr int K_SH_F3 = -12;
inline constexpr int K_SH_F4 = -13;
inline constexpr int K_SH_F5 = -14;
inline constexpr int K_SH_F6 = -15;
inline constexpr int K_SH_F7 = -16;
inline constexpr int K_SH_F8 = -17;
inline constexpr int K_SH_F9 = -18;
inline constexpr int K_SH_F10 = -19;
inline constexpr int K_SH_F11 = -42;
inline constexpr int K_SH_F12 = -43;
inline constexpr int K_CTRL_F1 = -20;
inline constexpr int K_CTRL_F2 = -21;
inline constexpr int K_CTRL_F3 = -22;
inline constexpr int K_CTRL_F4 = -23;
inline constexpr int K_CTRL_F5 = -24;
inline constexpr int K_CTRL_F6 = -25;
inline constexpr int K_CTRL_F7 = -26;
inline constexpr int K_CTRL_F8 = -27;
inline constexpr int K_CTRL_F9 = -28;
inline constexpr int K_CTRL_F10 = -29;
inline constexpr int K_CTRL_F11 = -44;
inline constexpr int K_CTRL_F12 = -45;
inline constexpr int K_ALT_F1 = -30;
inline constexpr int K_ALT_F2 = -31;
inline constexpr int K_ALT_F3 = -32;
inline constexpr int K_ALT_F4 = -33;
inline constexpr int K_ALT_F5 = -34;
inline constexpr int K_ALT_F6 = -35;
inline constexpr int K_ALT_F7 = -36;
inline constexpr int K_ALT_F8 = -37;
inline constexpr int K_ALT_F9 = -38;
inline constexpr int K_ALT_F10 = -39;
inline constexpr int K_ALT_F11 = -46;
inline constexpr int K_ALT_F12 = -47;

// The code of function key n (1-12), plain or with a modifier.
// REQUIRES: 1 <= n <= 12.
int FunctionKey(int n);
int ShiftFunctionKey(int n);
int CtrlFunctionKey(int n);
int AltFunctionKey(int n);

// Alt+letter (PC scan code + 256).
inline constexpr int K_ALT_A = 286;
inline constexpr int K_ALT_B = 304;
inline constexpr int K_ALT_C = 302;
inline constexpr int K_ALT_D = 288;
inline constexpr int K_ALT_E = 274;
inline constexpr int K_ALT_F = 289;
inline constexpr int K_ALT_G = 290;
inline constexpr int K_ALT_H = 291;
inline constexpr int K_ALT_I = 279;
inline constexpr int K_ALT_J = 292;
inline constexpr int K_ALT_K = 293;
inline constexpr int K_ALT_L = 294;
inline constexpr int K_ALT_M = 306;
inline constexpr int K_ALT_N = 305;
inline constexpr int K_ALT_O = 280;
inline constexpr int K_ALT_P = 281;
inline constexpr int K_ALT_Q = 272;
inline constexpr int K_ALT_R = 275;
inline constexpr int K_ALT_S = 287;
inline constexpr int K_ALT_T = 276;
inline constexpr int K_ALT_U = 278;
inline constexpr int K_ALT_V = 303;
inline constexpr int K_ALT_W = 273;
inline constexpr int K_ALT_X = 301;
inline constexpr int K_ALT_Y = 277;
inline constexpr int K_ALT_Z = 300;

// Alt+digit.
inline constexpr int K_ALT_1 = 376;
inline constexpr int K_ALT_9 = 384;
inline constexpr int K_ALT_0 = 385;

// The code of Alt+letter for a letter A-Z or a-z; 0 for any other character.
int AltKey(char letter);
// The upper-case letter of an Alt+letter code (ALTNORMAL), 0 for any other key.
int AltLetter(int key);
// The code of Alt+digit for '0'-'9'; 0 for any other character.
int AltDigit(char digit);

// A sequence of keys as the keyboard buffer holds them. Keys typed from a
// text (cp437 bytes) are the bytes' values 0-255.
using KeySeq = std::vector<int>;
KeySeq KeysOf(std::string_view cp437_text);

// A readable name of a key for screen dumps and test output: "Enter",
// "Alt+S", "F2", "Ctrl+PgUp", 'a', "#254".
std::string KeyName(int key);

}  // namespace vx::screen
