#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quild::platform {

// The rules of DOS names, in one place for every part of the system: the
// probe and every open, COPY and DEL, and the listing's name rule. They are
// part of the language the host layer speaks.

// Letter case as DOS knows it: only a to z and A to Z have a case.
constexpr char dosUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

std::string dosUpperCase(std::string_view text);
bool sameIgnoringCase(std::string_view a, std::string_view b);

constexpr bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The pieces of a name as written, such as "C:\DL\GAME.ZIP": the drive and
// folders up to and including the last "\", "/" or ":" (empty for a bare
// name), and what follows them.
std::string_view folderPart(std::string_view name);
std::string_view lastPart(std::string_view name);
constexpr bool isWildcard(char c) { return c == '*' || c == '?'; }
bool hasWildcards(std::string_view name);

// A byte that no part of a DOS name may hold: a control code or one of
// " + , : ; < = > [ ] |.
bool isReservedCode(char c);

// A plain 8.3 name: one to eight characters, optionally a full stop and one
// to three more, none of them a control code, a blank, a wildcard, a
// separator, a full stop or a reserved byte.
bool isPlainName(std::string_view name);

// One part of a name fitted to eight characters and a three-character
// extension as DOS fits it: the ninth character of the name begins the
// extension, and an extension keeps its first three characters. Nothing for
// a part that cannot be fitted: a reserved byte, a second full stop, a part
// that begins with a full stop. Wildcards pass.
std::optional<std::string> fittedPart(std::string_view part);

// NUL and CON, with or without an extension, in any case.
bool isDeviceName(std::string_view part);

}  // namespace quild::platform
